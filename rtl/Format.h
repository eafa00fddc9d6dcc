#pragma once

#include "rtl/Variant.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

// The run-time library's number formatting and conversion routines, with its own pattern
// languages (never Qt's). All of them read rtl::formatSettings() for separators and currency.
namespace rtl {

// ---- Numbers to text ----

enum TFloatFormat
{
    ffGeneral,
    ffExponent,
    ffFixed,
    ffNumber,
    ffCurrency
};

// Up to 15 significant digits, no trailing zeros, the user's decimal separator; exponent form
// ("1E15", "1.5E-5") when the decimal exponent is 15 or more or below -4. NaN and infinities give
// "NAN", "INF", "-INF".
QString FloatToStr(double value);
// ffGeneral: as FloatToStr with the given precision (Digits is the minimum exponent width);
// ffExponent: "d.ddddE+ddd" with Precision significant digits and at least Digits exponent digits;
// ffFixed: Digits decimals; ffNumber: as ffFixed with thousand separators; ffCurrency: the user's
// currency format with Digits decimals. Precision (1..18) bounds the significant digits.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// Picture formatting: sections "positive;negative;zero"; 0 digit, # optional digit, . decimal
// point, , thousand grouping, E+ E- e+ e- exponent, 'text' "text" literals. An empty pattern
// gives FloatToStr. Digits are rounded half away from zero on the decimal value.
QString FormatFloat(const QString& pattern, double value);
QString FormatCurr(const QString& pattern, Currency value);
// Currency amounts: up to four decimals, no trailing zeros.
QString CurrToStr(Currency value);
QString IntToStr(int64_t value);
// Upper-case hexadecimal, at least `digits` digits; negative values as their 64-bit pattern.
QString IntToHex(int64_t value, int digits);

// ---- Text to numbers ----
// Blanks before the number are skipped; a sign, then decimal digits or "$"/"0x" hexadecimal. A
// hexadecimal text may use the whole unsigned range of the width ("$FFFFFFFF" is -1 for StrToInt).
// Raises EConvertError "'x' is not a valid integer value".
int32_t StrToInt(const QString& text);
int64_t StrToInt64(const QString& text);
std::optional<int32_t> TryStrToInt(const QString& text);
std::optional<int64_t> TryStrToInt64(const QString& text);
int32_t StrToIntDef(const QString& text, int32_t defaultValue);
int64_t StrToInt64Def(const QString& text, int64_t defaultValue);
// Decimal text with the user's decimal separator and an optional exponent, blanks around it
// allowed, no thousand separators. Raises EConvertError "'x' is not a valid floating point value".
double StrToFloat(const QString& text);
std::optional<double> TryStrToFloat(const QString& text);
double StrToFloatDef(const QString& text, double defaultValue);
// "True"/"False" in any case, or a number (not zero is True). Raises EConvertError
// "'x' is not a valid boolean value".
bool StrToBool(const QString& text);
std::optional<bool> TryStrToBool(const QString& text);

// ---- Format ----
// The run-time library's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with "*" for
// width or precision taken from the arguments and "%%" for a percent sign. Types: d (integer,
// precision = minimum digits), u (unsigned), x (hexadecimal), e (exponent, precision 15), f (fixed,
// precision 2), g (general, precision 15), n (fixed with thousand separators, precision 2), m
// (currency), s (text, precision = maximum length), p (integer as 8 hexadecimal digits).
// Argument kinds follow the directive: integers for d u x p and "*", numbers (Double, Currency,
// Date; integers too) for e f g n m, texts for s; Null and Empty count as the integer 0. A wrong
// kind or a malformed directive raises EConvertError "Format 'x' invalid or incompatible with
// argument"; a missing argument "No argument for format 'x'".
QString Format(const QString& format, std::span<const Variant> args);
QString Format(const QString& format, std::initializer_list<Variant> args);

// ---- Edit masks ----
// Applies an edit mask "mask;saveLiterals;blank" to a value. Mask characters: ! (optional
// characters as leading blanks), > upper case, < lower case, <> no case change, \ next is a
// literal, L l letter, A a letter or digit, C c any character, 0 9 digit, # digit or sign,
// : time separator, / date separator, _ blank; anything else is a literal. With saveLiterals "0"
// the value holds only the characters typed (the literals are inserted); otherwise the value holds
// the literals at their places. Positions the value does not fill are blanks (spaces): the blank
// character of the mask is what an editor shows while typing, not part of the formatted text.
QString FormatMaskText(const QString& editMask, const QString& value);

} // namespace rtl
