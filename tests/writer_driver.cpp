// Runs a sequence of output operations on a store and prints what they left
// in the output buffer, for the differential test of the writer
// (oracle/writer_diff_test.py).
//
//   writer_driver OPSFILE
//
// OPSFILE holds one operation per line, fields separated by tabs: the
// operation's name, then its arguments. Integers are decimal; reals are in
// any form strtod reads (the test writes hexadecimal floats, inf and nan);
// texts are "h:" followed by their UTF-16 code units as four hexadecimal
// digits each, or "t:N" / "f:N" for the text / font of the store's text N.
// Besides the commands of the writer (by their own names):
//   open PATH        reads the temp file PATH (OpenTempFile)
//   set FIELD VALUE  sets one of the writer's inputs (CurCol, WidF, ...)
//   save PATH        SaveTempFile(PATH); prints "save 1" or "save 0"
//   dump             prints "lines N LENGTH", then each buffered line as
//                    hexadecimal code units ("-" for the empty line)
//   digest           prints the store's digest (tests/order_digest.hpp)
//   set Mojisyu K MW MH MD MC   sets text kind K (1 .. 10)
// The appenders by their own names; NAME@ is the overload with given
// attributes, whose seven integers (IPNo LGrp Lay Col Ltp Wid Attr) come
// first.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hostdata/JwwGaibu.hpp"
#include "tests/order_digest.hpp"
#include "util/Platform.hpp"

namespace {

using jw::TJGdata;

// A reading position in one line's fields, starting at 1 because field 0 is the operation's name.
// Each read moves on by one field, so the order of the calls must match the order on the line. The
// struct holds references and must not outlive the field list or the store.
struct Args {
    const std::vector<std::string>& f;
    const TJGdata& d;
    size_t next = 1;

    // The range check makes a short line fail with the operation's name instead of reading past
    // the fields. The other readers all go through here, so they share this check and the
    // position.
    const std::string& Raw() {
        if (next >= f.size()) throw std::runtime_error("missing argument to " + f[0]);
        return f[next++];
    }
    // The number is read with 64 bits and narrowed to 32. Text that is not a number reads as 0
    // without an error.
    int32_t I() { return static_cast<int32_t>(std::strtoll(Raw().c_str(), nullptr, 10)); }
    double D() { return std::strtod(Raw().c_str(), nullptr); }
    bool B() { return I() != 0; }
    // Returns the text as a copy, so a text taken from the store no longer depends on the store's
    // list when it is handed to an operation.
    std::u16string S() {
        const std::string& a = Raw();
        if (a.rfind("h:", 0) == 0) {
            std::u16string s;
            // Takes whole groups of four digits after the prefix: h:00410042 gives the two units
            // of AB, and h: alone gives the empty text.
            for (size_t k = 2; k + 4 <= a.size(); k += 4)
                s.push_back(static_cast<char16_t>(std::stoul(a.substr(k, 4), nullptr, 16)));
            return s;
        }
        // The number after the two-character prefix is checked against the store's count of texts,
        // not the length of its list. A field without a number makes the standard library throw,
        // which main reports like any other error.
        const auto i = static_cast<size_t>(std::stoul(a.substr(2)));
        if (i >= static_cast<size_t>(d.EntTextN)) throw std::runtime_error("no text " + a);
        return a[0] == 't' ? d.EntText[i].st : d.EntText[i].fo;
    }
};

void Dump(const TJGdata& d) {
    // The count and the list's own length are separate values and both are printed, so a
    // difference in either one shows in the test. Only the entries below the count are listed.
    std::printf("lines %d %zu\n", d.t_MemN, d.t_Mem.size());
    for (int32_t i = 0; i < d.t_MemN; ++i) {
        const std::u16string_view s = d.t_Mem[static_cast<size_t>(i)];
        // The dash keeps an empty buffered line visible. Units are printed at a fixed four digits,
        // so they need no separator: the text AB becomes 00410042.
        if (s.empty()) std::fputs("-", stdout);
        for (char16_t c : s) std::printf("%04X", static_cast<unsigned>(c));
        std::fputc('\n', stdout);
    }
}

// Assigns the store's fields directly and calls none of its operations, so a new value by itself
// adds nothing to the buffer. An unknown field name stops the run, which keeps a misspelt one from
// passing unnoticed.
void Set(TJGdata& d, Args& a) {
    const std::string field = a.Raw();
    if (field == "CurCol")
        d.CurCol = a.I();
    else if (field == "CurLtp")
        d.CurLtp = a.I();
    else if (field == "CurWid")
        d.CurWid = a.I();
    else if (field == "CurMjs")
        d.CurMjs = a.I();
    else if (field == "CurMjsW")
        d.CurMjsW = a.D();
    else if (field == "CurMjsH")
        d.CurMjsH = a.D();
    else if (field == "CurMjsD")
        d.CurMjsD = a.D();
    else if (field == "CurMjsC")
        d.CurMjsC = a.I();
    else if (field == "CurFont")
        d.CurFont = a.S();
    else if (field == "WidF")
        d.WidF = a.B();
    else if (field == "MojiCode")
        d.MojiCode = a.B();
    else if (field == "Mojisyu") {
        const int32_t k = a.I();
        // Checked before the number is used as an index. The kind indexes the list as it stands,
        // so element 0 cannot be set from here.
        if (k < 1 || k > 10) throw std::runtime_error("no text kind " + std::to_string(k));
        jw::TJwwMojisyu& m = d.Mojisyu[static_cast<size_t>(k)];
        // The comma operator evaluates from left to right, so the four values are taken in the
        // order they have on the line.
        m.mw = a.D(), m.mh = a.D(), m.md = a.D(), m.mc = a.I();
    } else if (field == "Area")
        d.AreaX1 = a.D(), d.AreaY1 = a.D(), d.AreaX2 = a.D(), d.AreaY2 = a.D();
    else
        throw std::runtime_error("unknown field " + field);
}

// The setters and appenders. Returns false for any other name.
bool RunAppender(TJGdata& d, Args& a, const std::string& op) {
    // The test for an empty name is needed before back(): a line that starts with a tab has an
    // empty first field and gets this far.
    const bool given = !op.empty() && op.back() == '@';
    const std::string name = given ? op.substr(0, op.size() - 1) : op;
    if (name == "A_LGrp")
        d.A_LGrp(a.I());
    else if (name == "A_Lay")
        d.A_Lay(a.I());
    else if (name == "A_Col" || name == "A_Ltp" || name == "A_PCol") {
        // These three take the same two integers, so they are read once, before the names are told
        // apart.
        const int32_t v = a.I(), mode = a.I();
        if (name == "A_Col")
            d.A_Col(v, mode);
        else if (name == "A_Ltp")
            d.A_Ltp(v, mode);
        else
            d.A_PCol(v, mode);
    } else if (name == "A_Wid")
        d.A_Wid(a.I());
    else if (name == "A_Mjs") {
        // Values are read into locals first because C++ does not fix the order in which a call's
        // arguments are evaluated. Two reads inside one call could swap their fields; a single
        // read left in the call, as the last one here, cannot.
        const int32_t k = a.I();
        const double mw = a.D(), mh = a.D(), md = a.D();
        const int32_t col = a.I();
        d.A_Mjs(k, mw, mh, md, col, a.I());
    } else if (name == "A_Mbs")
        d.A_Mbs(a.I());
    else if (name == "A_Font")
        d.A_Font(a.S());
    else if (name == "A_SCol")
        d.A_SCol(a.I());
    else if (name == "A_SColRGB") {
        const int32_t r = a.I(), g = a.I();
        d.A_SColRGB(r, g, a.I());
    } else if (name == "A_Attr")
        d.A_Attr(a.I());
    else {
        // Attributes come before the geometry on the line, so they are read before the name is
        // looked at further. An unknown name ending in @ with too few fields is therefore reported
        // as a missing argument, not as an unknown operation.
        jw::TJwwEntAttr at;
        if (given) {
            at.IPNo = a.I(), at.LGrp = a.I(), at.Lay = a.I(), at.Col = a.I();
            at.Ltp = a.I(), at.Wid = a.I(), at.Attr = a.I();
        }
        // Reals first, then the trailing integer or text where there is one.
        const auto reals = [&](size_t n) {
            // The vector is filled from front to back, so v[0] is the first real on the line.
            // Callers must ask for exactly as many as the operation takes, or the integer or text
            // after them is read from the wrong field.
            std::vector<double> v(n);
            for (double& x : v) x = a.D();
            return v;
        };
        if (name == "A_Line" || name == "A_Solid2") {
            const auto v = reals(4);
            // The conditional only selects the overload: with @ the attributes just read are
            // passed, without it they are left out and the store's other overload runs. The
            // branches below follow the same pattern.
            if (name == "A_Line")
                given ? d.A_Line(at, v[0], v[1], v[2], v[3]) : d.A_Line(v[0], v[1], v[2], v[3]);
            else
                given ? d.A_Solid2(at, v[0], v[1], v[2], v[3]) : d.A_Solid2(v[0], v[1], v[2], v[3]);
        } else if (name == "A_Ten") {
            const auto v = reals(2);
            given ? d.A_Ten(at, v[0], v[1]) : d.A_Ten(v[0], v[1]);
        } else if (name == "A_Mark") {
            const auto v = reals(4);
            // The integer follows the reals on the line, so it must be read after them.
            const int32_t cod = a.I();
            given ? d.A_Mark(at, v[0], v[1], v[2], v[3], cod)
                  : d.A_Mark(v[0], v[1], v[2], v[3], cod);
        } else if (name == "A_Circle") {
            const auto v = reals(3);
            given ? d.A_Circle(at, v[0], v[1], v[2]) : d.A_Circle(v[0], v[1], v[2]);
        } else if (name == "A_Arc") {
            const auto v = reals(7);
            given ? d.A_Arc(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6])
                  : d.A_Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        } else if (name == "A_Text") {
            // Here the integer comes first, then four reals, then the text. The three statements
            // keep that order and must not be rearranged.
            const int32_t no = a.I();
            const auto v = reals(4);
            const std::u16string m = a.S();
            given ? d.A_Text(at, no, v[0], v[1], v[2], v[3], m)
                  : d.A_Text(no, v[0], v[1], v[2], v[3], m);
        } else if (name == "A_Dim") {
            const auto v = reals(8);
            const std::u16string m = a.S();
            given ? d.A_Dim(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], m)
                  : d.A_Dim(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], m);
        } else if (name == "A_Solid3") {
            const auto v = reals(6);
            given ? d.A_Solid3(at, v[0], v[1], v[2], v[3], v[4], v[5])
                  : d.A_Solid3(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (name == "A_Solid4") {
            const auto v = reals(8);
            given ? d.A_Solid4(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])
                  : d.A_Solid4(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        } else if (name == "A_SolidC" || name == "A_SolidD") {
            // Both operations take seven reals and a closing integer, so one read serves them and
            // only the call differs.
            const auto v = reals(7);
            const int32_t cod = a.I();
            if (name == "A_SolidC")
                given ? d.A_SolidC(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], cod)
                      : d.A_SolidC(v[0], v[1], v[2], v[3], v[4], v[5], v[6], cod);
            else
                given ? d.A_SolidD(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], cod)
                      : d.A_SolidD(v[0], v[1], v[2], v[3], v[4], v[5], v[6], cod);
        } else if (name == "A_SolidO" || name == "A_SolidG") {
            const auto v = reals(8);
            if (name == "A_SolidO")
                given ? d.A_SolidO(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])
                      : d.A_SolidO(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            else
                given ? d.A_SolidG(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])
                      : d.A_SolidG(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        } else
            return false;
    }
    // Reached for every name that matched. The one false return above means that no operation ran,
    // and Run turns it into an error.
    return true;
}

// Carries out one line on the store. Only dump, save and digest print; the other operations just
// change the store, so their effect shows when one of those three follows. The field list must not
// be empty, which main ensures by skipping empty lines. Fields beyond those an operation reads are
// ignored.
void Run(TJGdata& d, const std::vector<std::string>& f) {
    Args a{f, d};
    const std::string& op = f[0];
    if (op == "open")
        d.OpenTempFile(jw::platform::Utf8Decode(a.Raw()));
    else if (op == "init")
        d.S_Init();
    else if (op == "set")
        Set(d, a);
    else if (op == "dump")
        Dump(d);
    else if (op == "save")
        std::printf("save %d\n", d.SaveTempFile(jw::platform::Utf8Decode(a.Raw())) ? 1 : 0);
    else if (op == "SendMem")
        d.SendMem(a.S());
    else if (op == "S_Comment")
        d.S_Comment(a.S());
    else if (op == "S_Area")
        d.S_Area();
    else if (op == "S_LGrp")
        d.S_LGrp(a.I());
    else if (op == "S_Lay")
        d.S_Lay(a.I());
    else if (op == "S_Col") {
        // Read ahead of the call for the same reason as in RunAppender: at most one read may stand
        // among a call's arguments.
        const int32_t c = a.I();
        d.S_Col(c, a.I());
    } else if (op == "S_Ltp") {
        const int32_t t = a.I();
        d.S_Ltp(t, a.I());
    } else if (op == "S_Wid")
        d.S_Wid(a.I());
    else if (op == "S_Mjs") {
        const int32_t k = a.I();
        const double mw = a.D(), mh = a.D(), md = a.D();
        const int32_t col = a.I();
        d.S_Mjs(k, mw, mh, md, col, a.I());
    } else if (op == "S_Mbs")
        d.S_Mbs(a.I());
    else if (op == "S_Font")
        d.S_Font(a.S());
    else if (op == "S_PCol") {
        const int32_t c = a.I();
        d.S_PCol(c, a.I());
    } else if (op == "S_SCol")
        d.S_SCol(a.I());
    else if (op == "S_SColRGB") {
        const int32_t r = a.I(), g = a.I();
        d.S_SColRGB(r, g, a.I());
    } else if (op == "S_Attr")
        d.S_Attr(a.I());
    else if (op == "S_AttrB") {
        // S_AttrB and S_AttrI are names of this driver for two overloads of S_Attr. The type of
        // the locals picks the overload, so these must stay bool and those below int32_t.
        const bool b1 = a.B(), b2 = a.B(), b3 = a.B(), b4 = a.B();
        d.S_Attr(b1, b2, b3, b4, a.B());
    } else if (op == "S_AttrI") {
        const int32_t i1 = a.I(), i2 = a.I(), i3 = a.I(), i4 = a.I();
        d.S_Attr(i1, i2, i3, i4, a.I());
    } else if (op == "StopJwwGaibu")
        d.StopJwwGaibu();
    else if (op == "S_Line" || op == "S_PLineSet" || op == "S_Solid2") {
        // One read serves three operations with the same four reals.
        const double x1 = a.D(), y1 = a.D(), x2 = a.D(), y2 = a.D();
        if (op == "S_Line")
            d.S_Line(x1, y1, x2, y2);
        else if (op == "S_PLineSet")
            d.S_PLineSet(x1, y1, x2, y2);
        else
            d.S_Solid2(x1, y1, x2, y2);
    } else if (op == "S_PLineStart")
        d.S_PLineStart();
    else if (op == "S_PLineEnd")
        d.S_PLineEnd();
    else if (op == "S_PLineReset")
        d.S_PLineReset();
    else if (op == "S_PLine")
        d.S_PLine();
    else if (op == "S_Ten") {
        const double x = a.D();
        d.S_Ten(x, a.D());
    } else if (op == "S_Mark") {
        const double x = a.D(), y = a.D(), bai = a.D(), ang = a.D();
        d.S_Mark(x, y, bai, ang, a.I());
    } else if (op == "S_Circle") {
        const double x = a.D(), y = a.D();
        d.S_Circle(x, y, a.D());
    } else if (op == "S_Arc") {
        // The loop visits the array in order, so v[k] holds the real in field k + 1 of the line.
        double v[7];
        for (double& x : v) x = a.D();
        d.S_Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    } else if (op == "S_Text") {
        const int32_t no = a.I();
        const double x1 = a.D(), y1 = a.D(), x2 = a.D(), y2 = a.D();
        d.S_Text(no, x1, y1, x2, y2, a.S());
    } else if (op == "S_Dim") {
        double v[8];
        // Eight reals are consumed before the text, which is then the only read left in the call.
        for (double& x : v) x = a.D();
        d.S_Dim(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], a.S());
    } else if (op == "S_Solid3") {
        double v[6];
        for (double& x : v) x = a.D();
        d.S_Solid3(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (op == "S_Solid4") {
        double v[8];
        for (double& x : v) x = a.D();
        d.S_Solid4(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    } else if (op == "S_SolidC" || op == "S_SolidD") {
        double v[7];
        for (double& x : v) x = a.D();
        // Must follow the loop, as this integer stands behind the seven reals.
        const int32_t cod = a.I();
        if (op == "S_SolidC")
            d.S_SolidC(v[0], v[1], v[2], v[3], v[4], v[5], v[6], cod);
        else
            d.S_SolidD(v[0], v[1], v[2], v[3], v[4], v[5], v[6], cod);
    } else if (op == "S_SolidO" || op == "S_SolidG") {
        double v[8];
        for (double& x : v) x = a.D();
        if (op == "S_SolidO")
            d.S_SolidO(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        else
            d.S_SolidG(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    } else if (op == "digest")
        std::fputs(jw::testing::AppendDigest(d).c_str(), stdout);
    else if (!RunAppender(d, a, op))
        throw std::runtime_error("unknown operation " + op);
}

}  // namespace

// Returns 0 when every line ran, and 2 for a wrong call, an unreadable file or a failing
// operation.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OPSFILE\n", argv[0]);
        return 2;
    }
    // Binary mode keeps the platform from translating line ends. Lines are split at the line feed
    // alone, so a carriage return before it would become part of the last field.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 2;
    }
    // One store serves the whole file, so each operation works on what the earlier ones left.
    TJGdata d;
    std::string line;
    int lineNo = 0;
    try {
        while (std::getline(in, line)) {
            // Counted before the skip below, so that the number in an error message also covers
            // blank and comment lines.
            ++lineNo;
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> f;
            std::istringstream fields(line);
            // An empty field between two tabs is kept, but one after a final tab is not delivered
            // by getline. An empty text is written as h: and so is never lost this way.
            for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
            Run(d, f);
        }
    } catch (const std::exception& e) {
        // The first error ends the run. Output printed by earlier operations still stands, so the
        // exit status tells a complete run from a broken one.
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], lineNo, e.what());
        return 2;
    }
    return 0;
}
