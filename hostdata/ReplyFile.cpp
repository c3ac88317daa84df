/*
 * Turns the writer's lines into bytes and streams them to a file piece by piece. WriteLines gives
 * SaveFileReplacing a callback that runs each line through one Encoder. Encoder::Line copies the
 * ASCII start of a line itself and leaves the rest to NonAscii, which converts it as UTF-8 in one
 * call or as ANSI unit by unit. ANSI results for single units stay in the encoder, so a repeated
 * character costs only a table lookup.
 */
#include "hostdata/ReplyFile.hpp"

#include <algorithm>

#include "util/Platform.hpp"
#include "util/TextFile.hpp"

namespace jw::reply {

namespace {

constexpr bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
constexpr bool BreaksLine(char16_t c) {
    return c == u'\r' || c == u'\n' || c == u'\0';
}

// The count sits above bit 16 and the first byte lowest: 82 A0 gives 0x2A082. More than two bytes
// would run into the count. A non-empty result is never 0, which the table needs for "not looked
// up".
uint32_t Packed(std::string_view bytes) {
    uint32_t v = static_cast<uint32_t>(bytes.size()) << 16;
    for (size_t k = 0; k < bytes.size(); ++k)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])) << (8 * k);
    return v;
}

void Unpack(uint32_t v, std::string& out) {
    const uint32_t n = v >> 16;
    for (uint32_t k = 0; k < n; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

}  // namespace

Encoder::Encoder(bool utf8) : utf8_(utf8) {}

// The bytes of one code unit (not a surrogate) when the code page gives it
// back unchanged; otherwise "?".
uint32_t Encoder::AnsiOf(char16_t c) {
    // The table takes 256 KB, so it is made only when the first non-ASCII unit arrives; UTF-8
    // output never needs it.
    if (!ansi_) {
        ansi_ = std::make_unique<Table>();
        ansi_->fill(0);
    }
    uint32_t& slot = (*ansi_)[c];
    if (slot != 0) return slot;
    const std::u16string unit(1, c);
    const std::string bytes = platform::AnsiEncode(unit);
    if (!bytes.empty() && bytes.size() <= 2 && platform::AnsiDecode(bytes) == unit) {
        slot = Packed(bytes);
        return slot;
    }
    slot = Packed("?");
    // A byte the decoder maps alone although the encoder declines its
    // character (CP932's 80, A0, FD-FF) is written as that byte.
    if (!singleBytesKnown_) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = static_cast<char>(b);
            const std::u16string u = platform::AnsiDecode(std::string_view(&byte, 1));
            if (u.size() == 1 && u[0] != u'\uFFFD') singleByte_[static_cast<size_t>(b)] = u[0];
        }
        singleBytesKnown_ = true;
    }
    // Bytes without a character of their own stay 0 in singleByte_ and cannot match, because
    // NonAscii passes only units from 0x80 up. If several bytes match, the highest wins.
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (singleByte_[static_cast<size_t>(b)] == c) {
            const char byte = static_cast<char>(b);
            slot = Packed(std::string_view(&byte, 1));
        }
    }
    return slot;
}

bool Encoder::PairsEncode() {
    if (pairsEncode_ < 0) {
        // One round trip of a sample surrogate pair settles this for the encoder's lifetime; where
        // it fails, NonAscii writes "?" without converting each pair.
        const std::u16string probe = u"\U00020BB7";
        pairsEncode_ = platform::AnsiDecode(platform::AnsiEncode(probe)) == probe ? 1 : 0;
    }
    return pairsEncode_ == 1;
}

void Encoder::NonAscii(std::u16string_view line, size_t from, std::string& out) {
    if (utf8_) {
        std::u16string rest(line.substr(from));
        for (char16_t& c : rest) {
            if (BreaksLine(c)) c = u' ';
        }
        out += platform::Utf8Encode(rest);
        return;
    }
    const size_t n = line.size();
    for (size_t i = from; i < n; ++i) {
        const char16_t c = line[i];
        if (c < 0x80) {
            out.push_back(BreaksLine(c) ? ' ' : static_cast<char>(c));
        } else if (IsHigh(c) && i + 1 < n && IsLow(line[i + 1])) {
            std::string bytes = "?";
            if (PairsEncode()) {
                const std::u16string pair(line.substr(i, 2));
                std::string b = platform::AnsiEncode(pair);
                if (platform::AnsiDecode(b) == pair) bytes = std::move(b);
            }
            out += bytes;
            // Skips the low half, which would otherwise add a second "?".
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            out.push_back('?');
        } else {
            Unpack(AnsiOf(c), out);
        }
    }
}

void Encoder::Line(std::u16string_view line, std::string& out) {
    // Most lines are ASCII: numbers and keywords.
    const size_t n = line.size();
    // Kept after the loop: NonAscii resumes at this unit, so the ASCII part already written is not
    // repeated.
    size_t i = 0;
    for (; i < n; ++i) {
        const char16_t c = line[i];
        if (c >= 0x80) break;
        out.push_back(BreaksLine(c) ? ' ' : static_cast<char>(c));
    }
    if (i < n) NonAscii(line, i, out);
    out += "\r\n";
}

bool WriteLines(const std::u16string& path, const TLineBuffer& lines, size_t count, bool utf8) {
    if (path.empty()) return false;
    // Encoded a megabyte at a time: the whole text is never held at once.
    constexpr size_t kPiece = 1 << 20;
    Encoder encoder(utf8);
    // Lives outside the callback so that each piece continues where the last one stopped.
    size_t k = 0;
    return SaveFileReplacing(path, [&](std::string& piece) {
        if (k == 0 && utf8) piece = BomBytes(TextEncoding::Utf8);
        // The size is tested before each line, so a piece can pass kPiece by its last line but
        // never splits one.
        for (; k < count && piece.size() < kPiece; ++k) encoder.Line(lines[k], piece);
        return k < count;
    });
}

}  // namespace jw::reply
