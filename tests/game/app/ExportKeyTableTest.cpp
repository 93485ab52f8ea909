// The export keys of the save archives: every class saved through a pointer
// to a base class comes back as its own class under its key, through the
// checked archive the game loads with; and every key the sources export is
// registered for that archive.
#include <gtest/gtest.h>

#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/serialization/extended_type_info.hpp>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "ArchiveTestSupport.h"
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
#include "framework/gui/CImage.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CListWidget.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/gui/CScrollWidget.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CSliderWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLua.h"
#include "game/app/CAppState.h"
#include "game/app/CPlayer.h"
#include "game/app/CProfile.h"
#include "game/app/CProfileManager.h"
#include "game/app/CRecords.h"
#include "game/board/CBonus.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CFillShape.h"
#include "game/board/CGame.h"
#include "game/board/CHole.h"
#include "game/board/CMainMenu.h"
#include "game/board/CMaskMoveAction.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CShapeParticleNode.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/board/CSwitchShape.h"
#include "game/meta/CAmulet.h"
#include "game/meta/CAmuletPlace.h"
#include "game/meta/CBonusWindow.h"
#include "game/meta/CGlowGodWidget.h"
#include "game/meta/CGodPlace.h"
#include "game/meta/CLifeScene.h"
#include "game/meta/CLuaLayerWidget.h"
#include "game/meta/CSatisfactionView.h"
#include "game/meta/CShapeAmuletMoveAction.h"
#include "game/meta/CShopButton.h"

namespace {

using archive_fixtures::LoadValues;
using archive_fixtures::MakeDefault;
using archive_fixtures::SaveValues;
using kv::data::CCheckedIArchive;

// One export key: an object of the class saved through a shared pointer to
// Base (the class itself where it has no base), and read back.
struct Row {
    const char* key;
    std::string (*save)();
    const std::type_info* (*load)(const std::string& bytes);
    const std::type_info* type;
    bool throughBase;  // the archive library writes the key only then
};

template <class T, class Base = T>
Row Through(const char* key) {
    static_assert(std::is_base_of_v<Base, T>);
    return Row{key,
               [] {
                   const boost::shared_ptr<Base> object(MakeDefault<T>());
                   return SaveValues(object);
               },
               [](const std::string& bytes) -> const std::type_info* {
                   boost::shared_ptr<Base> object;
                   LoadValues(bytes, object);
                   return object ? &typeid(*object) : nullptr;
               },
               &typeid(T), !std::is_same_v<Base, T>};
}

using kv::gui::CBaseWidget;
namespace gfx = kv::graphics;
namespace gui = kv::gui;

// One row per export key whose class exists; later classes add theirs here.
const Row kRows[] = {
    Through<kv::lua::CLua>("kv::lua::CLua"),
    Through<gui::CWidgetComposition, CBaseWidget>("kv::gui::CWidgetComposition"),
    Through<gui::CSexyWidgetAgent, CBaseWidget>("kv::gui::CSexyWidgetAgent"),
    Through<gui::CImage>("kv::gui::CImage"),
    Through<gui::CBaseWindow, CBaseWidget>("kv::gui::CBaseWindow"),
    Through<gui::CLuaWindow, CBaseWidget>("kv::gui::CLuaWindow"),
    Through<gui::CLabelWidget, CBaseWidget>("kv::gui::CLabelWidget"),
    Through<gui::CImageWidget, CBaseWidget>("kv::gui::CImageWidget"),
    Through<gui::CButtonWidget, CBaseWidget>("kv::gui::CButtonWidget"),
    Through<gui::CHyperlinkWidget, CBaseWidget>("kv::gui::CHyperlinkWidget"),
    Through<gui::CCheckboxWidget, CBaseWidget>("kv::gui::CCheckboxWidget"),
    Through<gui::CCheckboxWidget::CCheckboxLabel, CBaseWidget>("kv::gui::CCheckboxWidget::CCheckboxLabel"),
    Through<gui::CEditWidget, CBaseWidget>("kv::gui::CEditWidget"),
    Through<gui::CScrollWidget, CBaseWidget>("kv::gui::CScrollWidget"),
    Through<gui::CListWidget, CBaseWidget>("kv::gui::CListWidget"),
    Through<gui::CSliderWidget, CBaseWidget>("kv::gui::CSliderWidget"),
    Through<gui::CSliderWidget::CThumbImage, CBaseWidget>("kv::gui::CSliderWidget::CThumbImage"),
    Through<gui::CSliderWidget::CSliderImage, CBaseWidget>("kv::gui::CSliderWidget::CSliderImage"),
    Through<gui::CFlashHintWidget, CBaseWidget>("kv::gui::CFlashHintWidget"),
    Through<gui::CFlashWidget, CBaseWidget>("kv::gui::CFlashWidget"),
    Through<gfx::CParticleNode>("kv::graphics::CParticleNode"),
    Through<gfx::CTextParticleNode, gfx::CParticleNode>("kv::graphics::CTextParticleNode"),
    Through<gfx::CParticleAction>("kv::graphics::CParticleAction"),
    Through<gfx::CBezierMoveAction, gfx::CParticleAction>("kv::graphics::CBezierMoveAction"),
    Through<gfx::CColorAction, gfx::CParticleAction>("kv::graphics::CColorAction"),
    Through<gfx::CDieOnChildDiesAction, gfx::CParticleAction>("kv::graphics::CDieOnChildDiesAction"),
    Through<gfx::CSpiralMoveAction, gfx::CParticleAction>("kv::graphics::CSpiralMoveAction"),
    Through<gfx::CFadeAction, gfx::CParticleAction>("kv::graphics::CFadeAction"),
    Through<gfx::CChangeSizeAction, gfx::CParticleAction>("kv::graphics::CChangeSizeAction"),
    Through<gfx::CCycleFadeAction, gfx::CParticleAction>("kv::graphics::CCycleFadeAction"),
    Through<gfx::CLuaAction, gfx::CParticleAction>("kv::graphics::CLuaAction"),
    Through<gfx::CLuaStringAction, gfx::CParticleAction>("kv::graphics::CLuaStringAction"),
    Through<gfx::CMoveAction, gfx::CParticleAction>("kv::graphics::CMoveAction"),
    Through<gfx::CLineMoveAction, gfx::CParticleAction>("kv::graphics::CLineMoveAction"),
    Through<gfx::CRotateAction, gfx::CParticleAction>("kv::graphics::CRotateAction"),
    Through<gfx::CScaleAction, gfx::CParticleAction>("kv::graphics::CScaleAction"),
    Through<gfx::CParticleEmitter>("kv::graphics::CParticleEmitter"),
    Through<gfx::CLuaEmitter, gfx::CParticleEmitter>("kv::graphics::CLuaEmitter"),
    Through<gfx::CLuaParamStringEmitter, gfx::CParticleEmitter>("kv::graphics::CLuaParamStringEmitter"),
    Through<gui::CParticleWidget, CBaseWidget>("kv::gui::CParticleWidget"),
    Through<tg::CAppState, CBaseWidget>("tg::CAppState"),
    Through<tg::CProfile>("tg::CProfile"),
    Through<tg::CProfileManager>("tg::CProfileManager"),
    Through<tg::CPlayer>("tg::CPlayer"),
    Through<tg::CRecords>("tg::CRecords"),
    Through<tg::CGame, CBaseWidget>("tg::CGame"),
    Through<tg::CMainMenu, CBaseWidget>("tg::CMainMenu"),
    Through<tg::CShape, CBaseWidget>("tg::CShape"),
    Through<tg::CSwitchShape, CBaseWidget>("tg::CSwitchShape"),
    Through<tg::CFillShape, CBaseWidget>("tg::CFillShape"),
    Through<tg::CPipeline, CBaseWidget>("tg::CPipeline"),
    Through<tg::CStripeArea, CBaseWidget>("tg::CStripeArea"),
    Through<tg::CStripe, CBaseWidget>("tg::CStripe"),
    Through<tg::CHole, CBaseWidget>("tg::CHole"),
    Through<tg::CCursor, CBaseWidget>("tg::CCursor"),
    Through<tg::CDiscard, CBaseWidget>("tg::CDiscard"),
    Through<tg::CBonus, CBaseWidget>("tg::CBonus"),
    Through<gfx::CShapeParticleNode, gfx::CParticleNode>("kv::graphics::CShapeParticleNode"),
    Through<gfx::CMaskMoveAction, gfx::CParticleAction>("kv::graphics::CMaskMoveAction"),
    Through<tg::CAmulet>("tg::CAmulet"),
    Through<tg::CShopButton, CBaseWidget>("tg::CShopButton"),
    Through<tg::CLuaLayerWidget, CBaseWidget>("tg::CLuaLayerWidget"),
    Through<tg::CSatisfactionView, CBaseWidget>("tg::CSatisfactionView"),
    Through<tg::CAmuletPlace, CBaseWidget>("tg::CAmuletPlace"),
    Through<gfx::CShapeAmuletMoveAction, gfx::CParticleAction>("kv::graphics::CShapeAmuletMoveAction"),
    Through<tg::CLifeScene, CBaseWidget>("tg::CLifeScene"),
    Through<tg::CGodPlace, CBaseWidget>("tg::CGodPlace"),
    Through<tg::CGlowGodWidget, CBaseWidget>("tg::CGlowGodWidget"),
    Through<tg::CBonusWindow, CBaseWidget>("tg::CBonusWindow"),
    Through<tg::CBonusWindow::CAssembleImageWidget, CBaseWidget>("tg::CBonusWindow::CAssembleImageWidget"),
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.key; }

class ExportKeyTable : public ::testing::TestWithParam<Row> {};

TEST_P(ExportKeyTable, AnObjectComesBackAsItsOwnClassUnderItsKey) {
    const Row& row = GetParam();
    const std::string bytes = row.save();
    if (row.throughBase) {
        EXPECT_NE(std::string::npos, bytes.find(row.key)) << "the archive names the class by its key";
    }
    const boost::serialization::extended_type_info* eti =
        boost::serialization::extended_type_info::find(row.key);
    ASSERT_NE(nullptr, eti) << "registered under its key";
    const std::type_info* loaded = nullptr;
    try {
        loaded = row.load(bytes);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(*row.type, *loaded) << "loaded as " << loaded->name();
}

std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    std::string name = row.param.key;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, ExportKeyTable, ::testing::ValuesIn(kRows), RowName);

// Every key the sources export: a class a load cannot build would make the
// archive library follow a null serializer (the checked archive refuses it,
// so such a save could never be read).
TEST(ExportKeyRegistration, EveryExportedClassCanBeReadByTheCheckedArchive) {
    const std::string macro = "BOOST_CLASS_EXPORT_KEY2(";
    std::set<std::string> keys;
    for (const char* folder : {"framework", "game"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(PYX_SOURCE_DIR) / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".h")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            // BOOST_CLASS_EXPORT_KEY2(type, "key")
            for (size_t at = source.find(macro); at != std::string::npos; at = source.find(macro, at + 1)) {
                const size_t open = source.find('"', at);
                const size_t close = open == std::string::npos ? open : source.find('"', open + 1);
                if (close != std::string::npos && source.find(')', at) > close)
                    keys.insert(source.substr(open + 1, close - open - 1));
            }
        }
    }
    ASSERT_GE(keys.size(), 40u) << "the scan found the exports";
    std::set<std::string> inTable;
    for (const Row& row : kRows)
        inTable.insert(row.key);
    for (const std::string& key : keys) {
        const boost::serialization::extended_type_info* eti =
            boost::serialization::extended_type_info::find(key.c_str());
        ASSERT_NE(nullptr, eti) << key << " is not exported (no BOOST_CLASS_EXPORT_IMPLEMENT linked)";
        EXPECT_NE(nullptr, boost::archive::detail::archive_serializer_map<CCheckedIArchive>::find(*eti))
            << key << ": include framework/data/CCheckedIArchive.h before its BOOST_CLASS_EXPORT_IMPLEMENT";
        EXPECT_NE(nullptr,
                  boost::archive::detail::archive_serializer_map<boost::archive::binary_oarchive>::find(*eti))
            << key << ": include boost/archive/binary_oarchive.hpp before its BOOST_CLASS_EXPORT_IMPLEMENT";
        EXPECT_TRUE(inTable.count(key)) << key << " has no row in the export key table";
    }
}

}  // namespace
