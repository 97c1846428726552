// The face's conversions between numbers and text: CInt, CLng, CSng, CStr, Val, Chr.

#include "runtime/variant.h"

#include "runtime/error.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace rt {

namespace {

char16_t g_separator = u'.';

}

// To the nearest integer of T, ties to even; an overflow error outside T (NaN included).
template <class T>
static T rounded(double value)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    double nearest = std::nearbyint(value);
    // Tested after rounding: for int16_t, 32767.4 becomes 32767 and fits, while 32767.5 becomes
    // 32768 and is refused. The negated form catches NaN, which fails any comparison.
    if (!(nearest >= double(std::numeric_limits<T>::min()) && nearest <= double(std::numeric_limits<T>::max())))
        Raise(ErrorCode::Overflow);
    return T(nearest);
}

int16_t CInt(double value)
{
    return rounded<int16_t>(value);
}

int16_t CInt(const Variant& value)
{
    return value.isInteger() ? value.integer() : CInt(value.value());
}

int32_t CLng(double value)
{
    return rounded<int32_t>(value);
}

int32_t CLng(const Variant& value)
{
    return value.isInteger() ? value.integer() : CLng(value.value());
}

float CSng(double value)
{
    float single = float(Checked(value));
    // A finite double can still be too large for a float: 1e39 turns infinite and raises the error
    // here.
    if (!std::isfinite(single))
        Raise(ErrorCode::Overflow);
    return single;
}

double Checked(double value)
{
    if (!std::isfinite(value))
        Raise(ErrorCode::Overflow);
    return value;
}

String CStr(int16_t value)
{
    std::string digits = std::to_string(value);
    return String(digits.begin(), digits.end());
}

String CStr(double value)
{
    if (value == 0)
        return u"0"; // never "-0"
    if (std::isnan(value))
        return u"NaN";
    if (std::isinf(value))
        return value > 0 ? u"Inf" : u"-Inf";
    // As printf's %.15G, whatever the C library's locale: its decimal point (any run of
    // bytes that is no digit, sign or exponent mark, possibly several) becomes the
    // platform's separator, and the exponent gets two digits at least, as some C
    // libraries write three.
    char buffer[48];
    const int length = std::snprintf(buffer, sizeof buffer, "%.15g", value);
    String text;
    bool inPoint = false;
    int i = 0;
    for (; i < length && buffer[i] != 'e' && buffer[i] != 'E'; ++i) {
        const char c = buffer[i];
        const bool plain = (c >= '0' && c <= '9') || c == '-';
        if (!plain && !inPoint)
            text += g_separator;
        inPoint = !plain;
        if (plain)
            text += char16_t(c);
    }
    if (i < length) {
        text += u'E';
        ++i;
        if (i < length && (buffer[i] == '+' || buffer[i] == '-'))
            text += char16_t(buffer[i++]);
        while (i < length - 2 && buffer[i] == '0')
            ++i;
        for (; i < length; ++i)
            text += char16_t(buffer[i]);
    }
    return text;
}

String CStr(const Variant& value)
{
    return value.isInteger() ? CStr(value.integer()) : CStr(value.value());
}

double Val(std::u16string_view text)
{
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;

    // Copy the leading number as digits and an exponent, with no decimal point, which
    // strtod reads alike in every C locale.
    std::string number;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long magnitude = 0; // decimal exponent of the first significant digit, roughly
    long long fractionDigits = 0;
    bool seenSignificant = false;
    bool anyDigit = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        anyDigit = true;
        if (text[i] != u'0')
            seenSignificant = true;
        if (seenSignificant)
            ++magnitude;
        number += char(text[i]);
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        std::string fraction;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            anyDigit = true;
            if (!seenSignificant) {
                if (text[i] == u'0')
                    --magnitude;
                else
                    seenSignificant = true;
            }
            fraction += char(text[i]);
        }
        number += fraction;
        fractionDigits = (long long)fraction.size();
    }
    if (!anyDigit || !seenSignificant)
        return negative && anyDigit ? -0.0 : 0.0;
    long long exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            expNegative = text[j] == u'-';
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            for (; j < text.size() && isDigit(text[j]); ++j)
                exponent = std::min<long long>(exponent * 10 + (text[j] - u'0'), 100000);
            if (expNegative)
                exponent = -exponent;
            magnitude += exponent;
        }
    }
    number += "e" + std::to_string(exponent - fractionDigits);

    errno = 0;
    double result = std::strtod(number.c_str(), nullptr);
    // Out of range: beyond the largest double, or below the smallest subnormal.
    if (errno == ERANGE && (std::isinf(result) || result == 0))
        result = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -result : result;
}

String Chr(int code)
{
    if (code < 0 || code > 0xFFFF)
        Raise(ErrorCode::InvalidCall);
    return String(1, char16_t(code));
}

void SetDecimalSeparator(char16_t separator)
{
    g_separator = separator;
}

char16_t DecimalSeparator()
{
    return g_separator;
}

}
