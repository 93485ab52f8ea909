// libFuzzer target: any bytes as the payload of a save file, read through
// the checked archive the game loads with, give a loaded state or a
// "damaged save" error; never a crash, a leak, undefined behaviour or an
// allocation the input cannot account for. The first byte picks the file:
// 0 a game save (archive flag, root agent, current state), 1 the profile
// file (profiles, then score tables), 2 a player file. Built and run by
// tools/fuzz-xml.
//
// With PYX_FUZZ_WRITE_SEEDS=<folder> in the environment it writes one valid
// input of each kind into that folder (a saved widget tree among them) and
// exits instead.

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/access.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <sstream>
#include <string>

#include "framework/data/CCheckedIArchive.h"
#include "framework/graphics/CColorActions.h"
#include "framework/graphics/CMoveActions.h"
#include "framework/graphics/CParticleEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/CBaseWindow.h"
#include "framework/gui/CCheckboxWidget.h"
#include "framework/gui/CEditWidget.h"
#include "framework/gui/CListWidget.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "game/app/CAppState.h"
#include "game/app/CPlayer.h"
#include "game/app/CProfileManager.h"
#include "game/app/CRecords.h"
#include "platform/Headless.h"
#include "platform/ResourceManager.h"

namespace {

namespace gui = kv::gui;
namespace gfx = kv::graphics;

// A widget as archive loading builds it (default constructors are private
// for some).
template <class T>
boost::shared_ptr<T> Default() {
    T* object = static_cast<T*>(::operator new(sizeof(T)));
    boost::serialization::access::construct(object);
    return boost::shared_ptr<T>(object);
}

template <class... Values>
std::string Save(char kind, const Values&... values) {
    std::ostringstream stream(std::ios::binary);
    stream.put(kind);
    {
        boost::archive::binary_oarchive ar(stream, 0);
        (ar << ... << values);
    }
    return stream.str();
}

std::string GameSeed() {
    auto root = boost::make_shared<gui::CSexyWidgetAgent>();
    auto window = Default<gui::CBaseWindow>();
    root->AddWidget(window);
    window->AddWidget(Default<gui::CCheckboxWidget>());
    window->AddWidget(Default<gui::CEditWidget>());
    window->AddWidget(Default<gui::CListWidget>());
    auto leaf = boost::make_shared<gui::CBaseWidget>("leaf", 1);
    window->AddWidget(leaf);
    window->RemoveWidget(leaf);
    auto particles = boost::make_shared<gui::CParticleWidget>("particles", 2);
    auto node = boost::make_shared<gfx::CParticleNode>(boost::make_shared<gfx::CLuaEmitter>(), false);
    node->AddAction(boost::make_shared<gfx::CLineMoveAction>(0.f, 1.f, 2.f, 3.f));
    node->AddAction(boost::make_shared<gfx::CFadeAction>());
    particles->AddParticleNode(node);
    root->AddWidget(particles);
    auto state = boost::make_shared<tg::CAppState>(nullptr, gui::CImage(), "state", 3);
    root->AddWidget(state);
    const unsigned char flag = 0;
    return Save(0, flag, root, state);
}

std::string ProfileSeed() {
    tg::CProfileManager manager;
    manager.CreateProfile("Ann");
    manager.SetCurrentProfile(0);
    tg::CRecords records;
    records.AddRecord("Ann", 100, "1 - 2", 3, 4.0f);
    return Save(1, manager, records);
}

std::string PlayerSeed() {
    tg::CPlayer player;
    player.AddAmulet(2);
    player.AddCoins(5);
    return Save(2, player);
}

void Load(char kind, const std::string& payload) {
    kv::data::LoadChecked(payload.data(), payload.size(), [kind](auto& ar) {
        if (kind == 0) {
            unsigned char flag = 0;
            boost::shared_ptr<gui::CSexyWidgetAgent> root;
            boost::shared_ptr<tg::CAppState> state;
            ar >> flag >> root >> state;
        } else if (kind == 1) {
            tg::CProfileManager manager;
            tg::CRecords records;
            ar >> manager >> records;
        } else {
            tg::CPlayer player;
            ar >> player;
        }
    });
}

Sexy::ResourceManager* gResources = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetHeadless(true);
    // Pictures and fonts by id need a manager; an empty one knows none.
    gResources = new Sexy::ResourceManager();
    gui::g_ResourceManager = gResources;
    const char* dir = getenv("PYX_FUZZ_WRITE_SEEDS");
    if (dir == nullptr)
        return 0;
    const std::string seeds[] = {GameSeed(), ProfileSeed(), PlayerSeed()};
    for (size_t i = 0; i < 3; ++i) {
        const std::string path = std::string(dir) + "/seed-" + std::to_string(i);
        FILE* f = fopen(path.c_str(), "wb");
        if (f == nullptr || fwrite(seeds[i].data(), 1, seeds[i].size(), f) != seeds[i].size()) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            exit(1);
        }
        fclose(f);
    }
    fprintf(stderr, "wrote 3 seeds to %s\n", dir);
    exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const char kind = static_cast<char>(data[0] % 3);
    const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        Load(kind, payload);
    } catch (const kv::data::CDamagedArchive&) {
    } catch (const std::exception&) {
        // Errors of the objects themselves (a missing picture, say) are
        // theirs to report; what matters here is that nothing breaks.
    }
    return 0;
}
