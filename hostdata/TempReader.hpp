// The JWC_TEMP.TXT reader inside the store. Internal to hostdata; the tests
// reach its seams through this header.
//
// Two stages (their hand-off is in hostdata/ReadPipeline.hpp):
//   1. BlockCutter, on the bytes alone: it cuts the input into blocks that
//      end after a line end (a line longer than a block goes in pieces),
//      copies each block's bytes into it and reads ahead, where the
//      encoding lets bytes stand for characters (UTF-8 and the ANSI code
//      page; not UTF-16): the plain lines of four numbers, whose text it
//      leaves out of the copy (their line end stays), and the keyword lines
//      of printable ASCII whose fields after the first are numbers, a text
//      line's up to its quote, whose numbers it stores beside the bytes.
//   2. TempFileReader: it decodes a block into one reused UTF-16 buffer
//      (TextDecoder), splits each line into fields (LineFields: views into
//      the text where it can, else one reused field buffer) and applies the
//      keyword rules to the store; a line read ahead is taken as it was
//      read, its numbers as parsed.
// The line-numbering rule between them: both count the lines that start in
// a block, from 0, in the same way (CR LF, lone LF and lone CR end a line;
// a CR LF cut between two blocks is one line end; a line begun in an
// earlier block is not counted again), so that a line read ahead is named
// by its number. Lines past the block's `examined` count were not looked
// at. Checked builds check the hand-off (JW_READER_CHECK).
// On a large input the first stage runs on a thread of its own; what is
// stored is the same either way.
//
// To add a keyword rule: give it a branch in TempFileReader::Apply
// (TempReaderRules.cpp) under its first letter, reading its fields with F,
// Real and Int; the first stage needs nothing, as a line it has read ahead
// reaches Apply with the same fields. Test it in the rules' table in
// tests/hostdata_reader_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "hostdata/EntityKinds.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "hostdata/LineFields.hpp"
#include "hostdata/TextDecoder.hpp"
#include "util/GrowArray.hpp"

// Checks of what the two stages hand each other, in debug and sanitizer
// builds: a failed one ends the program with its place.
#if !defined(NDEBUG) || defined(JW_CHECKED)
#define JW_READER_CHECK(c) ((c) ? void(0) : ::jw::reader::CheckFailed(#c, __FILE__, __LINE__))
#else
#define JW_READER_CHECK(c) ((void)0)
#endif

namespace jw {

namespace reader {

[[noreturn]] void CheckFailed(const char* what, const char* file, int line) noexcept;

// One block of the input: whole lines, or a piece of a line too long for
// a block, with its plain lines read ahead.
struct Block {
    // Line `line` of the block (counting the lines that start in it) is a
    // plain line of these numbers. Its text is left out of the block's
    // bytes; its line end stays, so that it reads as an empty line there.
    struct Plain {
        uint32_t line = 0;
        double v[4] = {};
    };
    // Line `line` is a keyword line of `units` code units up to its line
    // end: a first field of `first` printable ASCII characters and
    // `count` - 1 plain numbers, each after one or more spaces, the last
    // right before the line end; the numbers are values[value, value +
    // count - 1). A `quoted` line has `units` code units up to a quote
    // after its numbers, and `count` - 2 numbers: its last field is the
    // rest of the line after the quote.
    struct Numbers {
        uint32_t line = 0;
        uint32_t units = 0;
        uint32_t value = 0;
        uint8_t count = 0;
        bool quoted = false;
        uint16_t first = 0;
    };
    GrowArray<char> bytes;
    size_t length = 0;  // bytes[0, length) are the block, less its plain lines' text
    bool end = false;   // the text ends with this block
    GrowArray<Plain> plains;
    GrowArray<Numbers> numbers;
    GrowArray<double> values;
    // The first `examined` lines of the block were looked at: those of them
    // in neither `plains` nor `numbers` are for the rules to read. (What is
    // kept of them takes no more room than the block, so a block of tiny
    // lines may stop short.)
    size_t examined = 0;

    size_t CapacityBytes() const {
        return bytes.capacity() + plains.capacity() * sizeof(Plain) +
               numbers.capacity() * sizeof(Numbers) + values.capacity() * sizeof(double);
    }
};

// The first stage.
class BlockCutter {
  public:
    void SetEncoding(TextEncoding e);
    // Cuts the next block from p[0, len) into `b`. When `last` is false only
    // the part up to the last line end is taken and its length returned (0
    // when there is none: `b` is then empty and the caller passes the bytes
    // again with more); a line longer than the block is taken in pieces.
    // When `last` is true everything is taken. A NUL ends the text.
    size_t Cut(Block& b, const char* p, size_t len, bool last);
    bool Stopped() const { return stopped_; }

  private:
    // Copies p[0, n) into the block, reading its lines ahead.
    void ReadLinesAhead(Block& b, const char* p, size_t n);

    TextDecoder dec_;          // for where blocks may be cut
    bool plainAhead_ = false;  // plain lines are bytes that decode to themselves
    bool same_[128] = {};      // which ASCII bytes decode to themselves
    bool stopped_ = false;
    bool open_ = false;      // the last block ended inside a line
    bool crBefore_ = false;  // the last block ended with a CR
};

}  // namespace reader

class TempFileReader {
  public:
    explicit TempFileReader(TJGdata& d) : d_(d) {}

    void SetEncoding(TextEncoding e) { dec_.SetEncoding(e); }

    // Decodes and reads the lines of a block cut by a BlockCutter; blocks
    // come in order.
    void Read(const reader::Block& b);

    // Reads one line given without its line end.
    void Line(std::u16string_view line) {
        fields_.TokenizeOne(line);
        Apply();
    }

    // The store's own line reader, for the tests.
    static void ReadTempLine(TJGdata& d, std::u16string_view line) { d.ReadTempLine(line); }

  private:
    // Splits at CR LF, lone LF and lone CR and reads each line; a NUL ends
    // the text. A line not ended within s[0, n) stays open for the next
    // block unless `end` says that the text ends there.
    void Lines(const char16_t* s, size_t n, bool end);
    // The index past the CR, CR LF or LF at s[i]; notes a CR that ends the
    // block, whose LF may start the next one.
    size_t PastLineEnd(const char16_t* s, size_t i, size_t n);
    void NoteBuffers();

    // ---- the keyword rules (TempReaderRules.cpp) ----
    void Apply();
    bool HeaderOrIndicatedPointLine(std::u16string_view f0, size_t n);
    void IndicatedPoint(std::u16string_view f0);
    bool LayerOrAttributeLine(std::u16string_view f0, size_t n);
    bool TextOrCircleLine(std::u16string_view f0, size_t n);
    void FillText(TJwwEntText& t, int32_t no);
    bool PointOrPolylineLine(std::u16string_view f0, size_t n);
    bool SolidLine(std::u16string_view f0, size_t n);
    void SolidFour();
    void Sld2(double x1, double y1, double x2, double y2);
    void Sld3(double x1, double y1, double x2, double y2, double x3, double y3);
    void PlainLine();
    // What the rules store for a plain line of these four numbers.
    void PlainLine(double x1, double y1, double x2, double y2);
    template <int32_t K>
    kinds::Record<K>& Store();
    template <class T>
    void RoundSolid(T& e) const;
    void EndEntity();

    std::u16string_view F(size_t k) const { return fields_.F(k); }
    double Real(size_t k) const { return fields_.Real(k); }
    int32_t Int(size_t k) const { return fields_.Int(k); }

    TJGdata& d_;
    reader::TextDecoder dec_;
    reader::LineFields fields_;
    const reader::Block* block_ = nullptr;  // the block being read
    size_t line_ = 0;                       // the number of lines begun in it
    size_t nextPlain_ = 0;                  // its next plain line read ahead
    size_t nextNumbers_ = 0;                // its next keyword line read ahead
    bool stopped_ = false;
    bool open_ = false;      // a line has been fed and not yet ended
    bool crBefore_ = false;  // the last block ended with a CR
    size_t peakBufferBytes_ = 0;

  public:
    // The most bytes the decoder and the fields held at once.
    size_t PeakBufferBytes() const { return peakBufferBytes_; }
};

namespace reader {

// Where the file reader gets its bytes: the file itself, or a stand-in that
// fails on purpose.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Fills up to `cap` bytes into `buf` and returns how many; 0 at the end
    // of the input or when reading failed (then Failed() is true).
    virtual size_t Read(char* buf, size_t cap) = 0;
    virtual bool Failed() const = 0;
    // The input's size in bytes, 0 when unknown.
    virtual size_t Size() const = 0;
};

// How a read is done; what it stores is the same whatever is chosen. The
// tests and the fuzz target pin these, so that a failure reproduces.
struct ReadOptions {
    enum class Threads : uint8_t {
        Auto,  // a thread of its own for the first stage on an input of four
               // blocks or more, when the process may run on two processors
        One,   // both stages on the calling thread
        Two,   // the first stage on a thread of its own whatever the input
    };
    Threads threads = Threads::Auto;
};

// What OpenTempFile does once the file is open, in blocks of `blockBytes`
// bytes (grown for a longer line). True when the input was read to its end.
// When reading fails before any line was read, the store is left as it was
// (MojiCode false); when it fails part-way, the lines already read are
// discarded: the store is returned to its created state by DataInit, RGB
// keeping the values it had before the call. An exception (out of memory,
// or thrown by `afterBlock`) leaves the store as far as it was read, with
// no thread left running.
// `peakBufferBytes`, when given, receives at least the most bytes that the
// reader's own buffers (the input block, the blocks cut ahead with their
// plain lines, the decoded text, the fields) held at once. `afterBlock`,
// when given, is called after each block is read into the store.
bool ReadTempSource(TJGdata& d, ByteSource& src, size_t blockBytes,
                    size_t* peakBufferBytes = nullptr,
                    const std::function<void(const TJGdata&)>& afterBlock = {},
                    const ReadOptions& options = {});

// The same from bytes in memory.
bool ReadTempBytes(TJGdata& d, std::string_view bytes, size_t blockBytes,
                   const ReadOptions& options = {});

// For tests: from now on, starting a thread fails as it does where no
// thread can be made (false: it works again).
void FailThreadStarts(bool fail) noexcept;

// The file as a byte source; nullptr when it cannot be opened. Reading it
// fails when it ends before the size it had when it was opened.
std::unique_ptr<ByteSource> OpenFileSource(const std::u16string& fn);

}  // namespace reader

}  // namespace jw
