// Damaged saves through the checked archive: thousands of mutants of a game
// save (every framework widget class, a particle widget with nodes, actions
// and emitters, and the current state as a child of the root agent), of the
// profile file and of a player file. Each one either loads or is refused
// with "damaged save"; never a sanitizer report, a hang, a leak or an
// allocation the file cannot account for (this binary runs with ASan's
// allocations capped, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "SaveTestSupport.h"
#include "framework/graphics/CColorActions.h"
#include "framework/graphics/CDieOnChildDiesAction.h"
#include "framework/graphics/CLuaActions.h"
#include "framework/graphics/CMoveActions.h"
#include "framework/graphics/CParticleEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CTextParticleNode.h"
#include "framework/graphics/CTransformActions.h"
#include "framework/gui/CBaseWindow.h"
#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckboxWidget.h"
#include "framework/gui/CEditWidget.h"
#include "framework/gui/CFlashHintWidget.h"
#include "framework/gui/CFlashWidget.h"
#include "framework/gui/CHyperlinkWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CListWidget.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/gui/CScrollWidget.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CSliderWidget.h"
#include "framework/gui/GuiTestResources.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/CAppState.h"
#include "game/app/CArchiveFile.h"
#include "game/app/CPlayer.h"
#include "game/app/CProfileManager.h"
#include "game/app/CRecords.h"

// An allocation no save of these sizes needs fails (operator new throws,
// which the tests report) instead of being made.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=64:allocator_may_return_null=1";
}
#endif

namespace {

using archive_fixtures::LoadValues;
using archive_fixtures::MakeDefault;
using archive_fixtures::SaveValues;
using kv::gui::CBaseWidget;
using kv::gui::CSexyWidgetAgent;
using kv::gui::CWidgetComposition;
namespace gfx = kv::graphics;
namespace gui = kv::gui;

template <class T>
boost::shared_ptr<T> Default() {
    return boost::shared_ptr<T>(MakeDefault<T>());
}

// The mutants: bit flips, overwritten runs, truncations and cut-out runs
// (the shared set), and inserted runs.
std::vector<std::string> Mutants(const std::string& good, int count, uint32_t seed) {
    std::vector<std::string> out = save_fixtures::Mutations(good, count - count / 5, seed);
    std::mt19937 random(seed ^ 0x5a5a5a5au);
    const unsigned char loud[] = {0x00, 0x01, 0x02, 0x7f, 0x80, 0xfe, 0xff};
    for (int i = 0; i < count / 5; ++i) {
        std::string bytes = good;
        const size_t at = random() % (bytes.size() + 1);
        std::string run(1 + random() % 8, '\0');
        for (char& c : run)
            c = static_cast<char>(i % 2 ? loud[random() % sizeof loud] : random());
        bytes.insert(at, run);
        out.push_back(bytes);
    }
    return out;
}

struct Outcome {
    int loaded = 0;
    int refused = 0;
    int tried = 0;
};

// Every mutant goes through the save-file container (the header made anew,
// so the archive is reached), then to load. Bounded in time for CI.
// PYX_MUTATION_SEED=n runs other mutants (for a longer hunt by hand).
template <class Load>
Outcome RunMutants(const std::string& payload, int count, uint32_t seed, const Load& load) {
    if (const char* other = std::getenv("PYX_MUTATION_SEED"))
        seed += static_cast<uint32_t>(std::strtoul(other, nullptr, 10));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    Outcome outcome;
    for (const std::string& mutant : Mutants(payload, count, seed)) {
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::string bytes;
        const tg::CArchiveFile::Result decoded =
            tg::CArchiveFile::Decode(tg::CArchiveFile::Encode(mutant), bytes);
        EXPECT_TRUE(decoded) << decoded.message;
        ++outcome.tried;
        try {
            load(bytes);
            ++outcome.loaded;
        } catch (const tg::CDamagedArchive& e) {
            EXPECT_EQ(0u, std::string(e.what()).rfind("damaged save", 0)) << e.what();
            ++outcome.refused;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a damaged-save error: " << e.what();
        }
    }
    return outcome;
}

// ---- (a) a game save ----

// The toolkit's resource manager, with a font, for the widgets' pictures
// and captions.
class GameSaveMutation : public ::testing::Test {
protected:
    gui_test::Resources mResources{{}, true};
};

boost::shared_ptr<gui::CParticleWidget> Particles() {
    auto widget = boost::make_shared<gui::CParticleWidget>("particles", 4);
    auto emitter = boost::make_shared<gfx::CLuaParamStringEmitter>();
    auto node = boost::make_shared<gfx::CParticleNode>(emitter, false);
    node->AddAction(boost::make_shared<gfx::CMoveAction>());
    node->AddAction(boost::make_shared<gfx::CLineMoveAction>(0.f, 1.f, 2.f, 3.f));
    node->AddAction(boost::make_shared<gfx::CFadeAction>());
    node->AddAction(boost::make_shared<gfx::CColorAction>());
    node->AddAction(boost::make_shared<gfx::CRotateAction>());
    node->AddAction(boost::make_shared<gfx::CScaleAction>(1.f, 2.f));
    node->AddAction(Default<gfx::CLuaStringAction>());
    node->AddAction(Default<gfx::CDieOnChildDiesAction>());
    widget->AddParticleNode(node);
    auto text = Default<gfx::CTextParticleNode>();
    text->AddAction(Default<gfx::CBezierMoveAction>());
    text->AddAction(Default<gfx::CSpiralMoveAction>());
    text->AddAction(Default<gfx::CCycleFadeAction>());
    text->AddAction(Default<gfx::CChangeSizeAction>());
    text->AddAction(Default<gfx::CLuaAction>());
    widget->AddParticleNode(text);
    widget->AddParticleNode(
        boost::make_shared<gfx::CParticleNode>(boost::make_shared<gfx::CLuaEmitter>(), true));
    return widget;
}

struct GameSave {
    boost::shared_ptr<CSexyWidgetAgent> root;
    boost::shared_ptr<tg::CAppState> state;
};

GameSave BuildGame() {
    GameSave game;
    game.root = boost::make_shared<CSexyWidgetAgent>();
    game.root->SetId("root");
    auto window = Default<gui::CBaseWindow>();
    window->SetId("window");
    game.root->AddWidget(window);
    auto lua = Default<gui::CLuaWindow>();
    lua->SetId("lua");
    window->AddWidget(lua);
    lua->AddWidget(
        boost::make_shared<gui::CCheckboxWidget>(gui::CImage(), gui::CFont("FONT_TEST"), "check", "box", 2));
    lua->AddWidget(
        boost::make_shared<gui::CButtonWidget>(gui::CImage(), gui::CFont("FONT_TEST"), "Go", "button", 2));
    lua->AddWidget(boost::make_shared<gui::CHyperlinkWidget>(gui::CFont("FONT_TEST"), "link", "link", 1));
    lua->AddWidget(boost::make_shared<gui::CLabelWidget>(gui::CFont("FONT_TEST"), "one\ntwo", 0, "label", 1));
    lua->AddWidget(boost::make_shared<gui::CImageWidget>("", "picture", 3));
    window->AddWidget(Default<gui::CEditWidget>());
    window->AddWidget(Default<gui::CScrollWidget>());
    window->AddWidget(Default<gui::CListWidget>());
    window->AddWidget(Default<gui::CSliderWidget>());
    window->AddWidget(Default<gui::CSliderWidget::CThumbImage>());
    window->AddWidget(Default<gui::CSliderWidget::CSliderImage>());
    window->AddWidget(Default<gui::CFlashHintWidget>());
    window->AddWidget(Default<gui::CFlashWidget>());
    window->AddWidget(Default<gui::CCheckboxWidget::CCheckboxLabel>());
    auto plain = boost::make_shared<CWidgetComposition>("plain", 1);
    plain->AddWidget(boost::make_shared<CBaseWidget>("leaf", 1));
    auto gone = boost::make_shared<CBaseWidget>("gone", 1);
    plain->AddWidget(gone);
    plain->RemoveWidget(gone);  // still queued when saved
    game.root->AddWidget(plain);
    game.root->AddWidget(Particles());
    game.state = boost::make_shared<tg::CAppState>(nullptr, gui::CImage(), "state", 5);
    game.root->AddWidget(game.state);
    return game;
}

std::string SaveGame(const GameSave& game) {
    const unsigned char flag = 0;
    return SaveValues(flag, game.root, game.state);
}

GameSave LoadGame(const std::string& bytes) {
    unsigned char flag = 1;
    GameSave game;
    LoadValues(bytes, flag, game.root, game.state);
    return game;
}

size_t CountWidgets(const CBaseWidget& w) {
    size_t n = 1;
    if (const auto* c = dynamic_cast<const CWidgetComposition*>(&w))
        for (const auto& child : c->GetChildren())
            n += CountWidgets(*child);
    return n;
}

TEST_F(GameSaveMutation, TheGameSaveReadsBackWithTheStateAsTheRootsChild) {
    const GameSave original = BuildGame();
    const std::string bytes = SaveGame(original);
    const GameSave loaded = LoadGame(bytes);
    ASSERT_TRUE(loaded.root);
    ASSERT_TRUE(loaded.state);
    EXPECT_EQ(loaded.root.get(), loaded.state->GetParent()) << "the state is the root's child, not a copy";
    EXPECT_EQ(loaded.root->GetWidget("state"), loaded.state);
    EXPECT_EQ(CountWidgets(*original.root), CountWidgets(*loaded.root));
    EXPECT_EQ(bytes, SaveGame(loaded)) << "the loaded tree saves to the same bytes";
    auto window = boost::dynamic_pointer_cast<CWidgetComposition>(loaded.root->GetWidget("window"));
    ASSERT_TRUE(window);
    auto lua = boost::dynamic_pointer_cast<CWidgetComposition>(window->GetWidget("lua"));
    ASSERT_TRUE(lua);
    auto box = boost::dynamic_pointer_cast<gui::CCheckboxWidget>(lua->GetWidget("box"));
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->GetLabel());
    EXPECT_EQ(box.get(), box->GetLabel()->GetOwner()) << "the caption's owner is the box that holds it";
}

TEST_F(GameSaveMutation, DamagedGameSavesAreRefusedOrLoad) {
    const std::string bytes = SaveGame(BuildGame());
    const Outcome outcome =
        RunMutants(bytes, 3000, 2104, [](const std::string& mutant) { LoadGame(mutant); });
    EXPECT_GT(outcome.tried, 100) << "the time bound leaves enough mutants";
    EXPECT_GT(outcome.refused, outcome.tried / 4);
}

// The shapes of damage the checked archive exists for, each refused.
TEST_F(GameSaveMutation, ForgedReferencesAndCountsAreRefused) {
    const std::string bytes = SaveGame(BuildGame());
    auto expectRefused = [](const std::string& mutant, const char* what) {
        try {
            LoadGame(mutant);
            ADD_FAILURE() << what << ": loaded";
        } catch (const tg::CDamagedArchive&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
    };
    // The root's id "root": its length sits just before it.
    const size_t rootId = bytes.find("root") - 8;
    std::string longText = bytes;
    longText[rootId + 7] = 0x40;
    expectRefused(longText, "a string length of 2^62");
    // The last byte is the state's object number, a back reference to the
    // state in the tree: point it at the root (another class).
    std::string otherClass = bytes;
    otherClass.back() = 0;
    otherClass[otherClass.size() - 2] = 0;
    otherClass[otherClass.size() - 3] = 0;
    otherClass[otherClass.size() - 4] = 0;
    expectRefused(otherClass, "a reference to an object of another class");
    // An object number past everything read so far.
    std::string ahead = bytes;
    ahead[ahead.size() - 2] = 0x7f;
    expectRefused(ahead, "a reference to an object not read yet");
    for (size_t keep = 0; keep < bytes.size(); keep += 7)
        expectRefused(bytes.substr(0, keep), "a truncated save");
}

// ---- (b) the profile file ----

TEST(SaveMutation, DamagedProfileFilesAreRefusedOrLoad) {
    tg::CProfileManager manager;
    manager.CreateProfile("Ann");
    manager.CreateProfile("Bob");
    manager.GetProfile(1)->PrepareSave();
    manager.GetProfile(0)->SetGodImage(2, "IMAGE_GOD");
    manager.SetCurrentProfile(1);
    tg::CRecords records;
    records.AddRecord("Ann", 500, "2 - 3", 7, 24.0f);
    records.AddRecord("Bob", 300, "1 - 9", 2, 5.0f);
    records.SetUrl("http://scores.invalid/");
    const std::string bytes = SaveValues(manager, records);
    {
        tg::CProfileManager m;
        tg::CRecords r;
        LoadValues(bytes, m, r);
        EXPECT_EQ(2, m.EnumProfiles());
        EXPECT_EQ(records.GetLocalTable().size(), r.GetLocalTable().size());
    }
    const Outcome outcome = RunMutants(bytes, 4000, 2105, [](const std::string& mutant) {
        tg::CProfileManager m;
        tg::CRecords r;
        LoadValues(mutant, m, r);
    });
    EXPECT_GT(outcome.tried, 100) << "the time bound leaves enough mutants";
    EXPECT_GT(outcome.refused, 0);
}

// ---- (c) a player file ----

TEST(SaveMutation, DamagedPlayerFilesAreRefusedOrLoad) {
    tg::CPlayer player;
    player.SetLives(3);
    player.AddCoins(70);
    player.AddAmulet(4);
    player.AddAmulet(9);
    player.SetGiftCount(tg::CPlayer::gift_lotus, 2);
    const std::string bytes = player.ToArchive();
    const Outcome outcome = RunMutants(bytes, 4000, 2106, [](const std::string& mutant) {
        tg::CPlayer p;
        p.FromArchive(mutant);
    });
    EXPECT_GT(outcome.tried, 100) << "the time bound leaves enough mutants";
    EXPECT_GT(outcome.refused, 0);
}

}  // namespace
