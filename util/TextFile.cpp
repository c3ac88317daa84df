/*
 * Converts text between file bytes and UTF-16 lines, and saves files by way of a temporary one.
 * Reading takes the whole file, lets the byte-order mark choose the decoder and strips the mark
 * before decoding. Saving runs the other way: lines are encoded behind their mark, written in
 * pieces to the temporary file, and that file is renamed over the target only after it has been
 * written and closed without error. No state is kept between calls.
 */
#include "util/TextFile.hpp"

#include <cstdio>
#include <utility>

#ifdef _WIN32
// windows.h (through Handle.hpp) maps ReplaceFile to ReplaceFileW, which
// would rename the platform's.
#undef ReplaceFile
#endif

#include "util/MyFunc.hpp"
#include "util/Platform.hpp"

namespace jw {

ByteOrderMark DetectBom(std::string_view bytes) noexcept {
    if (bytes.starts_with("\xEF\xBB\xBF")) return {TextEncoding::Utf8, 3};
    if (bytes.starts_with("\xFF\xFE")) return {TextEncoding::Utf16LE, 2};
    if (bytes.starts_with("\xFE\xFF")) return {TextEncoding::Utf16BE, 2};
    return {};
}

std::u16string DecodeAs(TextEncoding encoding, std::string_view bytes) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return platform::Utf8Decode(bytes);
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            const bool le = encoding == TextEncoding::Utf16LE;
            // Halving the size drops an odd last byte and keeps index 2 * k + 1 in range.
            std::u16string text(bytes.size() / 2, u'\0');
            for (size_t k = 0; k < text.size(); ++k) {
                // Through unsigned char, because a signed char of 0x80 or more would sign-extend
                // and overwrite the other half. In little endian, bytes 41 30 give 0x41 | 0x30 <<
                // 8 = 0x3041.
                const auto a = static_cast<unsigned char>(bytes[2 * k]);
                const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
                text[k] = static_cast<char16_t>(le ? a | b << 8 : b | a << 8);
            }
            return text;
        }
        case TextEncoding::Ansi:
            break;
    }
    return platform::AnsiDecode(bytes);
}

std::u16string DecodeText(std::string_view bytes) {
    const ByteOrderMark bom = DetectBom(bytes);
    return DecodeAs(bom.encoding, bytes.substr(bom.length));
}

// The views point at string literals, so they stay valid after the return.
std::string_view BomBytes(TextEncoding encoding) noexcept {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "\xEF\xBB\xBF";
        case TextEncoding::Utf16LE:
            return "\xFF\xFE";
        case TextEncoding::Utf16BE:
            return "\xFE\xFF";
        case TextEncoding::Ansi:
            break;
    }
    return {};
}

void AppendEncoded(std::string& out, std::u16string_view text, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            out += platform::Utf8Encode(text);
            return;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            const bool le = encoding == TextEncoding::Utf16LE;
            for (const char16_t c : text) {
                const auto lo = static_cast<char>(c & 0xFF);
                const auto hi = static_cast<char>(c >> 8);
                out.push_back(le ? lo : hi);
                out.push_back(le ? hi : lo);
            }
            return;
        }
        case TextEncoding::Ansi:
            out += platform::AnsiEncode(text);
            return;
    }
}

// For Utf16LE the single line "a" becomes FF FE 61 00 0D 00 0A 00. With no lines, only the mark is
// left.
std::string EncodeLines(std::span<const std::u16string> lines, TextEncoding encoding) {
    std::string out(BomBytes(encoding));
    for (const std::u16string& line : lines) {
        AppendEncoded(out, line, encoding);
        AppendEncoded(out, u"\r\n", encoding);
    }
    return out;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair so that it does not end a second, empty line:
        // "a\r\n\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // Keeps a last line that has no line end. After "a\n", start equals the size and nothing is
    // added; empty text gives no lines.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

UniqueFile OpenFileRead(const std::u16string& path) {
#ifdef _WIN32
    // wchar_t is 16 bits wide on Windows, so copying unit by unit keeps surrogate pairs intact.
    const std::wstring w(path.begin(), path.end());
    return UniqueFile(_wfopen(w.c_str(), L"rb"));
#else
    return UniqueFile(std::fopen(platform::Utf8Encode(path).c_str(), "rb"));
#endif
}

bool ReadTextFile(const std::u16string& path, std::u16string& text) {
    text.clear();
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) return false;
    text = DecodeText(bytes);
    return true;
}

std::u16string TempFileBeside(const std::u16string& path) {
    return path + u".tmp";
}

namespace {

// Mode "wb" empties a file already there, so a leftover temporary file is simply overwritten.
UniqueFile OpenFileWrite(const std::u16string& path) {
#ifdef _WIN32
    const std::wstring w(path.begin(), path.end());
    return UniqueFile(_wfopen(w.c_str(), L"wb"));
#else
    return UniqueFile(std::fopen(platform::Utf8Encode(path).c_str(), "wb"));
#endif
}

// Writes every piece that `next` gives to `file` and closes it; false when
// any write or the close fails.
bool WritePieces(UniqueFile file, const std::function<bool(std::string&)>& next) {
    std::string piece;
    bool more = true;
    bool ok = true;
    while (ok && more) {
        piece.clear();
        more = next(piece);
        // The piece is written before `more` is tested, so the one that comes with false still
        // reaches the file. An empty piece counts as written, and a short write ends the loop
        // without asking `next` again.
        ok = std::fwrite(piece.data(), 1, piece.size(), file.get()) == piece.size();
    }
    // The flush stands before `&& ok` so that it runs even after a failed write.
    ok = std::fflush(file.get()) == 0 && ok;
    // Closing can still fail to write: its result counts.
    return std::fclose(file.release()) == 0 && ok;
}

}  // namespace

bool SaveFileReplacing(const std::u16string& path, std::string_view bytes) {
    return SaveFileReplacing(path, [bytes](std::string& piece) {
        // One piece holds everything, and returning false ends the loop after it.
        piece.assign(bytes);
        return false;
    });
}

bool SaveFileReplacing(const std::u16string& path, const std::function<bool(std::string&)>& next) {
    const std::u16string temp = TempFileBeside(path);
    UniqueFile file = OpenFileWrite(temp);
    if (!file) return false;
    // WritePieces takes the file over and closes it before the rename, as Windows normally refuses
    // to rename a file that is still open this way. The && keeps an incomplete temporary file from
    // ever replacing `path`.
    if (WritePieces(std::move(file), next) && platform::ReplaceFile(temp, path)) return true;
    if (FileThere(temp)) RemoveFile(temp);
    return false;
}

bool SaveTextLines(const std::u16string& path, std::span<const std::u16string> lines,
                   TextEncoding encoding) {
    return SaveFileReplacing(path, EncodeLines(lines, encoding));
}

}  // namespace jw
