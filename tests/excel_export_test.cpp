// Button3Click against the fake object model: the anchor calls, the page's
// text format and cell writes as automation calls in order, the status line,
// and where a failure stops the export.
#include <gtest/gtest.h>

#include "app/PageLayout.hpp"
#include "tests/count_store.hpp"
#include "tests/excel_fake.hpp"

namespace jw::app::test {
namespace {

using Lines = std::vector<std::string>;

const Lines kAnchorCalls = {
    "App.Selection get()",       "Selection.Cells get(I4 1)", "SelectionCell.Column get()",
    "Selection.Cells get(I4 1)", "SelectionCell.Row get()",
};
const std::string kSending = "Repaint(\"EXCELへデータ送信中です\")";
const std::string kCleared = "Repaint(\"\")";

// A window connected by way 1 with a counted drawing of one line on layer 2-A
// (named "通り芯") and one circle; the log starts after the connection.
struct Connected : Harness {
    explicit Connected(int32_t col = 3, int32_t row = 7, int32_t page = 0) {
        form.JG = std::make_unique<TJGdata>();
        jw::testing::Add(*form.JG, kKindLine, jw::testing::Attr(2, 10));
        jw::testing::Add(*form.JG, kKindCircle);
        form.JG->LayName[42] = u"通り芯";
        form.JG->LGrpName[2] = u"設備";
        SetDesignState(form.View);
        CountElements(*form.JG, form.View);
        Choose(1);
        form.ButtonExeClick();
        xl.Log.clear();
        xl.SelectionColumn = col;
        xl.SelectionRow = row;
        form.PageControl1.ActivePageIndex = page;
    }
    const FakeSheet& Sheet() const { return xl.FirstSheet(0); }
    std::u16string Cell(int32_t row, int32_t col) const {
        auto it = Sheet().Cells.find({row, col});
        return it == Sheet().Cells.end() ? u"(none)" : it->second;
    }
};

TEST(Export, SummaryPageAtC7) {
    Connected h(3, 7, 0);
    h.form.Button3Click();
    Lines head(h.xl.Log.begin(), h.xl.Log.begin() + 12);
    Lines want = {kSending};
    want.insert(want.end(), kAnchorCalls.begin(), kAnchorCalls.end());
    want.insert(want.end(), {
                                "Sheet.Range get(BSTR \"C7\", BSTR \"D19\")",
                                "Range(C7:D19).NumberFormatLocal put(BSTR \"@\")",
                                "Sheet.Cells get(I4 7, I4 3)",
                                "Cell(7,3).Value put(BSTR \"線\")",
                                "Sheet.Cells get(I4 8, I4 3)",
                                "Cell(8,3).Value put(BSTR \"円・円弧・楕円・楕円弧\")",
                            });
    EXPECT_EQ(head, want);
    EXPECT_EQ(h.xl.Log.back(), kCleared);
    EXPECT_EQ(h.xl.Log.size(), 1 + 5 + 2 + 2 * 26 + 1u);
    EXPECT_EQ(h.Sheet().TextRanges, std::vector<std::u16string>{u"C7:D19"});
    EXPECT_EQ(h.Cell(7, 3), u"線");
    EXPECT_EQ(h.Cell(19, 3), u"円環ソリッド");
    EXPECT_EQ(h.Cell(7, 4), u"1");
    EXPECT_EQ(h.Cell(8, 4), u"1");
    EXPECT_EQ(h.form.LabelM.Caption, u"");
}

// Every page, at several anchors: the text format first, then each write as
// a Cells get and a Value put, in the layout's order; nothing else.
TEST(Export, EveryPageIsSentInLayoutOrder) {
    struct Case {
        int32_t page, col, row;
    } cases[] = {
        {0, 1, 1}, {1, 1, 1}, {2, 2, 5}, {3, 3, 7}, {4, 1, 1}, {5, 3, 7}, {5, 689, 65000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page + 1) + " at column " + std::to_string(c.col) +
                     ", row " + std::to_string(c.row));
        Connected h(c.col, c.row, c.page);
        h.form.Button3Click();
        const auto layout =
            LayoutPage(c.page, c.col, c.row, h.form.View, h.form.JG->LayName, h.form.JG->LGrpName);
        ASSERT_TRUE(layout && layout->HasPage);
        Lines want = {kSending};
        want.insert(want.end(), kAnchorCalls.begin(), kAnchorCalls.end());
        const std::string range = Utf8(layout->FromRef) + ":" + Utf8(layout->ToRef);
        want.push_back("Sheet.Range get(BSTR \"" + Utf8(layout->FromRef) + "\", BSTR \"" +
                       Utf8(layout->ToRef) + "\")");
        want.push_back("Range(" + range + ").NumberFormatLocal put(BSTR \"@\")");
        for (const TCellWrite& w : layout->Writes) {
            const std::string rc = std::to_string(w.Row) + "," + std::to_string(w.Col);
            want.push_back("Sheet.Cells get(I4 " + std::to_string(w.Row) + ", I4 " +
                           std::to_string(w.Col) + ")");
            want.push_back("Cell(" + rc + ").Value put(BSTR \"" + Utf8(w.Text) + "\")");
        }
        want.push_back(kCleared);
        ASSERT_EQ(h.xl.Log.size(), want.size());
        EXPECT_TRUE(h.xl.Log == want);
    }
}

TEST(Export, LayerNamesReachTheSheet) {
    Connected h(1, 1, 1);
    h.form.Button3Click();
    EXPECT_EQ(h.Cell(1, 2), u"名前");
    EXPECT_EQ(h.Cell(48, 1), u"2-A");
    EXPECT_EQ(h.Cell(48, 2), u"通り芯");
    EXPECT_EQ(h.Sheet().TextRanges, std::vector<std::u16string>{u"A1:O290"});
}

TEST(Export, OtherPageIndexWritesNothing) {
    Connected h(3, 7, kPageCount);
    h.form.Button3Click();
    Lines want = {kSending};
    want.insert(want.end(), kAnchorCalls.begin(), kAnchorCalls.end());
    want.push_back(kCleared);
    EXPECT_EQ(h.xl.Log, want);
}

TEST(Export, NotConnectedDoesNothing) {
    Harness h;
    h.form.LabelM.Caption = u"前の表示";
    h.form.Button3Click();
    EXPECT_EQ(h.xl.Log, Lines{});
    EXPECT_EQ(h.form.LabelM.Caption, u"前の表示");
}

// A page that would end beyond column ZZ (702) is refused after the anchor
// is read and before any cell is formatted or written.
TEST(Export, PageBeyondColumnZZIsRefusedBeforeAnyWrite) {
    struct Case {
        int32_t page, col;
        bool fits;
    } cases[] = {
        {0, 701, true}, {0, 702, false}, {1, 688, true}, {1, 689, false},
        {3, 689, true}, {3, 690, false}, {5, 689, true}, {5, 16384, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page + 1) + " at column " + std::to_string(c.col));
        Connected h(c.col, 2, c.page);
        if (c.fits) {
            EXPECT_NO_THROW(h.form.Button3Click());
            EXPECT_EQ(h.xl.Log.back(), kCleared);
            continue;
        }
        EXPECT_THROW(h.form.Button3Click(), AutomationError);
        EXPECT_EQ(h.xl.Log.back(), "SelectionCell.Row get()");
        EXPECT_TRUE(h.Sheet().Cells.empty());
        EXPECT_EQ(h.form.LabelM.Caption, u"EXCELへデータ送信中です");
    }
}

TEST(Export, FailureStopsAtTheFailingCall) {
    struct Case {
        const char* name;
        std::u16string member;
        int32_t nth;
        size_t cellsWritten;
    } cases[] = {
        {"selection is no range", u"Cells", 1, 0},
        {"no row", u"Row", 1, 0},
        {"range refused", u"NumberFormatLocal", 1, 0},
        {"fifth value", u"Value", 5, 4},
        {"cell busy", u"Cells", 9, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connected h(3, 7, 0);
        h.xl.FailOn(c.member, c.nth, u"セルを編集中です");
        try {
            h.form.Button3Click();
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.Text(), u"セルを編集中です");
        }
        EXPECT_EQ(h.Sheet().Cells.size(), c.cellsWritten);
        EXPECT_EQ(h.form.LabelM.Caption, u"EXCELへデータ送信中です");
        EXPECT_NE(h.xl.Log.back(), kCleared);

        // The next click starts over and ends normally.
        h.form.Button3Click();
        EXPECT_EQ(h.form.LabelM.Caption, u"");
        EXPECT_EQ(h.Sheet().Cells.size(), 26u);
    }
}

// After a connection attempt that stored the application but no worksheet
// (Button3 stays disabled in the window, but the handler copes): the export
// fails at the text format, before any cell.
TEST(Export, WorksheetMissingAfterFailedConnection) {
    Harness h;
    h.Choose(1);
    h.xl.FailOn(u"WorkSheets");
    EXPECT_THROW(h.form.ButtonExeClick(), AutomationError);
    h.xl.Log.clear();
    EXPECT_THROW(h.form.Button3Click(), AutomationError);
    EXPECT_EQ(h.xl.Log.back(), "SelectionCell.Row get()");
    EXPECT_TRUE(h.xl.FirstSheet(0).Cells.empty());
}

TEST(Export, EachClickReadsTheAnchorAnew) {
    Connected h(3, 7, 0);
    h.form.Button3Click();
    h.xl.SelectionColumn = 10;
    h.xl.SelectionRow = 2;
    h.form.Button3Click();
    EXPECT_EQ(h.Sheet().TextRanges, (std::vector<std::u16string>{u"C7:D19", u"J2:K14"}));
    EXPECT_EQ(h.Cell(7, 3), u"線");
    EXPECT_EQ(h.Cell(2, 10), u"線");
}

}  // namespace
}  // namespace jw::app::test
