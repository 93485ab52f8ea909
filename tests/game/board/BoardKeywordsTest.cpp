// The keywords by which a screen template places the pipeline, the cursor
// and the discard bin.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "BoardTestSupport.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/GuiTestResources.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "game/meta/GameWidgets.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"

namespace {

TEST(BoardKeywords, AScreenBuildsThePipelineTheCursorAndTheDiscardFromItsChildren) {
    tg::RegisterGameWidgetCreators();
    platform::ClearMessageBoxLog();
    const auto door = gui_test::MakeGradient(30, 20);
    gui_test::Resources resources({{"IMAGE_DOOR", door.get(), ""}});
    board_test::Templates templates;
    const auto* t = templates.Get("<screen>"
                                  "<Pipeline id='conveyor' width='400'/>"
                                  "<CURSOR id='hand'/>"
                                  "<discard id='bin' x='7' image='IMAGE_DOOR' timeout='20'/>"
                                  "</screen>",
                                  "screen");
    const auto screen = boost::make_shared<kv::gui::CWidgetComposition>("screen", 1);
    screen->LoadTemplate(*t);
    const auto pipeline = boost::dynamic_pointer_cast<tg::CPipeline>(screen->GetWidget("conveyor"));
    ASSERT_TRUE(pipeline);
    EXPECT_TRUE(pipeline->IsClipping());
    EXPECT_FLOAT_EQ(pipeline->GetRect().mWidth, 400);
    EXPECT_TRUE(boost::dynamic_pointer_cast<tg::CCursor>(screen->GetWidget("hand")));
    const auto discard = boost::dynamic_pointer_cast<tg::CDiscard>(screen->GetWidget("bin"));
    ASSERT_TRUE(discard);
    EXPECT_EQ(discard->GetRect(), Sexy::FRect(7, 0, 30, 20));
    EXPECT_FLOAT_EQ(discard->GetTimeout(), 20);
    // The glow image id was absent: an empty picture, no failure.
    EXPECT_TRUE(discard->GetGlow());
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

}  // namespace
