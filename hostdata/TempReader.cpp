// The temp-file reader: loading (OpenTempFile, ReadTempText), the cut of the
// input into blocks and of the text into lines. The keyword rules that act
// on each line are in TempReaderRules.cpp.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "hostdata/ReadPipeline.hpp"
#include "hostdata/TempReader.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"
#include "util/Scan.hpp"
#include "util/TextFile.hpp"

namespace jw {

void reader::CheckFailed(const char* what, const char* file, int line) noexcept {
    std::fprintf(stderr, "%s:%d: reader check failed: %s\n", file, line, what);
    std::abort();
}

namespace {

constexpr size_t kBlock = size_t{1} << 20;

// The temp file as a byte source. The size seen at opening is what it must
// deliver: a file that shrinks while it is read (cut short by another
// program) is a failed read, not a shorter drawing.
class FileSource final : public reader::ByteSource {
  public:
    explicit FileSource(const std::u16string& fn) : f_(OpenFileRead(fn)) {
        uint64_t size = 0;
        if (f_ && platform::FileSize(f_.get(), size)) size_ = static_cast<size_t>(size);
    }
    bool IsOpen() const { return static_cast<bool>(f_); }
    size_t Read(char* buf, size_t cap) override {
        const size_t got = std::fread(buf, 1, cap, f_.get());
        read_ += got;
        if (got == 0) failed_ = std::ferror(f_.get()) != 0 || read_ < size_;
        return got;
    }
    bool Failed() const override { return failed_; }
    size_t Size() const override { return size_; }

  private:
    UniqueFile f_;
    size_t size_ = 0;
    size_t read_ = 0;
    bool failed_ = false;
};

// The index past the CR, CR LF or LF at s[i], in bytes or in code units;
// `crBefore` tells whether it was a CR that ends s[0, n), whose LF may
// start the next block.
template <class Ch>
size_t PastLineEnd(const Ch* s, size_t i, size_t n, bool& crBefore) {
    if (s[i] == Ch('\r')) {
        ++i;
        if (i < n && s[i] == Ch('\n')) ++i;
        crBefore = i == n;
        return i;
    }
    return i + 1;
}

// Where the lines of a block start: past the LF of a CR LF cut between
// this block and the last.
template <class Ch>
size_t FirstLine(const Ch* s, size_t n, bool& crBefore) {
    if (!crBefore || n == 0) return 0;
    crBefore = false;
    return s[0] == Ch('\n') ? 1 : 0;
}

}  // namespace

void reader::BlockCutter::SetEncoding(TextEncoding e) {
    dec_.SetEncoding(e);
    // A plain line is read from the bytes when its characters are those
    // bytes once decoded.
    constexpr std::string_view kPlain = "0123456789+-. \r\n";
    plainAhead_ = (e == TextEncoding::Utf8 || e == TextEncoding::Ansi) &&
                  DecodeAs(e, kPlain) == std::u16string(kPlain.begin(), kPlain.end());
    // The characters a keyword read ahead may have: those that neither
    // split, quote nor join a field, and that are their own bytes.
    for (unsigned c = 0; c < 128; ++c) {
        const char byte = static_cast<char>(c);
        same_[c] = plainAhead_ && c > ' ' && c < 0x7F && c != '"' && c != '=' &&
                   DecodeAs(e, std::string_view(&byte, 1)) == std::u16string(1, char16_t(c));
    }
}

size_t reader::BlockCutter::Cut(Block& b, const char* p, size_t len, bool last) {
    b.length = 0;
    b.end = false;
    b.plains.clear();
    b.numbers.clear();
    b.values.clear();
    b.examined = 0;
    if (stopped_) {
        b.end = true;
        return len;
    }
    size_t cut = len;
    if (!last) {
        cut = dec_.CutPoint(p, len);
        if (cut == 0) cut = dec_.MidLineCut(p, len);  // a long line, read in pieces
        if (cut == 0) return 0;
    }
    // A NUL ends the text: what follows it is neither decoded nor read.
    const size_t nul = dec_.FindNul(p, cut);
    b.end = last || nul < cut;
    if (nul < cut) stopped_ = true;
    b.length = std::min(nul, cut);
    if (b.bytes.size() < b.length) b.bytes.resize(std::max(b.length, 2 * b.bytes.size()));
    if (plainAhead_) {
        ReadLinesAhead(b, p, b.length);
    } else if (b.length > 0) {
        std::memcpy(b.bytes.data(), p, b.length);
    }
    return cut;
}

// Finds the lines of the block as TempFileReader::Lines will meet them in
// its text (a CR, LF or NUL byte ends a line in every encoding read here,
// and the text of a line of ASCII characters that decode to themselves is
// its bytes) and reads the plain lines and the keyword lines of numbers.
void reader::BlockCutter::ReadLinesAhead(Block& b, const char* s, size_t n) {
    // The bytes are copied as the lines are read, all but the text of the
    // plain lines kept: s[copied, ...) is still to be copied to out[length).
    char* out = b.bytes.data();
    size_t copied = 0;
    b.length = 0;
    const auto lineEnd = [&](size_t k) { return scan::FindLineEnd(s, k, n); };
    const auto printable = [this](char c) {
        return static_cast<unsigned char>(c) < 128 && same_[static_cast<unsigned char>(c)];
    };
    constexpr size_t kMost = 32;  // numbers in a keyword line read ahead
    double v[kMost];
    const bool crAtStart = crBefore_;  // the last block ended with a CR
    size_t i = FirstLine(s, n, crBefore_);
    size_t line = 0;
    // What is kept of the lines takes at most one byte for each byte of the
    // block (and a 32-bit number counts its lines and numbers).
    size_t room = std::min<size_t>(n, UINT32_MAX);
    bool full = false;
    while (i < n) {
        size_t e;
        if (open_) {  // the rest of a line begun in an earlier block
            e = lineEnd(i);
            if (e == n) break;
            open_ = false;
        } else {
            // Once something does not fit, no more lines are looked at. A
            // plain line starts with a space, a sign or a digit; a keyword
            // line, with a letter.
            const auto c0 = static_cast<unsigned char>(s[i]);
            const bool maybePlain =
                c0 == ' ' || c0 == '-' || c0 == '+' || static_cast<unsigned>(c0 - '0') < 10u;
            Block::Plain plain;
            if (!full && maybePlain && (e = ReadPlainLine(s, i, n, plain.v)) != LineFields::npos) {
                full = room < sizeof plain;
                // Its text left out, a CR before it and its LF would make
                // one line end: such a line is left to the rules.
                const bool crBefore = i > 0 ? s[i - 1] == '\r' : crAtStart;
                if (!full && !(crBefore && s[e] == '\n')) {
                    plain.line = static_cast<uint32_t>(line);
                    b.plains.push_back(plain);
                    std::memcpy(out + b.length, s + copied, i - copied);
                    b.length += i - copied;
                    copied = e;
                    room -= sizeof plain;
                }
            } else {
                // Only a line of printable ASCII up to its CR or LF, or up
                // to a quote whose field ends at a CR or LF, can be a
                // keyword line of numbers.
                const size_t odd = scan::FindOddByte(s, i, n);
                const bool atEnd = odd < n && (s[odd] == '\n' || s[odd] == '\r');
                e = atEnd || odd == n || s[odd] == 0 ? odd : lineEnd(odd);
                const bool quoted = odd < n && s[odd] == '"' && e < n && s[e] != 0;
                size_t first = 0, count = 0;
                // The length of the first field must fit its record.
                if (!full && (atEnd || quoted) &&
                    ReadNumberLine(s, i, n, printable, first, v, kMost, count, quoted) == odd &&
                    first <= UINT16_MAX) {
                    const size_t need = sizeof(Block::Numbers) + count * sizeof(double);
                    full = room < need;
                    if (!full) {
                        Block::Numbers r;
                        r.line = static_cast<uint32_t>(line);
                        r.units = static_cast<uint32_t>(odd - i);
                        r.value = static_cast<uint32_t>(b.values.size());
                        r.count = static_cast<uint8_t>(count + 1 + (quoted ? 1 : 0));
                        r.quoted = quoted;
                        r.first = static_cast<uint16_t>(first);
                        b.numbers.push_back(r);
                        for (size_t k = 0; k < count; ++k) b.values.push_back(v[k]);
                        room -= need;
                    }
                }
            }
            ++line;
            if (!full) b.examined = line;
            if (e == n) {
                open_ = true;
                break;
            }
        }
        if (s[e] == 0) break;
        i = PastLineEnd(s, e, n, crBefore_);
    }
    if (n > copied) std::memcpy(out + b.length, s + copied, n - copied);
    b.length += n - copied;
}

void TempFileReader::Read(const reader::Block& b) {
    block_ = &b;
    line_ = 0;
    nextPlain_ = 0;
    nextNumbers_ = 0;
    const size_t units =
        dec_.Decode(reinterpret_cast<const unsigned char*>(b.bytes.data()), b.length);
    Lines(dec_.Text(), units, b.end);
    // Every plain line read ahead was met, unless a NUL ended the text.
    JW_READER_CHECK(stopped_ || nextPlain_ == b.plains.size());
    block_ = nullptr;
    NoteBuffers();
}

size_t TempFileReader::PastLineEnd(const char16_t* s, size_t i, size_t n) {
    return jw::PastLineEnd(s, i, n, crBefore_);
}

void TempFileReader::Lines(const char16_t* s, size_t n, bool end) {
    size_t i = FirstLine(s, n, crBefore_);
    while (i < n) {
        if (!open_) {
            // A plain line read ahead is stored as it was read.
            const size_t line = line_++;
            if (block_ != nullptr && line < block_->examined) {
                // The first stage numbered the lines as they are met here.
                JW_READER_CHECK(nextPlain_ == block_->plains.size() ||
                                block_->plains[nextPlain_].line >= line);
                if (nextPlain_ < block_->plains.size() && block_->plains[nextPlain_].line == line) {
                    // Its text was left out: its line end is here.
                    JW_READER_CHECK(i < n && (s[i] == u'\r' || s[i] == u'\n'));
                    const reader::Block::Plain& p = block_->plains[nextPlain_++];
                    PlainLine(p.v[0], p.v[1], p.v[2], p.v[3]);
                    i = PastLineEnd(s, i, n);
                    continue;
                } else if (nextNumbers_ < block_->numbers.size() &&
                           block_->numbers[nextNumbers_].line == line) {
                    const reader::Block::Numbers& r = block_->numbers[nextNumbers_++];
                    const double* values = block_->values.data() + r.value;
                    const size_t e = i + r.units;  // its line end, or its quote
                    size_t lineEnd = reader::LineFields::npos;
                    if (!r.quoted && e < n && (s[e] == u'\n' || s[e] == u'\r')) {
                        fields_.Prepared(s, i, e, r.first, r.count, values);
                        lineEnd = e;
                    } else if (r.quoted && e < n && s[e] == u'"') {
                        lineEnd = fields_.PreparedQuoted(s, i, e, n, r.first, r.count, values);
                    }
                    if (lineEnd != reader::LineFields::npos) {
                        i = PastLineEnd(s, lineEnd, n);
                        Apply();
                        continue;
                    }
                }
            } else {
                double v[4];
                const size_t e = reader::ReadPlainLine(s, i, n, v);
                if (e != reader::LineFields::npos) {
                    PlainLine(v[0], v[1], v[2], v[3]);
                    i = PastLineEnd(s, e, n);
                    continue;
                }
            }
            // Most other lines are split where they lie; the rest are copied.
            const size_t e = fields_.SplitInPlace(s, i, n);
            if (e != reader::LineFields::npos) {
                i = e;
                if (s[i] == 0) {
                    stopped_ = true;
                    Apply();
                    return;
                }
                i = PastLineEnd(s, i, n);
                Apply();
                continue;
            }
            fields_.Begin();
            open_ = true;
        }
        i = fields_.Feed(s, i, n);
        if (i == n) break;  // the line goes on in the next block
        if (s[i] == 0) {
            stopped_ = true;
            end = true;
            break;
        }
        i = PastLineEnd(s, i, n);
        open_ = false;
        fields_.Finish();
        Apply();
    }
    if (end && open_) {  // the last line, without a line end
        open_ = false;
        fields_.Finish();
        Apply();
    }
}

void TempFileReader::NoteBuffers() {
    peakBufferBytes_ = std::max(peakBufferBytes_, dec_.CapacityBytes() + fields_.CapacityBytes());
}

void TJGdata::ReadTempLine(std::u16string_view line) {
    TempFileReader r(*this);
    r.Line(line);
}

namespace {

// Bytes in memory as a byte source.
class MemorySource final : public reader::ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes), size_(bytes.size()) {}
    size_t Read(char* buf, size_t cap) override {
        const size_t got = std::min(cap, bytes_.size());
        std::memcpy(buf, bytes_.data(), got);
        bytes_.remove_prefix(got);
        return got;
    }
    bool Failed() const override { return false; }
    size_t Size() const override { return size_; }

  private:
    std::string_view bytes_;
    size_t size_;
};

}  // namespace

bool TJGdata::ReadTempText(std::string_view bytes, size_t blockBytes) {
    return reader::ReadTempBytes(*this, bytes, blockBytes == 0 ? kBlock : blockBytes);
}

bool reader::ReadTempBytes(TJGdata& d, std::string_view bytes, size_t blockBytes,
                           const ReadOptions& options) {
    MemorySource src(bytes);
    return ReadTempSource(d, src, blockBytes, nullptr, {}, options);
}

bool reader::ReadTempSource(TJGdata& d, ByteSource& src, size_t blockBytes, size_t* peakBufferBytes,
                            const std::function<void(const TJGdata&)>& afterBlock,
                            const ReadOptions& options) {
    const std::array<int32_t, 356> rgb = d.RGB;
    ReadPipeline pipeline(d, src, blockBytes, options);
    const ReadPipeline::Outcome outcome = pipeline.Run(afterBlock);
    if (peakBufferBytes != nullptr) *peakBufferBytes = pipeline.PeakBufferBytes();
    if (outcome == ReadPipeline::Outcome::Failed) {
        // Failed part-way: what was read of the file is discarded.
        d.DataInit();
        d.RGB = rgb;
    }
    return outcome == ReadPipeline::Outcome::Done;
}

std::unique_ptr<reader::ByteSource> reader::OpenFileSource(const std::u16string& fn) {
    auto src = std::make_unique<FileSource>(fn);
    if (!src->IsOpen()) return nullptr;
    return src;
}

bool TJGdata::OpenTempFile(const std::u16string& fn,
                           const std::function<void(const TJGdata&)>& afterBlock) {
    MojiCode = false;
    if (!FileThere(fn)) return false;
    const std::unique_ptr<reader::ByteSource> src = reader::OpenFileSource(fn);
    if (!src) return false;
    return reader::ReadTempSource(*this, *src, kBlock, nullptr, afterBlock);
}

}  // namespace jw
