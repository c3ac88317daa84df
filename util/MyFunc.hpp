// Text and number helpers shared by every layer.
//
// All text is UTF-16 (std::u16string); indexes are 0-based and count UTF-16
// code units; a position that is not found is -1. Conversions never throw:
// text that is not a valid number converts to 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace jw {

bool TextToBool(std::u16string_view text);
std::u16string BoolToText(bool value);

// Leading spaces, optional sign, then decimal digits or a hexadecimal number
// introduced by "$", "x", "X", "0x" or "0X" (up to 8 digits, a 32-bit
// pattern). Anything else, trailing spaces included, gives 0.
int32_t TextToInt(std::u16string_view text);
// The same syntax; false (and value 0) for a text that is not an integer, so
// that "0" and "00" can be told from "x".
bool TryTextToInt(std::u16string_view text, int32_t& value);
std::u16string IntToText(int32_t value);

// Leading spaces, sign, digits, optional "." and digits, optional exponent.
// The decimal separator is always ".".
double TextToFloat(std::u16string_view text);
// The general form with at most 15 significant digits, rounded: no trailing
// zeros and no point without a fraction; fixed notation unless the decimal
// exponent is 15 or more or below -4, then mantissa, "E" and the exponent.
// Zero (also -0) is "0", NaN "NAN", infinities "INF" and "-INF"; "." is
// always the separator.
std::u16string FloatToText(double value);
// FloatToText's text written to out[0, kRealTextMax) without allocating;
// returns its length.
inline constexpr size_t kRealTextMax = 32;
size_t FormatReal(double value, char16_t* out);

double RoundDigits(int32_t digits, int32_t mode, double value);
double PointDistance(double x1, double y1, double x2, double y2);

int32_t TextLength(std::u16string_view text);
// The code unit at index as a text of length 1; an index outside the text
// gives the empty text.
std::u16string CharAt(std::u16string_view text, int32_t index);
int32_t TextPos(std::u16string_view part, std::u16string_view text);
std::u16string TextFrom(std::u16string_view text, int32_t start);
std::u16string TextMid(std::u16string_view text, int32_t start, int32_t count);
std::u16string StripSpaces(std::u16string_view text);

// The folder part of a path, its trailing separator ("\\", "/") or drive
// colon included; empty for a bare file name.
std::u16string FolderOf(std::u16string_view path);
bool IsHalfWidth(std::u16string_view ch);
// 1 high surrogate, 2 low surrogate, 0 anything else (the empty text too).
int32_t SurrogateKind(std::u16string_view ch);

// Copies at most capacity - 1 code units and a terminating 0; nothing when
// capacity is below 1.
void TextToBuffer(char16_t* buffer, int32_t capacity, std::u16string_view text);

// "A".."Z", "AA".."ZZ" for 1..702; the empty text outside that range.
std::u16string ColumnLetters(int32_t column);

bool FileThere(const std::u16string& fileName);
bool RemoveFile(const std::u16string& fileName);

// True while the Escape key is held down (asynchronous key state on Windows;
// false elsewhere unless a test holds it through EscapeSeam).
bool EscapePressed();

// The value 0 to 15 of a hexadecimal digit in either case; -1 for any other
// code unit.
constexpr int32_t HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The uppercase hexadecimal digit of the low four bits of `value`.
constexpr char16_t HexDigitChar(int32_t value) {
    return u"0123456789ABCDEF"[value & 15];
}

constexpr int32_t MakeRGB(int32_t r, int32_t g, int32_t b) {
    return r + 256 * g + 65536 * b;
}

}  // namespace jw
