#pragma once
// A small world for the life scene's tests: three floors of 40 pixels'
// width and 10, 6 and 8 pixels' height, each in a colour of its own, their
// melted versions in other colours, and the scene's constants.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/gui/GuiTestResources.h"
#include "game/app/CSceneLoader.h"
#include "game/board/BoardTestPictures.h"
#include "game/board/BoardTestSupport.h"
#include "game/meta/CLifeScene.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"

namespace life_test {

constexpr int kWidth = 40;
constexpr int kHeights[3] = {10, 6, 8};
constexpr uint32_t kIntact[3] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
constexpr uint32_t kMelted[3] = {0xFFA00000u, 0xFF00B000u, 0xFF0000C0u};

// dark_alpha 200, darken_time 300 ms, melt_time 300 ms.
inline void LoadTestConstants(const std::string& darkAlpha = "200", const std::string& darkenTime = "300",
                              const std::string& meltTime = "300") {
    board_test::LoadConstants(
        tg::CLifeScene::kConstantsGroup,
        {{"dark_alpha", darkAlpha}, {"darken_time", darkenTime}, {"melt_time", meltTime}});
}

// Records the sounds it would play.
class CRecordingScene : public tg::CLifeScene {
public:
    using CLifeScene::CLifeScene;
    std::vector<std::string> sounds;

    int Count(const char* name) const {
        int n = 0;
        for (const std::string& s : sounds)
            n += s == name;
        return n;
    }

protected:
    void PlaySound(const char* name) override { sounds.push_back(name); }
};

inline tg::CSceneDefinition MakeDefinition(const std::string& id, std::vector<std::string> floors) {
    tg::CSceneDefinition scene;
    scene.mId = id;
    scene.mGodImage = "god";
    scene.mFloors = std::move(floors);
    return scene;
}

class World {
public:
    World()
        : mFloor0(board_test::Picture(kWidth, kHeights[0], {kIntact[0]})),
          mFloor1(board_test::Picture(kWidth, kHeights[1], {kIntact[1]})),
          mFloor2(board_test::Picture(kWidth, kHeights[2], {kIntact[2]})),
          mMelt0(board_test::Picture(kWidth, kHeights[0], {kMelted[0]})),
          mMelt1(board_test::Picture(kWidth, kHeights[1], {kMelted[1]})),
          mMelt2(board_test::Picture(kWidth, kHeights[2], {kMelted[2]})),
          mResources({{"IMAGE_F0", mFloor0.get(), ""},
                      {"IMAGE_F1", mFloor1.get(), ""},
                      {"IMAGE_F2", mFloor2.get(), ""},
                      {"IMAGE_M0", mMelt0.get(), ""},
                      {"IMAGE_M1", mMelt1.get(), ""},
                      {"IMAGE_M2", mMelt2.get(), ""}}) {
        platform::ClearMessageBoxLog();
        LoadTestConstants();
    }
    ~World() {
        LoadTestConstants();
        platform::ClearMessageBoxLog();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Three floors, then their melted versions.
    tg::CSceneDefinition town =
        MakeDefinition("life_town", {"IMAGE_F0", "IMAGE_F1", "IMAGE_F2", "IMAGE_M0", "IMAGE_M1", "IMAGE_M2"});
    // The same pictures, the other way up.
    tg::CSceneDefinition village =
        MakeDefinition("life_village", {"IMAGE_F2", "IMAGE_F0", "IMAGE_M2", "IMAGE_M0"});

private:
    std::unique_ptr<Sexy::MemoryImage> mFloor0, mFloor1, mFloor2, mMelt0, mMelt1, mMelt2;
    gui_test::Resources mResources;
};

// The scene as a template makes it, 40 x height at (x, y). Archives need
// the scene's own class, which has an export key.
template <class Scene = CRecordingScene>
boost::shared_ptr<Scene> MakeScene(board_test::Templates& templates, int x = 0, int y = 0, int height = 24) {
    const std::string body = "<scene x='" + std::to_string(x) + "' y='" + std::to_string(y) +
                             "' width='40' height='" + std::to_string(height) + "'/>";
    return boost::make_shared<Scene>(templates.Get(body, "scene"));
}

inline void Tick(tg::CLifeScene& scene, int ticks, float dt = 10) {
    for (int i = 0; i < ticks; ++i)
        scene.Update(dt);
}

inline uint32_t At(Sexy::Image& image, int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }

// The widget drawn into a fresh transparent picture.
template <class Widget>
std::unique_ptr<Sexy::MemoryImage> Render(Widget& widget, int w, int h) {
    auto target = std::make_unique<Sexy::MemoryImage>(w, h);
    Sexy::Graphics g(target.get());
    widget.Draw(&g);
    return target;
}

// True when the widget is a child of the scene that no removal waits for.
inline bool IsChild(const tg::CLifeScene& scene, const kv::gui::CBaseWidget* w) {
    for (const auto& child : scene.GetChildren())
        if (child.get() == w && !scene.IsRemovalPending(w))
            return true;
    return false;
}

// Children no removal waits for.
inline size_t LiveChildren(const tg::CLifeScene& scene) {
    size_t n = 0;
    for (const auto& child : scene.GetChildren())
        n += !scene.IsRemovalPending(child.get());
    return n;
}

}  // namespace life_test
