// The temp-file reader: loading (OpenTempFile, ReadTempText), the cut of the
// input into blocks and of the text into lines. The keyword rules that act
// on each line are in JwwGaibuRules.cpp.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "hostdata/TempReader.hpp"
#include "util/MyFunc.hpp"
#include "util/Platform.hpp"
#include "util/TextFile.hpp"

namespace jw {

namespace {

constexpr size_t kBlock = size_t{1} << 20;

// The file's name in the platform's own form, taken as it is: UTF-16 on
// Windows, bytes elsewhere (a name that is not UTF-8 keeps its bytes).
std::filesystem::path NativePath(const std::u16string& fn) {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(fn.begin(), fn.end()));
#else
    return std::filesystem::path(platform::FileNameEncode(fn));
#endif
}

// The temp file as a byte source. The size seen at opening is what it must
// deliver: a file that shrinks while it is read (cut short by another
// program) is a failed read, not a shorter drawing.
class FileSource final : public reader::ByteSource {
  public:
    explicit FileSource(const std::u16string& fn) : f_(OpenFileRead(fn)) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(NativePath(fn), ec);
        if (!ec) size_ = static_cast<size_t>(size);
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

}  // namespace

size_t TempFileReader::Run(const char* p, size_t len, bool last) {
    if (stopped_) return len;
    size_t cut = len;
    if (!last) {
        cut = dec_.CutPoint(p, len);
        if (cut == 0) cut = dec_.MidLineCut(p, len);  // a long line, read in pieces
        if (cut == 0) return 0;
    }
    // A NUL ends the text: what follows it is neither decoded nor read.
    const size_t nul = dec_.FindNul(p, cut);
    const bool end = last || nul < cut;
    if (nul < cut) stopped_ = true;
    const size_t units = dec_.Decode(reinterpret_cast<const unsigned char*>(p), std::min(nul, cut));
    Lines(dec_.Text(), units, end);
    NoteBuffers();
    return cut;
}

size_t TempFileReader::PastLineEnd(const char16_t* s, size_t i, size_t n) {
    if (s[i] == u'\r') {
        ++i;
        if (i < n && s[i] == u'\n') ++i;
        crBefore_ = i == n;
        return i;
    }
    return i + 1;
}

void TempFileReader::Lines(const char16_t* s, size_t n, bool end) {
    size_t i = 0;
    if (crBefore_ && n > 0) {
        if (s[0] == u'\n') i = 1;  // the LF of a CR LF cut between blocks
        crBefore_ = false;
    }
    while (i < n) {
        if (!open_) {
            // Most lines are split where they lie; the rest are copied.
            const size_t plain = FastPlainLine(s, i, n);
            if (plain != reader::LineFields::npos) {
                i = PastLineEnd(s, plain, n);
                continue;
            }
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

bool TJGdata::ReadTempText(std::string_view bytes, size_t blockBytes) {
    const size_t block = blockBytes == 0 ? kBlock : blockBytes;
    const ByteOrderMark bom = DetectBom(bytes);
    MojiCode = bom.encoding == TextEncoding::Utf8;
    bytes.remove_prefix(bom.length);
    TempFileReader r(*this);
    r.SetEncoding(bom.encoding);
    size_t window = block;
    while (!bytes.empty() && !r.Stopped()) {
        const bool last = bytes.size() <= window;
        const size_t used = r.Run(bytes.data(), last ? bytes.size() : window, last);
        if (used == 0) {
            window *= 2;
            continue;
        }
        bytes.remove_prefix(used);
        window = block;
    }
    return true;
}

bool reader::ReadTempSource(TJGdata& d, ByteSource& src, size_t blockBytes,
                            size_t* peakBufferBytes) {
    d.MojiCode = false;
    GrowArray<char> buf;
    buf.resize(std::max<size_t>(blockBytes, 4));  // room for any byte-order mark
    size_t have = 0;
    bool eof = false;
    auto fill = [&] {
        while (!eof && have < buf.size()) {
            const size_t got = src.Read(buf.data() + have, buf.size() - have);
            have += got;
            if (got == 0) eof = true;
        }
        return !src.Failed();
    };
    if (!fill()) return false;  // no line read: the store stays as it was

    const std::array<int32_t, 356> rgb = d.RGB;
    const ByteOrderMark bom = DetectBom(std::string_view(buf.data(), have));
    size_t start = bom.length;
    d.MojiCode = bom.encoding == TextEncoding::Utf8;
    TempFileReader r(d);
    r.SetEncoding(bom.encoding);
    size_t peak = 0;
    auto meter = [&] {
        peak = std::max(peak, buf.capacity() + r.PeakBufferBytes());
        if (peakBufferBytes != nullptr) *peakBufferBytes = peak;
    };
    for (;;) {
        const size_t used = r.Run(buf.data() + start, have - start, eof);
        meter();
        if (eof || r.Stopped()) return true;
        if (used == 0 && start == 0) {
            buf.resize(buf.size() * 2);  // not one whole character in the block
        } else {
            const size_t keep = have - start - used;
            std::memmove(buf.data(), buf.data() + start + used, keep);
            have = keep;
            start = 0;
        }
        if (!fill()) break;
    }
    // Failed part-way: what was read of the file is discarded.
    d.DataInit();
    d.RGB = rgb;
    return false;
}

std::unique_ptr<reader::ByteSource> reader::OpenFileSource(const std::u16string& fn) {
    auto src = std::make_unique<FileSource>(fn);
    if (!src->IsOpen()) return nullptr;
    return src;
}

bool TJGdata::OpenTempFile(const std::u16string& fn) {
    MojiCode = false;
    if (!FileThere(fn)) return false;
    const std::unique_ptr<reader::ByteSource> src = reader::OpenFileSource(fn);
    if (!src) return false;
    return reader::ReadTempSource(*this, *src, kBlock);
}

}  // namespace jw
