/*
 * Takes the main window from showing to closing. FormShow must come first: it sets ExeDir and
 * DatFile, loads the settings, fits the window to the monitors, fills JG from the temp file and
 * arms a one-shot timer. The timer's tick runs the count, which writes its results into View, and
 * the page titles are then rebuilt from JG. Closing saves the settings only when OKflag was set,
 * then frees JG and the Excel references. The free functions at the top hold the placement
 * arithmetic and touch no form state.
 */
#include "app/Unit1.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "app/TakeOffPages.hpp"
#include "util/MyFunc.hpp"
#include "util/TextFile.hpp"

namespace jw::app {

// Empty until FormShow has run; the draw button builds the temp file's path from it as well.
std::u16string ExeDir;

namespace {

// A rectangle as edges, wide enough that no saved size can overflow.
struct Edges {
    int64_t left, top, right, bottom;
    // The edge is widened to 64 bits before the size is added: Left 2147483647 plus Width 475
    // would overflow as int32_t.
    explicit Edges(const TWindowRect& r)
        : left(r.Left),
          top(r.Top),
          right(int64_t{r.Left} + r.Width),
          bottom(int64_t{r.Top} + r.Height) {}
};

// Length shared by two half-open spans, 0 when they are apart. For 0..475 and 400..1920 it is
// min(475, 1920) - max(0, 400) = 75.
int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// Distance between two spans; 0 when they touch or overlap, so a window straight above a monitor
// has only a vertical gap.
int64_t Gap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return a1 <= b0 ? b0 - a1 : b1 <= a0 ? a0 - b1 : 0;
}

// The start of a span of `size` kept inside [lo, hi); at lo when it does not fit.
int32_t Inside(int64_t pos, int64_t size, int64_t lo, int64_t hi) {
    // The size test must come before the clamp, whose bounds would otherwise cross (hi - size
    // below lo), which std::clamp does not allow. With 0..1920 and size 475, position 1800 becomes
    // 1445.
    return static_cast<int32_t>(size >= hi - lo ? lo : std::clamp(pos, lo, hi - size));
}

bool TitleBarReachable(const TWindowRect& r, const std::vector<TWindowRect>& workAreas) {
    const Edges w(r);
    // A window narrower than the grip width can never overlap by that much, so its own width is
    // the most that is asked for.
    const int64_t grip = std::min<int64_t>(kTitleGripWidth, r.Width);
    return std::any_of(workAreas.begin(), workAreas.end(), [&](const TWindowRect& area) {
        const Edges a(area);
        // Both conditions must hold on the same work area. With an area starting at 0, a window
        // top of -15 leaves 15 pixels of the title strip visible and passes; -16 leaves 14 and
        // fails.
        return Overlap(w.left, w.right, a.left, a.right) >= grip &&
               Overlap(w.top, w.top + kTitleBarHeight, a.top, a.bottom) >= kTitleGripHeight;
    });
}

}  // namespace

TWindowRect FitOnScreen(const TWindowRect& saved, const std::vector<TWindowRect>& workAreas) {
    // Past this point home is certain to be set, because the loop takes the first area whatever
    // its score.
    if (workAreas.empty()) return saved;
    const Edges w(saved);
    // The monitor the window belongs to: the largest overlap, else the
    // smallest distance (as MonitorFromRect picks the nearest).
    const TWindowRect* home = nullptr;
    double best = 0;
    for (const TWindowRect& area : workAreas) {
        const Edges a(area);
        // Computed in double because gaps can come near 2^32, and their squares would not fit in
        // int64_t.
        const double overlap = static_cast<double>(Overlap(w.left, w.right, a.left, a.right)) *
                               static_cast<double>(Overlap(w.top, w.bottom, a.top, a.bottom));
        const double dx = static_cast<double>(Gap(w.left, w.right, a.left, a.right));
        const double dy = static_cast<double>(Gap(w.top, w.bottom, a.top, a.bottom));
        // Any overlap ranks above every distance.
        const double score = overlap > 0 ? overlap : -(dx * dx + dy * dy) - 1;
        // Scores without overlap are -1 or lower, so best's starting 0 must not be compared before
        // home is set. The strict comparison keeps the earlier monitor on a tie.
        if (!home || score > best) {
            home = &area;
            best = score;
        }
    }
    const Edges a(*home);
    TWindowRect r = saved;
    // Left is changed here only when the width was. A width of 2500 at 100 on 0..1920 becomes 1920
    // at 0. On an area narrower than kMinWidth the window keeps that minimum, starts at the left
    // edge and sticks out on the right.
    if (r.Width > a.right - a.left) {
        r.Width = static_cast<int32_t>(std::max<int64_t>(kMinWidth, a.right - a.left));
        r.Left = Inside(r.Left, r.Width, a.left, a.right);
    }
    if (r.Height > a.bottom - a.top) {
        r.Height = static_cast<int32_t>(std::max<int64_t>(kMinHeight, a.bottom - a.top));
        r.Top = Inside(r.Top, r.Height, a.top, a.bottom);
    }
    // Checked with the shrunk size and against all work areas, so a title bar that can be grabbed
    // on a monitor other than home leaves the window where it is.
    if (!TitleBarReachable(r, workAreas)) {
        r.Left = Inside(r.Left, r.Width, a.left, a.right);
        r.Top = Inside(r.Top, r.Height, a.top, a.bottom);
    }
    return r;
}

std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view ext) {
    // A dot inside a folder name is not an extension: for C:\a.b\prog the last dot lies before the
    // file name, so ".dat" is appended to the whole path.
    const size_t nameStart = FolderOf(path).size();
    const size_t dot = path.rfind(u'.');
    const size_t stem = dot != std::u16string_view::npos && dot >= nameStart ? dot : path.size();
    return std::u16string(path.substr(0, stem)) + std::u16string(ext);
}

const std::array<std::u16string_view, 31>& TForm1::Memo1Lines() {
    static const std::array<std::u16string_view, 31> lines = {
        u"レイヤ別の要素数表示、",
        u"レイヤＧ別の要素数表示、",
        u"線色別の要素数表示、",
        u"線種別の要素数表示、",
        u"線幅別の要素数表示、",
        u"を行う事が出来ます",
        u"※要素の種類によっては",
        u"　線色・線種を持たない",
        u"　ものもあります",
        u"※線幅別の要素数表示は、",
        u"　行数がかなり多いため、",
        u"　Excelへ送信する際には",
        u"　データ数がある行のみ",
        u"　データ送信します。",
        u"　",
        u"※Excel で罫線等は作図",
        u"　しません。文字のみです。",
        u"※Excelでの書式設定は",
        u"　表示形式の分類を",
        u"　「文字列」としています。",
        u"　",
        u"",
        u"◆ブロック図形内のものは",
        u"　処理出来ませんので",
        u"　御注意下さい。",
        u"　ブロック編集内で行う",
        u"　場合には、本ソフトを",
        u"　Jw_cadのインストール・",
        u"　フォルダに配置して",
        u"　実行を行う必要がある",
        u"　場合があります。",
    };
    return lines;
}

// The Panel, Label and SG members are references into PageTitle and View. Members are initialised
// in declaration order, so PageTitle and View must stay declared ahead of them in the class.
TForm1::TForm1(IFormPlatform& platform)
    : Panel3(PageTitle[1]),
      Panel4(PageTitle[2]),
      Panel5(PageTitle[3]),
      Panel6(PageTitle[4]),
      Panel7(PageTitle[5]),
      Label1(View.Label[0]),
      Label2(View.Label[1]),
      Label3(View.Label[2]),
      Label4(View.Label[3]),
      Label5(View.Label[4]),
      Label6(View.Label[5]),
      Label7(View.Label[6]),
      Label8(View.Label[7]),
      Label9(View.Label[8]),
      Label10(View.Label[9]),
      Label11(View.Label[10]),
      Label12(View.Label[11]),
      Label13(View.Label[12]),
      SG1(View.SG[0]),
      SG2(View.SG[1]),
      SG3(View.SG[2]),
      SG4(View.SG[3]),
      SG5(View.SG[4]),
      platform_(platform) {
    Button1.Caption = u"ＯＫ (&Y)";
    Button2.Caption = u"キャンセル (&N)";
    Button2.Visible = false;
    ButtonDraw.Caption = u"図面に作図 (&D)";
    ButtonDraw.Visible = false;
    Button4.Caption = u"ファイルに保存 (&S)";
    GroupBox1.Caption = u"いずれかを選択し実行して下さい";
    RadioButton1.Caption = u"新規でEXCEL起動";
    RadioButton1.Checked = true;
    RadioButton2.Caption = u"ファイル選択をしてEXCEL起動";
    RadioButton3.Caption = u"既に起動しているEXCELと接続";
    LabelFName.Caption = kFileNameCaption;
    ButtonExe.Caption = u"実行";
    Button3.Caption = u"現在PageをEXCELへ";
    Button3.Enabled = false;
    CheckBox1.Caption = u"一括転送（高速）";
    Label14.Caption = u"EXCELが起動したら／EXCELと接続したら、";
    Label15.Caption = u"EXCELで表を挿入する位置(左上)を選択し［EXCELへ］をクリックして下さい。";
    for (int32_t i = 0; i < kPageCount; ++i) {
        // The tenth's mnemonic is its last digit: Page(1&0), Alt+0.
        const std::u16string n = IntToText(i + 1);
        PageControl1.PageCaptions.push_back(u"Page(" + n.substr(0, n.size() - 1) + u"&" +
                                            n.substr(n.size() - 1) + u")");
        PageTitle[static_cast<size_t>(i)].Caption =
            std::u16string(kPages[static_cast<size_t>(i)].Title);
    }
    OpenDialog1.Filter = u"エクセルブック (*.xls;*.xlsx)|*.xls;*.xlsx";

    SetDesignState(View);
    // These callbacks hold this form's address; the form cannot be copied, so they cannot end up
    // in another form's View.
    View.ShowStatus = [this](std::u16string_view text) { ShowStatus(text); };
    View.ShowFirstPage = [this] {
        PageControl1.ActivePageIndex = 0;
        platform_.ShowActivePage();
    };
}

TForm1::~TForm1() = default;

void TForm1::ShowStatus(std::u16string_view text) {
    LabelM.Caption = text;
    platform_.RepaintLabel(LabelM);
}

void TForm1::SelectRadio(TRadioButton& button) {
    for (TRadioButton* b : {&RadioButton1, &RadioButton2, &RadioButton3}) b->Checked = b == &button;
}

void TForm1::FormShow() {
    const std::u16string exe = platform_.ExecutablePath();
    ExeDir = FolderOf(exe);
    DatFile = ChangeFileExt(exe, u".dat");
    // Needs DatFile, set just above, and fills the Fm fields that the placement below reads.
    OpenDatFile();
    // A saved place may lie on a monitor that is gone, or be larger than the
    // screen: the window is placed where the user can reach it.
    const TWindowRect place = FitOnScreen({Fmx, Fmy, Fmw, Fmh}, platform_.MonitorWorkAreas());
    Fmx = place.Left;
    Fmy = place.Top;
    Fmw = place.Width;
    Fmh = place.Height;
    platform_.PlaceWindow(place);
    LabelM.Caption.clear();
    platform_.RepaintLabel(LabelM);
    // Closing by any way other than OK then leaves the settings file alone.
    OKflag = false;
    JG = std::make_unique<TJGdata>();
    tempFileNoMemory_ = false;
    try {
        tempFileRead_ = JG->OpenTempFile(ExeDir + std::u16string(kTempFileName));
    } catch (const std::bad_alloc&) {
        // Too large for this machine: the window opens on an empty store and
        // says why.
        tempFileRead_ = false;
        tempFileNoMemory_ = true;
    }
    // A file that failed part-way counts as no file at all.
    if (!tempFileRead_) {
        // Freed first, so that a partly filled large store and the new one are not held in memory
        // together.
        JG.reset();
        JG = std::make_unique<TJGdata>();
    }
    JG->S_Init();
    // Index 1 is indicated point 1, so the list needs at least two entries before its flag may be
    // read.
    ButtonDraw.Visible = JG->IPoints.size() > 1 && JG->IPoints[1].flg;
    Timer1.Interval = kCountDelayMs;
    Timer1.Enabled = true;
    platform_.TimerChanged(Timer1);
}

void TForm1::Timer1Timer() {
    // Disabled before counting, which makes the timer one-shot. ButtonDrawClick also reads Enabled
    // to tell whether the count is still to come.
    Timer1.Enabled = false;
    platform_.TimerChanged(Timer1);
    CountElements();
}

void TForm1::CountElements() {
    if (!JG) return;
    // The qualified name is needed: inside the class, plain CountElements would find this member
    // instead of the namespace function.
    jw::app::CountElements(*JG, View);
    for (int32_t i = 0; i < kPageCount; ++i)
        PageTitle[static_cast<size_t>(i)].Caption = PageTitleFor(i, *JG);
    // Written last, so that it replaces any status text the count put into LabelM through
    // View.ShowStatus.
    if (!tempFileRead_) ShowStatus(tempFileNoMemory_ ? kTempFileNoMemory : kTempFileUnreadable);
}

void TForm1::Button1Click() {
    // Set before the close starts, because FormClose runs as part of it and reads the flag.
    OKflag = true;
    platform_.CloseWindow();
}

void TForm1::Button2Click() {
    OKflag = false;
    platform_.CloseWindow();
}

void TForm1::FormClose() {
    // Stops a count that is still pending, since JG is released below.
    Timer1.Enabled = false;
    platform_.TimerChanged(Timer1);
    if (OKflag) {
        // The place is read back from the window, so what is saved is where the user left it, not
        // where FormShow put it.
        const TWindowRect r = platform_.WindowRect();
        Fmx = r.Left;
        Fmy = r.Top;
        Fmw = r.Width;
        Fmh = r.Height;
        // The user asked for the settings to be kept: say so when they were not.
        if (!SaveDatFile()) platform_.ErrorBox(std::u16string(kSettingsNotSaved) + DatFile);
    }
    JG.reset();
    if (!FExcelObj.Empty()) {
        FWorkBook.Clear();
        FWorkSheet.Clear();
        FExcelObj.Clear();
    }
}

void TForm1::OpenDatFile() {
    // Defaults go in first, so a missing, unreadable or short file leaves a usable value for
    // whatever it does not give.
    Fmx = kDefaultLeft;
    Fmy = kDefaultTop;
    Fmw = kDefaultWidth;
    Fmh = kDefaultHeight;
    SelectRadio(RadioButton1);
    LabelFName.Caption = kFileNameCaption;
    CheckBox1.Checked = false;
    SaveDir.clear();
    laterDatLines_.clear();

    if (!FileThere(DatFile)) return;
    std::u16string text;
    if (!ReadTextFile(DatFile, text)) return;
    const std::vector<std::u16string> lines = SplitLines(text);

    int32_t* const geometry[] = {&Fmx, &Fmy, &Fmw, &Fmh};
    TRadioButton* const radios[] = {&RadioButton1, &RadioButton2, &RadioButton3};
    // The line's position decides its meaning: 0..3 geometry, 4..6 radio buttons, 7 file label, 8
    // check box, 9 save folder. SaveDatFile must write the same order.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i < 4) {
            *geometry[i] = TextToInt(lines[i]);
        } else if (i < 7) {
            TRadioButton& b = *radios[i - 4];
            // A true line clears the other two buttons, so with several true lines the last wins:
            // true, true, false ends with RadioButton2 checked. Three false lines leave none
            // checked.
            if (TextToBool(lines[i]))
                SelectRadio(b);
            else
                b.Checked = false;
        } else if (i == 7) {
            LabelFName.Caption = lines[i];
        } else if (i == 8) {
            CheckBox1.Checked = TextToBool(lines[i]);
        } else if (i == 9) {
            SaveDir = lines[i];
        } else {
            // Not read here, but not lost at the next save either.
            laterDatLines_.push_back(lines[i]);
        }
    }
    // Only the lower limits are applied here; sizes too large and places off screen are left to
    // FitOnScreen.
    if (Fmw < kMinWidth) Fmw = kMinWidth;
    if (Fmh < kMinHeight) Fmh = kMinHeight;
}

bool TForm1::SaveDatFile() {
    std::vector<std::u16string> lines;
    for (int32_t v : {Fmx, Fmy, Fmw, Fmh}) lines.push_back(IntToText(v));
    for (const TRadioButton* b : {&RadioButton1, &RadioButton2, &RadioButton3})
        lines.push_back(BoolToText(b->Checked));
    lines.push_back(LabelFName.Caption);
    lines.push_back(BoolToText(CheckBox1.Checked));
    // Written even when empty: without this line the first of laterDatLines_ would be read as the
    // folder next time.
    lines.push_back(SaveDir);
    lines.insert(lines.end(), laterDatLines_.begin(), laterDatLines_.end());
    return SaveTextLines(DatFile, lines, TextEncoding::Utf8);
}

}  // namespace jw::app
