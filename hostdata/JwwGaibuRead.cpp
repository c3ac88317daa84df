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
#include "util/TextFile.hpp"

namespace jw {

namespace {

constexpr size_t kBlock = size_t{1} << 20;

// The temp file as a byte source.
class FileSource final : public reader::ByteSource {
  public:
    explicit FileSource(const std::u16string& fn) : f_(OpenFileRead(fn)) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(std::filesystem::path(fn), ec);
        if (!ec) size_ = static_cast<size_t>(size);
    }
    bool IsOpen() const { return static_cast<bool>(f_); }
    size_t Read(char* buf, size_t cap) override {
        const size_t got = std::fread(buf, 1, cap, f_.get());
        if (got == 0) failed_ = std::ferror(f_.get()) != 0;
        return got;
    }
    bool Failed() const override { return failed_; }
    size_t Size() const override { return size_; }

  private:
    UniqueFile f_;
    size_t size_ = 0;
    bool failed_ = false;
};

}  // namespace

size_t TempFileReader::Run(const char* p, size_t len, bool last) {
    if (stopped_) return len;
    size_t cut = len;
    if (!last) {
        cut = dec_.CutPoint(p, len);
        if (cut == 0) return 0;
    }
    const size_t units = dec_.Decode(reinterpret_cast<const unsigned char*>(p), cut);
    Lines(dec_.Text(), units);
    done_ += cut;
    return cut;
}

void TempFileReader::Lines(const char16_t* s, size_t n) {
    fields_.Reserve(n);
    size_t i = 0;
    while (i < n) {
        const size_t start = i;
        i = fields_.Tokenize(s, i, n);
        const size_t end = i;
        if (i < n) {
            if (s[i] == 0) {
                stopped_ = true;
            } else if (s[i] == u'\r') {
                ++i;
                if (i < n && s[i] == u'\n') ++i;
            } else {
                ++i;
            }
        }
        if (end > start || i > end) Apply();  // a line, or an empty line before its end
        if (stopped_) return;
    }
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
    r.SetTotal(bytes.size());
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

bool reader::ReadTempSource(TJGdata& d, ByteSource& src, size_t blockBytes) {
    d.MojiCode = false;
    std::vector<char> buf(std::max<size_t>(blockBytes, 4));  // room for any byte-order mark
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
    if (src.Size() >= start) r.SetTotal(src.Size() - start);
    for (;;) {
        const size_t used = r.Run(buf.data() + start, have - start, eof);
        if (eof || r.Stopped()) return true;
        if (used == 0 && start == 0) {
            buf.resize(buf.size() * 2);  // a line longer than the buffer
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

bool TJGdata::OpenTempFile(const std::u16string& fn) {
    MojiCode = false;
    if (!FileThere(fn)) return false;
    FileSource src(fn);
    if (!src.IsOpen()) return false;
    return reader::ReadTempSource(*this, src, kBlock);
}

}  // namespace jw
