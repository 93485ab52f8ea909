#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <luabind/luabind.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "TextControlsTestSupport.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/CListWidget.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/Font.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"

using namespace kv::gui;
using namespace text_controls_test;

namespace {

const Sexy::Color kNormal(10, 20, 30), kSelected(40, 50, 60), kOver(70, 80, 90), kSelection(100, 110, 120);

// A list at (100, 50) on the form: text and background 200 wide, three and a
// half lines high (so three lines fit), insets 0, a scroll bar 40 wide (the
// arrow strips' column width) at x 200 of the list.
class ListWidgetTest : public TextControlsTest {
protected:
    void SetUp() override {
        TextControlsTest::SetUp();
        lineHeight = Font()->GetLineSpacing();
        height = lineHeight * 7 / 2;
    }

    boost::shared_ptr<CListWidget> MakeList(const std::string& attributes, bool withFont = true) {
        const std::string body =
            "<list_widget id=\"list\" " + std::string(withFont ? "font=\"FONT_TEST\" " : "") +
            "back=\"WIDE\" scroll_back=\"PIC\" scroll_thumb=\"STRIP\" scroll_top_button=\"STRIP\" "
            "scroll_bottom_button=\"STRIP\" x=\"100\" y=\"50\" width=\"200\" height=\"" +
            std::to_string(height) +
            "\" color_text_normal=\"255 10 20 30\" color_text_selected=\"255 40 50 60\" "
            "color_text_over=\"255 70 80 90\" color_selection=\"255 100 110 120\" " +
            attributes + "/>";
        auto list = boost::make_shared<CListWidget>(Template(body, "list_widget"));
        form->AddWidget(list);
        return list;
    }
    boost::shared_ptr<CListWidget> ListOf(int lines) {
        std::string words;
        for (int i = 0; i < lines; ++i)
            words += (i ? " line" : "line") + std::to_string(i);
        return MakeList(lines > 0 ? "lines=\"" + words + "\"" : "");
    }
    // The middle of row i of the visible text.
    int RowY(int i) const { return 50 + i * lineHeight + lineHeight / 2; }
    std::string LineColors(const CListWidget& list) const {
        std::string all;
        for (const auto& line : list.GetLines()) {
            const Sexy::Color& c = line->GetColor();
            all += c == kNormal ? "n" : c == kSelected ? "s" : c == kOver ? "o" : "?";
        }
        return all;
    }
    DrawLog Draw() {
        DrawLog log;
        Sexy::Graphics g(&screen);
        g.SetRecorder(&log);
        manager.DrawScreen(&g);
        return log;
    }

    int lineHeight = 0, height = 0;
    Sexy::MemoryImage screen{800, 600};
};

TEST_F(ListWidgetTest, TheTemplateBuildsThePartsAndOneLinePerWord) {
    auto list = MakeList("lines=\"one two three\"");
    EXPECT_EQ("CListWidget", list->GetTypeId());
    ASSERT_EQ(3, list->EnumLines());
    for (int i = 0; i < 3; ++i) {
        const auto& line = list->GetLines()[static_cast<size_t>(i)];
        EXPECT_EQ(Sexy::FRect(0, static_cast<float>(i * lineHeight), 200, static_cast<float>(lineHeight)),
                  line->GetRect());
        EXPECT_EQ(CLabelWidget::single_line, line->GetFlags());
        EXPECT_EQ(-1, line->GetJustification());
        EXPECT_EQ(nullptr, line->GetParent()) << "lines are not children";
    }
    EXPECT_EQ("one", list->GetLine(0));
    EXPECT_EQ("three", list->GetLine(2));
    EXPECT_EQ("nnn", LineColors(*list));
    EXPECT_EQ(Sexy::FRect(100, 50, 240, static_cast<float>(height)), list->GetRect());
    EXPECT_EQ(Sexy::FRect(0, 0, 200, static_cast<float>(height)), list->GetTextArea());

    ASSERT_TRUE(list->GetBackground());
    ASSERT_TRUE(list->GetScrollBar());
    EXPECT_EQ(2u, list->GetChildren().size());
    EXPECT_TRUE(list->GetBackground()->GetImage().GetFlags() & CImage::box_image);
    EXPECT_EQ(Sexy::FRect(0, 0, 200, static_cast<float>(height)), list->GetBackground()->GetRect());
    EXPECT_EQ(Sexy::FRect(200, 0, 40, static_cast<float>(height)), list->GetScrollBar()->GetRect());
    EXPECT_FALSE(list->GetScrollBar()->IsVisible()) << "all three lines fit";
    EXPECT_FALSE(list->GetScrollBar()->IsEnabled());
    EXPECT_EQ(-1, list->SelectedLine());
    EXPECT_EQ(-1, list->HoveredLine());

    auto fontless = MakeList("lines=\"one two\"", false);
    EXPECT_EQ(0, fontless->EnumLines());
    fontless->AddLine("more");
    EXPECT_EQ(0, fontless->EnumLines()) << "no font, no lines";
    auto plain = boost::make_shared<CListWidget>(Template("<list_widget/>", "list_widget"));
    EXPECT_EQ(4u, plain->GetColors().size());
    EXPECT_EQ(Sexy::Color(255, 255, 255), plain->GetColors()[CListWidget::selection]) << "white when absent";
    EXPECT_EQ(-1, plain->GetJustification());
}

TEST_F(ListWidgetTest, LinesAreReadChangedFoundAndColoured) {
    auto list = MakeList("lines=\"alpha beta alpha\" justification=\"right\"");
    EXPECT_EQ(1, list->GetLines()[1]->GetJustification());
    EXPECT_EQ(0, list->FindLine("alpha")) << "the first of two";
    EXPECT_EQ(1, list->FindLine("beta"));
    EXPECT_EQ(-1, list->FindLine("Beta"));
    EXPECT_THROW(list->GetLine(3), std::out_of_range);
    list->SetLine(1, "gamma");
    list->SetLine(3, "ignored");
    EXPECT_EQ("gamma", list->GetLine(1));
    EXPECT_EQ(3, list->EnumLines());
    list->SetJustification(0);
    for (const auto& line : list->GetLines())
        EXPECT_EQ(0, line->GetJustification());
    list->SetColor(7, Sexy::Color(1, 2, 3));
    ASSERT_EQ(8u, list->GetColors().size());
    EXPECT_EQ(Sexy::Color(0, 0, 0, 255), list->GetColors()[5]) << "grown with opaque black";
    EXPECT_EQ(Sexy::Color(1, 2, 3), list->GetColors()[7]);
    // A huge index once asked for 32 GiB; the cap is the hyperlink's.
    list->SetColor(CListWidget::kMaxColorIndex, Sexy::Color(4, 5, 6));
    EXPECT_EQ(CListWidget::kMaxColorIndex + 1, list->GetColors().size());
    EXPECT_THROW(list->SetColor(CListWidget::kMaxColorIndex + 1, kOver), std::out_of_range);
    EXPECT_THROW(list->SetColor(0x7FFFFFFFu, kOver), std::out_of_range);
    EXPECT_EQ(CListWidget::kMaxColorIndex + 1, list->GetColors().size());
    list->SetColor(CListWidget::text_normal, kOver);
    EXPECT_EQ("nnn", LineColors(*list)) << "taken at the next refresh";
    list->SelectLine(2);
    EXPECT_EQ("oos", LineColors(*list));
}

TEST_F(ListWidgetTest, TheScrollBarAppearsWithTheFirstLineThatDoesNotFit) {
    auto list = ListOf(3);
    EXPECT_FALSE(list->GetScrollBar()->IsVisible());
    list->AddLine("line3");
    EXPECT_EQ(Sexy::FRect(0, static_cast<float>(3 * lineHeight), 200, static_cast<float>(lineHeight)),
              list->GetLines()[3]->GetRect());
    const auto& bar = list->GetScrollBar();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_EQ(4.0f, bar->GetMaxValue());
    EXPECT_EQ(3.0f, bar->GetPageSize());
    EXPECT_EQ(0.0f, list->GetTextOffset());
}

TEST_F(ListWidgetTest, AClickSelectsTheLineUnderThePointerAndReportsIt) {
    auto list = ListOf(3);
    Click(150, RowY(1));
    EXPECT_EQ(1, list->SelectedLine());
    EXPECT_EQ("line_selected", Actions());
    EXPECT_EQ(list.get(), form->actions.back().source);
    EXPECT_EQ("non", LineColors(*list)) << "the pointer still hovers the line";
    Move(700, 500);
    EXPECT_EQ("nsn", LineColors(*list));

    form->actions.clear();
    struct Case {
        const char* name;
        int x, y;
    } misses[] = {
        {"below the last line", 150, 50 + 3 * lineHeight + 2},
        {"the scroll bar's column", 310, RowY(0)},
        {"left of the list", 90, RowY(0)},
    };
    for (const Case& c : misses) {
        Click(c.x, c.y);
        EXPECT_EQ(1, list->SelectedLine()) << c.name;
    }
    EXPECT_EQ("", Actions());

    list->SelectLine(5);
    EXPECT_EQ(1, list->SelectedLine()) << "past the end: nothing";
    EXPECT_EQ("", Actions());
    list->SelectLine(2);
    EXPECT_EQ("line_selected", Actions());
    EXPECT_EQ("nns", LineColors(*list));
}

TEST_F(ListWidgetTest, TheHoveredLineTakesTheOverColourAndTheHand) {
    auto list = ListOf(3);
    list->SelectLine(1);
    ResetCursor();
    Move(150, RowY(2));
    EXPECT_EQ(2, list->HoveredLine());
    EXPECT_TRUE(list->IsHovering());
    EXPECT_EQ(1, RequestedCursor());
    EXPECT_EQ("nso", LineColors(*list));

    Move(150, RowY(1));
    EXPECT_EQ("non", LineColors(*list)) << "hover wins over selection";

    ResetCursor();
    Move(150, 50 + 3 * lineHeight + 2);
    EXPECT_EQ(-1, list->HoveredLine());
    EXPECT_FALSE(list->IsHovering());
    EXPECT_EQ(0, RequestedCursor()) << "no line, no hand";

    Move(150, RowY(0));
    Move(310, RowY(0));
    EXPECT_EQ(-1, list->HoveredLine()) << "over the scroll bar's column";
    EXPECT_EQ("nsn", LineColors(*list)) << "the selected line shows selected again";
    Move(150, RowY(2));
    Move(700, 500);
    EXPECT_EQ(-1, list->HoveredLine());
    EXPECT_EQ("nsn", LineColors(*list));
}

TEST_F(ListWidgetTest, TheWheelOverTheLinesScrollsThemThroughTheBar) {
    auto list = ListOf(6);
    const auto& bar = list->GetScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    Move(150, RowY(1));
    manager.MouseWheel(-1);
    EXPECT_EQ(1.0f, bar->GetValue());
    EXPECT_EQ(static_cast<float>(lineHeight), list->GetTextOffset());
    manager.MouseWheel(-10);
    EXPECT_EQ(3.0f, bar->GetValue()) << "at most the last page";
    EXPECT_EQ(static_cast<float>(3 * lineHeight), list->GetTextOffset());

    // Scrolled lines are hit where they are shown.
    Click(150, RowY(0));
    EXPECT_EQ(3, list->SelectedLine());
    DrawLog log = Draw();
    ASSERT_FALSE(log.fills.empty());
    const DrawLog::Fill& fill = log.fills.back();
    EXPECT_EQ(kSelection, fill.color);
    EXPECT_EQ(Sexy::Rect(100, 50, 200, lineHeight), fill.rect) << "the selected line's band, scrolled";

    Move(700, 500);
    manager.MouseWheel(1);
    EXPECT_EQ(3.0f, bar->GetValue()) << "away from the list nothing moves";
    Move(150, RowY(1));
    manager.MouseWheel(2);
    EXPECT_EQ(1.0f, bar->GetValue());
    EXPECT_EQ(static_cast<float>(lineHeight), list->GetTextOffset());

    auto short_list = ListOf(2);
    short_list->MoveTo(400, 50);
    Move(450, RowY(0));
    manager.MouseWheel(-3);
    EXPECT_EQ(0.0f, short_list->GetTextOffset()) << "nothing to scroll while everything fits";
}

TEST_F(ListWidgetTest, RemovingOrClearingLinesKeepsSelectionHoverAndScrollingValid) {
    struct Case {
        const char* name;
        int lines, selected, hovered;
        int remove;  // -1 clears
        int expectSelected, expectHovered;
        const char* reports;
    };
    const Case cases[] = {
        {"the only line", 1, 0, 0, 0, -1, -1, ""},
        {"the selected last line", 3, 2, 2, 2, 1, -1, "line_selected"},
        {"a line before the selected last line", 3, 2, -1, 0, 1, -1, ""},
        {"the selected middle line", 3, 1, 1, 1, 1, 1, ""},
        {"a line after the selection", 3, 0, 2, 1, 0, -1, ""},
        {"past the end", 3, 2, 1, 7, 2, 1, ""},
        {"clearing", 5, 4, 2, -1, -1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = ListOf(c.lines);
        list->SelectLine(static_cast<unsigned>(c.selected));
        if (c.hovered >= 0)
            Move(150, RowY(c.hovered));
        ASSERT_EQ(c.hovered, list->HoveredLine());
        form->actions.clear();
        if (c.remove < 0)
            list->ClearLines();
        else
            list->RemoveLine(static_cast<unsigned>(c.remove));
        EXPECT_EQ(c.expectSelected, list->SelectedLine());
        EXPECT_EQ(c.expectHovered, list->HoveredLine());
        EXPECT_EQ(c.reports, Actions());
        for (int i = 0; i < list->EnumLines(); ++i)
            EXPECT_EQ(Sexy::FRect(0, static_cast<float>(i * lineHeight), 200, static_cast<float>(lineHeight)),
                      list->GetLines()[static_cast<size_t>(i)]->GetRect());
        std::string colors(static_cast<size_t>(list->EnumLines()), 'n');
        if (c.expectSelected >= 0)
            colors[static_cast<size_t>(c.expectSelected)] = 's';
        if (c.expectHovered >= 0)
            colors[static_cast<size_t>(c.expectHovered)] = 'o';
        EXPECT_EQ(colors, LineColors(*list)) << "the colours follow the indexes";
        // The selection band is drawn only for a line that exists.
        const DrawLog log = Draw();
        int bands = 0;
        for (const DrawLog::Fill& f : log.fills)
            bands += f.color == kSelection;
        EXPECT_EQ(c.expectSelected >= 0 ? 1 : 0, bands);
        Move(700, 500);
        form->RemoveWidget(list.get());
        form->FlushPendingRemovals();
    }
}

TEST_F(ListWidgetTest, TheTextFollowsTheBarWhenLinesGo) {
    auto list = ListOf(6);
    const auto& bar = list->GetScrollBar();
    Move(150, RowY(0));
    manager.MouseWheel(-3);
    ASSERT_EQ(3.0f, bar->GetValue());

    list->RemoveLine(5);
    EXPECT_LE(bar->GetValue(), bar->GetMaxValue() - bar->GetPageSize());
    EXPECT_EQ(5.0f, bar->GetMaxValue());
    EXPECT_EQ(bar->GetValue() * static_cast<float>(lineHeight), list->GetTextOffset()) << "offset = value x line";

    list->RemoveLine(0);
    list->RemoveLine(0);
    EXPECT_FALSE(bar->IsVisible()) << "three lines fit again";
    EXPECT_EQ(0.0f, list->GetTextOffset()) << "nothing may stay scrolled out of sight";
    EXPECT_EQ(0.0f, bar->GetValue());
    manager.MouseWheel(-2);
    EXPECT_EQ(0.0f, list->GetTextOffset()) << "a hidden bar does not scroll";
    Click(150, RowY(0));
    EXPECT_EQ(0, list->SelectedLine()) << "the first row shows the first line";

    for (int i = 0; i < 5; ++i)
        list->AddLine("more");
    manager.MouseWheel(-9);
    EXPECT_GT(list->GetTextOffset(), 0.0f);
    list->ClearLines();
    EXPECT_EQ(0.0f, list->GetTextOffset());
    EXPECT_FALSE(bar->IsVisible());
    Draw();
}

TEST_F(ListWidgetTest, DrawingClipsToTheTextAndBandsTheSelectedLine) {
    auto list = MakeList("lines=\"a b c d\" insets=\"4 3 2 1\"");
    list->SelectLine(1);
    struct Clip : DrawLog {
        std::vector<Sexy::Rect> clips;
        void WriteString(const Sexy::Graphics& g, const std::string& text, int x, int y, int w, int j) override {
            DrawLog::WriteString(g, text, x, y, w, j);
            clips.push_back(g.GetClipRect());
        }
    } log;
    Sexy::Graphics g(&screen);
    g.SetRecorder(&log);
    manager.DrawScreen(&g);
    ASSERT_EQ(4u, log.texts.size());
    EXPECT_EQ("a", log.texts[0].text);
    EXPECT_EQ(kNormal, log.texts[0].color);
    EXPECT_EQ(kSelected, log.texts[1].color);
    const Sexy::Rect area(104, 53, 200 - 4 - 2, height - 3 - 1);
    for (const Sexy::Rect& clip : log.clips)
        EXPECT_EQ(area, clip);
    ASSERT_FALSE(log.fills.empty());
    EXPECT_EQ(Sexy::Rect(104, 53 + lineHeight, 194, lineHeight), log.fills.back().rect);
    EXPECT_EQ(kSelection, log.fills.back().color);
}

TEST_F(ListWidgetTest, AnArchiveBringsTheListBackAndItKeepsWorking) {
    auto root = boost::make_shared<CWidgetComposition>("root", 1);
    auto list = ListOf(5);
    form->RemoveWidget(list.get());
    form->FlushPendingRemovals();
    root->AddWidget(list);
    list->SelectLine(4);
    list->SetColor(6, Sexy::Color(6, 6, 6));
    list->MouseMove(150, RowY(1));
    list->GetScrollBar()->SetValue(2);

    auto loaded = Load<CWidgetComposition>(Save(root));
    ASSERT_TRUE(loaded);
    auto copy = boost::dynamic_pointer_cast<CListWidget>(loaded->GetWidget("list"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(loaded.get(), copy->GetParent());
    ASSERT_EQ(5, copy->EnumLines());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->GetLine(static_cast<unsigned>(i)), copy->GetLine(static_cast<unsigned>(i)));
        EXPECT_EQ(list->GetLines()[static_cast<size_t>(i)]->GetRect(), copy->GetLines()[static_cast<size_t>(i)]->GetRect());
        EXPECT_EQ(list->GetLines()[static_cast<size_t>(i)]->GetColor(), copy->GetLines()[static_cast<size_t>(i)]->GetColor());
    }
    EXPECT_EQ(list->GetColors(), copy->GetColors());
    EXPECT_EQ(list->GetInsets(), copy->GetInsets());
    EXPECT_EQ("FONT_TEST", copy->GetFont().GetFontId());
    EXPECT_EQ(Font(), copy->GetFont().GetFont());
    EXPECT_TRUE(copy->IsHovering());
    EXPECT_EQ(-1, copy->GetJustification());
    EXPECT_EQ(4, copy->SelectedLine());
    EXPECT_EQ(1, copy->HoveredLine());
    EXPECT_EQ(2.0f * static_cast<float>(lineHeight), copy->GetTextOffset());
    EXPECT_EQ(list->GetRect(), copy->GetRect());
    ASSERT_TRUE(copy->GetScrollBar());
    ASSERT_TRUE(copy->GetBackground());
    EXPECT_EQ(copy.get(), copy->GetScrollBar()->GetParent()) << "the parts are the children, not copies";
    EXPECT_EQ(copy.get(), copy->GetBackground()->GetParent());
    EXPECT_EQ(2.0f, copy->GetScrollBar()->GetValue());
    EXPECT_TRUE(copy->GetScrollBar()->IsVisible());

    // The copy answers: a click selects by the scrolled rows, the bar scrolls it.
    copy->MouseDown(150, RowY(0), 0, 0);
    EXPECT_EQ(2, copy->SelectedLine());
    copy->GetScrollBar()->SetValue(0);
    EXPECT_EQ(0.0f, copy->GetTextOffset());
}

TEST_F(ListWidgetTest, ScriptsFillAndReadTheListThroughItsBinding) {
    kv::gui::string_table();
    platform::ClearMessageBoxLog();
    kv::lua::CLua machine("list lua test");
    RegisterToolkitLuaBindings(machine);
    auto list = ListOf(0);
    luabind::globals(machine.GetState())["widget"] = static_cast<CBaseWidget*>(list.get());
    ASSERT_TRUE(machine.DoString(
        "l = ConvertToCListWidget(widget)\n"
        "constants = CListWidget.text_normal .. CListWidget.text_selected .. CListWidget.text_over .. "
        "CListWidget.selection\n"
        "l:AddLine('red') l:AddLine('green') l:AddLine('blue') l:AddLine('green')\n"
        "l:SetLine(0, 'crimson')\n"
        "l:SelectLine(l:FindLine('green'))\n"
        "l:SelectLine(-1) l:SetLine(-1, 'x') l:RemoveLine(-2) l:SetColor(-1, CColor(1, 2, 3))\n"
        "l:RemoveLine(3)\n"
        "l:SetJustification(1)\n"
        "l:SetColor(CListWidget.selection, CColor(9, 8, 7))\n"
        "summary = l:EnumLines() .. ' ' .. l:GetLine(0) .. ' ' .. l:SelectedLine()\n"
        "ok, err = pcall(function() return l:GetLine(3) end)\n"
        "bad = tostring(ok) .. ' ' .. tostring(err)\n"
        "okNegative = tostring((pcall(function() return l:GetLine(-1) end)))\n"
        "okHuge = tostring((pcall(function() l:SetColor(2147483647, CColor(1, 2, 3)) end)))\n"
        "missing = tostring(ConvertToCListWidget(CBaseWidget('plain', 1)) == nil)\n"
        "l:ClearLines()\n"
        "after = l:EnumLines() .. ' ' .. l:SelectedLine()\n"));
    EXPECT_EQ("0123", lua_test::GlobalString(machine, "constants"));
    EXPECT_EQ("3 crimson 1", lua_test::GlobalString(machine, "summary"));
    EXPECT_NE(std::string::npos, lua_test::GlobalString(machine, "bad").find("false"));
    EXPECT_NE(std::string::npos, lua_test::GlobalString(machine, "bad").find("there is no line 3"));
    EXPECT_EQ("false", lua_test::GlobalString(machine, "okNegative"));
    EXPECT_EQ("false", lua_test::GlobalString(machine, "okHuge")) << "refused, not 32 GiB";
    EXPECT_EQ("true", lua_test::GlobalString(machine, "missing"));
    EXPECT_EQ("0 -1", lua_test::GlobalString(machine, "after"));
    EXPECT_EQ(Sexy::Color(9, 8, 7), list->GetColors()[CListWidget::selection]);
    EXPECT_EQ(1, list->GetJustification());
    EXPECT_EQ("line_selected", Actions());
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

}  // namespace
