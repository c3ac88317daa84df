/*
 * Plays Excel's object model in memory and writes each call as a line of text to one shared log,
 * so tests can compare whole call sequences. The platform fakes hand out an application object,
 * and each further object is made by Invoke on the one before it, carrying just the workbook index
 * and position it needs. Invoke logs first, then lets Check raise a planned failure, and only then
 * acts, so a call failed that way is in the log but changes nothing. Dialogs, window calls and
 * repaints go to the same log, which gives one order for all of them. The objects refer back to
 * FakeExcel and must not outlive it.
 */
#include "tests/excel_fake.hpp"

#include <cstdint>
#include <cstdio>

#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw::app::test {

std::string Utf8(std::u16string_view text) {
    return platform::Utf8Encode(text);
}

namespace {

// Compares whole values, so a combination of flags matches no name and is logged as its number.
std::string FlagsName(uint16_t flags) {
    if (flags == kInvokeGet) return "get";
    if (flags == kInvokeMethod) return "method";
    if (flags == kInvokePut) return "put";
    return "flags=" + std::to_string(flags);
}

// Gives the kind and then the value: the integer 7 becomes I4 7 and the text @ becomes BSTR "@".
// Quotes inside a text are not escaped. Tests compare these strings literally, so a change here
// changes their expected logs.
std::string ValueText(const AutoValue& v) {
    const std::string kind = Utf8(KindName(v.GetKind()));
    switch (v.GetKind()) {
        case AutoValue::Kind::Empty:
            return kind;
        case AutoValue::Kind::Int:
            return kind + " " + std::to_string(v.AsIntRaw());
        case AutoValue::Kind::Double:
            // std::to_string writes six decimals: 1.5 is logged as 1.500000.
            return kind + " " + std::to_string(v.AsDouble());
        case AutoValue::Kind::Text:
            return kind + " \"" + Utf8(v.AsTextRaw()) + "\"";
        case AutoValue::Kind::Bool:
            return kind + (v.AsBool() ? " -1" : " 0");
        case AutoValue::Kind::Object:
            return kind;
        case AutoValue::Kind::Table:
            return kind + " " + std::to_string(v.AsTable().Rows) + "x" +
                   std::to_string(v.AsTable().Cols);
    }
    return kind;
}

// Row and column (1-based) of an A1-style reference; 0, 0 when it is none.
std::pair<int32_t, int32_t> CellOf(std::u16string_view ref) {
    size_t i = 0;
    int64_t col = 0, row = 0;
    // Letters count in base 26 with A as 1: D is 4, AA is 1 * 26 + 1 = 27. The bound on col ends
    // the loop before a long run of letters could overflow; the check below then refuses the
    // reference.
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && col <= 16384)
        col = col * 26 + (ref[i++] - u'A' + 1);
    const size_t digits = i;
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9' && row <= INT32_MAX)
        row = row * 10 + (ref[i++] - u'0');
    // Needs at least one letter, at least one digit and nothing after them, so "D19" gives {19, 4}
    // while "D", "19", "d19" and "$D$19" give {0, 0}.
    if (digits == 0 || i == digits || i != ref.size() || col > 16384 || row > INT32_MAX)
        return {0, 0};
    return {static_cast<int32_t>(row), static_cast<int32_t>(col)};
}

AutomationError UnknownName(std::u16string_view member) {
    return AutomationError(u"不明な名前です: " + std::u16string(member));
}

// One object of the fake model. Sheets and cells are addressed by the index
// of their workbook; every sheet call goes to that workbook's first sheet.
class FakeObject : public IAutoObject, public std::enable_shared_from_this<FakeObject> {
  public:
    enum class Kind { App, Workbooks, Book, Sheet, Selection, Cell, Range };

    FakeObject(FakeExcel& excel, Kind kind, std::string name)
        : excel_(excel), kind_(kind), name_(std::move(name)) {}

    // Set after Make by the branch that creates the object, and only as far as its kind uses them.
    // The cell of a selection gets Row and Column but keeps Book at 0.
    size_t Book = 0;
    int32_t Row = 0, Column = 0;
    std::u16string RangeRef;
    std::pair<int32_t, int32_t> RangeFrom, RangeTo;  // (row, column) of its corners

    // A branch that does not know the member, its flags or its argument count breaks out of the
    // switch and ends in the unknown-name error at the bottom.
    AutoValue Invoke(std::u16string_view member, uint16_t flags,
                     const std::vector<AutoValue>& args) override {
        std::string line = name_ + "." + Utf8(member) + " " + FlagsName(flags) + "(";
        for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + ValueText(args[i]);
        excel_.Log.push_back(line + ")");
        excel_.Check(member);

        // Members that do not test this answer to any flags. Visible can only be put; reading it
        // is an unknown name.
        const bool put = flags == kInvokePut;
        switch (kind_) {
            case Kind::App:
                if (member == u"Workbooks") return Make(Kind::Workbooks, "Workbooks");
                if (member == u"ActiveWorkbook") {
                    // An empty value, not an error, tells the caller that no workbook is open.
                    if (!excel_.ActiveBook) return {};
                    return MakeBook(*excel_.ActiveBook);
                }
                if (member == u"Visible" && put) {
                    excel_.Visible = args.at(0).AsBool();
                    return {};
                }
                if (member == u"Caption") return excel_.Caption;
                if (member == u"Selection") return Make(Kind::Selection, "Selection");
                break;
            case Kind::Workbooks:
                if (member == u"Add") {
                    // Closed workbooks stay in Books and still count, so a name made here is not
                    // given twice.
                    const size_t n = excel_.Books.size() + 1;
                    return MakeBook(excel_.AddBook(u"Book" + IntToText(static_cast<int32_t>(n))));
                }
                if (member == u"Open") return MakeBook(excel_.AddBook(args.at(0).AsTextRaw()));
                break;
            case Kind::Book:
                if (member == u"WorkSheets") {
                    // Each workbook has one sheet, so any index but 1 is refused.
                    if (args.size() != 1 || args[0].ToInt() != 1) break;
                    auto sheet = Make(Kind::Sheet, "Sheet");
                    // The cast holds because Make puts nothing but a FakeObject into the value.
                    static_cast<FakeObject*>(sheet.AsObject().Object())->Book = Book;
                    return sheet;
                }
                if (member == u"Close") {
                    // Only marks the workbook. Erasing it would shift the indexes that live
                    // objects hold.
                    excel_.Books.at(Book).Closed = true;
                    return {};
                }
                break;
            case Kind::Sheet:
                if (member == u"Activate") {
                    excel_.ActiveSheet = excel_.Books.at(Book).Sheets.at(0).Name;
                    return {};
                }
                if (member == u"Cells" && args.size() == 2) {
                    const int32_t r = args[0].ToInt(), c = args[1].ToInt();
                    auto cell = Make(Kind::Cell,
                                     "Cell(" + std::to_string(r) + "," + std::to_string(c) + ")");
                    auto* o = static_cast<FakeObject*>(cell.AsObject().Object());
                    o->Book = Book;
                    o->Row = r;
                    o->Column = c;
                    return cell;
                }
                if (member == u"Range" && args.size() == 2) {
                    const std::u16string ref = args[0].AsTextRaw() + u":" + args[1].AsTextRaw();
                    auto range = Make(Kind::Range, "Range(" + Utf8(ref) + ")");
                    auto* o = static_cast<FakeObject*>(range.AsObject().Object());
                    o->Book = Book;
                    o->RangeRef = ref;
                    o->RangeFrom = CellOf(args[0].AsTextRaw());
                    o->RangeTo = CellOf(args[1].AsTextRaw());
                    return range;
                }
                break;
            case Kind::Selection:
                if (member == u"Cells" && args.size() == 1 && args[0].ToInt() == 1) {
                    auto cell = Make(Kind::Cell, "SelectionCell");
                    auto* o = static_cast<FakeObject*>(cell.AsObject().Object());
                    // Copied when the cell is made: a later change of the selection shows only in
                    // a cell fetched after it.
                    o->Row = excel_.SelectionRow;
                    o->Column = excel_.SelectionColumn;
                    return cell;
                }
                break;
            case Kind::Cell:
                if (member == u"Column" && !put) return Column;
                if (member == u"Row" && !put) return Row;
                if (member == u"Value" && put) {
                    // ToText stores numbers as text too, and a second put to the same cell
                    // replaces the first.
                    excel_.Books.at(Book).Sheets.at(0).Cells[{Row, Column}] = args.at(0).ToText();
                    return {};
                }
                break;
            case Kind::Range:
                // Only the text format is known; any other one ends as an unknown name.
                if (member == u"NumberFormatLocal" && put && args.at(0).ToText() == u"@") {
                    excel_.Books.at(Book).Sheets.at(0).TextRanges.push_back(RangeRef);
                    return {};
                }
                if (member == u"Value" && put) {
                    PutTable(args.at(0));
                    return {};
                }
                break;
        }
        throw UnknownName(member);
    }

  private:
    // A table into a range of its own size, its first row at the range's top
    // edge; any other value is refused.
    void PutTable(const AutoValue& v) {
        // All checks come before the first write, so a refused table leaves the sheet as it was.
        if (v.GetKind() != AutoValue::Kind::Table)
            throw AutomationError(u"範囲の値は配列で渡して下さい");
        const TTextTable& t = v.AsTable();
        const auto [r1, c1] = RangeFrom;
        const auto [r2, c2] = RangeTo;
        // A corner that CellOf could not read is 0, 0 and fails the first tests. B2:D3 spans 3 - 2
        // + 1 = 2 rows and 4 - 2 + 1 = 3 columns. The 64-bit arithmetic keeps the sizes from
        // overflowing, and the last test makes sure that At finds a text for each cell.
        if (r1 < 1 || c1 < 1 || r2 < r1 || c2 < c1 || int64_t{r2} - r1 + 1 != t.Rows ||
            int64_t{c2} - c1 + 1 != t.Cols ||
            t.Texts.size() != static_cast<size_t>(t.Rows) * static_cast<size_t>(t.Cols)) {
            throw AutomationError(u"配列の大きさが範囲と違います");
        }
        auto& cells = excel_.Books.at(Book).Sheets.at(0).Cells;
        for (int32_t r = 0; r < t.Rows; ++r) {
            for (int32_t c = 0; c < t.Cols; ++c) cells[{r1 + r, c1 + c}] = t.At(r, c);
        }
    }

    AutoValue Make(Kind kind, std::string name) {
        return OleRef(std::make_shared<FakeObject>(excel_, kind, std::move(name)));
    }
    // The workbook's name becomes the object's name in the log, so calls on different workbooks
    // can be told apart there.
    AutoValue MakeBook(size_t index) {
        auto book = Make(Kind::Book, Utf8(excel_.Books.at(index).Name));
        static_cast<FakeObject*>(book.AsObject().Object())->Book = index;
        return book;
    }

    FakeExcel& excel_;
    Kind kind_;
    std::string name_;
};

}  // namespace

// Clears the counts, so nth starts from this call and what happened during the connection does not
// matter. A new plan replaces the one before.
void FakeExcel::FailOn(std::u16string member, int32_t nth, std::u16string text) {
    failMember_ = std::move(member);
    failNth_ = nth;
    failText_ = std::move(text);
    memberCalls_.clear();
}

void FakeExcel::Check(std::u16string_view member) {
    if (failMember_.empty() || member != failMember_) return;
    // Equality makes the failure happen once; the next call of the member goes through. Calls
    // count by name whatever the object: with Cells and 9, two calls read the anchor and six fetch
    // written cells, so the seventh sheet cell fails.
    if (++memberCalls_[failMember_] == failNth_) throw AutomationError(failText_);
}

size_t FakeExcel::AddBook(std::u16string name) {
    FakeBook book;
    book.Name = std::move(name);
    book.Sheets.push_back({u"Sheet1", {}, {}});
    Books.push_back(std::move(book));
    // A new or opened workbook becomes the active one, as ActiveWorkbook then reports.
    ActiveBook = Books.size() - 1;
    return Books.size() - 1;
}

OleRef FakeExcel::NewApplication() {
    // Each application object works on the same state, so a second one sees the workbooks of the
    // first.
    return OleRef(std::make_shared<FakeObject>(*this, FakeObject::Kind::App, "App"));
}

std::vector<std::string> FakeExcel::LogFrom(size_t from) const {
    // A start beyond the end is cut to the log's size and gives an empty list.
    return {Log.begin() + static_cast<std::ptrdiff_t>(std::min(from, Log.size())), Log.end()};
}

OleRef FakeExcelPlatform::CreateInstance(std::u16string_view progId) {
    // Logged before the possible failure, so a refused start shows up as well.
    excel_.Log.push_back("CreateInstance(" + Utf8(progId) + ")");
    if (CreateFails) throw AutomationError(*CreateFails);
    return excel_.NewApplication();
}

OleRef FakeExcelPlatform::GetActiveInstance(std::u16string_view progId) {
    excel_.Log.push_back("GetActiveInstance(" + Utf8(progId) + ")");
    if (!Running) throw AutomationError(u"操作を利用できません");
    return excel_.NewApplication();
}

WindowHandle FakeExcelPlatform::FindWindowByClass(std::u16string_view className) {
    excel_.Log.push_back("FindWindowByClass(" + Utf8(className) + ")");
    return className == u"XLMAIN" ? ExcelWindow : 0;
}

WindowHandle FakeExcelPlatform::FindWindowByTitle(std::u16string_view title) {
    excel_.Log.push_back("FindWindowByTitle(\"" + Utf8(title) + "\")");
    // The title has to equal the caption exactly; 0 stands for no window found.
    return title == excel_.Caption ? ExcelWindow : 0;
}

void FakeExcelPlatform::SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t cx,
                                     int32_t cy, uint32_t flags) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "SetWindowPos(#%llu, %d, %d, %d, %d, 0x%x)",
                  static_cast<unsigned long long>(window), x, y, cx, cy, flags);
    excel_.Log.push_back(buf);
}

WorkArea FakeExcelPlatform::PrimaryWorkArea() {
    excel_.Log.push_back("PrimaryWorkArea()");
    return Area;
}

bool FakeExcelPlatform::ExecuteOpenDialog(TOpenDialog& dialog) {
    excel_.Log.push_back("OpenDialog(\"" + Utf8(dialog.InitialDir) + "\", \"" +
                         Utf8(dialog.FileName) + "\")");
    // Copied before the answer is filled in, so a test sees the dialog as it was offered. Without
    // an answer the dialog counts as cancelled and FileName stays unchanged.
    ShownDialog = dialog;
    if (!DialogAnswer) return false;
    dialog.FileName = *DialogAnswer;
    return true;
}

void FakeExcelPlatform::InformationBox(std::u16string_view text, std::u16string_view caption) {
    excel_.Log.push_back("InformationBox(\"" + Utf8(text) + "\", \"" + Utf8(caption) + "\")");
}

void FakeFormPlatform::RepaintLabel(const TLabel& label) {
    // Logs the caption as it is at this moment, which places the status text between the
    // automation calls around it.
    excel_.Log.push_back("Repaint(\"" + Utf8(label.Caption) + "\")");
}

void FakeFormPlatform::ErrorBox(std::u16string_view text) {
    excel_.Log.push_back("ErrorBox(\"" + Utf8(text) + "\")");
}

}  // namespace jw::app::test
