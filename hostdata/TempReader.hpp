// The JWC_TEMP.TXT reader inside the store: it streams. The input is read in
// blocks; each block is cut after its last line feed, decoded into one
// reused UTF-16 buffer (TextDecoder), split into lines and tokenized into
// one reused field buffer (LineFields); fields are views into that buffer
// and numbers are parsed from the views. The keyword rules then act on the
// store. Internal to hostdata; the tests reach the seams through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hostdata/EntityKinds.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "hostdata/LineFields.hpp"
#include "hostdata/TextDecoder.hpp"

namespace jw {

class TempFileReader {
  public:
    explicit TempFileReader(TJGdata& d) : d_(d) {}

    void SetEncoding(TextEncoding e) { dec_.SetEncoding(e); }
    // A NUL ended the text: nothing more is read.
    bool Stopped() const { return stopped_; }

    // Decodes and reads the lines of p[0, len). When `last` is false only
    // the part up to the last line feed is read and its length returned (0
    // when there is no line feed); the caller passes the rest again with
    // more bytes. When `last` is true everything is read.
    size_t Run(const char* p, size_t len, bool last);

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

    // ---- the keyword rules (JwwGaibuRules.cpp) ----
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
    void PlainLine(double x1, double y1, double x2, double y2);
    // Reads the line at s[i] when it is a plain line of four plain numbers
    // (most lines of a drawing), in one pass, as splitting it and applying
    // the rules would; returns the index of its line end. Returns npos,
    // having done nothing, for any other line.
    size_t FastPlainLine(const char16_t* s, size_t i, size_t n);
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

// What OpenTempFile does once the file is open, in blocks of `blockBytes`
// bytes (grown for a longer line). True when the input was read to its end.
// When reading fails before any line was read, the store is left as it was
// (MojiCode false); when it fails part-way, the lines already read are
// discarded: the store is returned to its created state by DataInit, RGB
// keeping the values it had before the call.
// `peakBufferBytes`, when given, receives the most bytes that the reader's
// own buffers (the block, the decoded text, the fields) held at once.
bool ReadTempSource(TJGdata& d, ByteSource& src, size_t blockBytes,
                    size_t* peakBufferBytes = nullptr);

// The file as a byte source; nullptr when it cannot be opened. Reading it
// fails when it ends before the size it had when it was opened.
std::unique_ptr<ByteSource> OpenFileSource(const std::u16string& fn);

}  // namespace reader

}  // namespace jw
