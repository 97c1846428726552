// Val and CStr on arbitrary input: the bytes as UTF-16 text, as UTF-8 text and as a raw
// double. Val must read exactly the leading number that strtod reads, CStr must write
// text that Val reads back as the value rounded to 15 significant digits, and the
// integer conversions must fail exactly outside their range. Any violation traps.
#include "runtime/error.h"
#include "runtime/variant.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using rt::String;

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

double val(std::u16string_view text)
{
    try {
        return rt::Val(text);
    } catch (...) {
        __builtin_trap();
    }
}

template <class T>
String cstr(const T& value)
{
    try {
        return rt::CStr(value);
    } catch (...) {
        __builtin_trap();
    }
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Val skips these before the number.
bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The leading number in the form Val accepts (sign, digits, '.' fraction, exponent only
// when digits follow the 'e'), as ASCII for strtod; empty when no digit leads.
std::string numberPrefix(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        number += char(text[i++]);
    size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++digits)
        number += char(text[i]);
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++digits)
            number += char(text[i]);
    }
    if (digits == 0)
        return {};
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            exponent += char(text[j++]);
        if (j < text.size() && isDigit(text[j])) {
            for (; j < text.size() && isDigit(text[j]); ++j)
                exponent += char(text[j]);
            number += exponent;
        }
    }
    return number;
}

// Nothing that a user could take for a different number: no blank around it, no "-0".
void checkPlainText(const String& text)
{
    check(!text.empty());
    check(text.front() != u' ' && text.back() != u' ');
    check(text != u"-0");
}

// [-]digits[sep digits][E(+|-)digits], at most 15 significant digits.
void checkShape(const String& text, char16_t separator)
{
    size_t i = 0;
    if (i < text.size() && text[i] == u'-')
        ++i;
    int significant = 0;
    bool leading = true;
    auto digits = [&](bool mantissa) {
        size_t start = i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            if (mantissa && (text[i] != u'0' || !leading)) {
                leading = false;
                ++significant;
            }
        }
        check(i > start);
    };
    digits(true);
    if (i < text.size() && text[i] == separator) {
        ++i;
        digits(true);
    }
    if (i < text.size() && text[i] == u'E') {
        ++i;
        check(i < text.size() && (text[i] == u'+' || text[i] == u'-'));
        ++i;
        digits(false);
    }
    check(i == text.size());
    check(significant <= 15);
}

double readBack(String text, char16_t separator)
{
    for (char16_t& c : text) {
        if (c == separator)
            c = u'.';
    }
    return val(text);
}

const char16_t kSeparators[] = { u'.', u',', u'\u066B' };

template <class Int, class Convert>
void checkRounding(double x, double low, double high, Convert convert)
{
    const double rounded = std::nearbyint(x); // ties to even in the default mode
    const bool fits = rounded >= low && rounded <= high;
    Int result = 0;
    bool raised = false;
    try {
        result = convert(x);
    } catch (const rt::Error& error) {
        check(error.code() == rt::ErrorCode::Overflow);
        raised = true;
    } catch (...) {
        __builtin_trap();
    }
    check(raised == !fits);
    if (!raised)
        check(double(result) == rounded);
}

void checkNumber(double x)
{
    const rt::Variant variant(x);
    check(variant.value() == x || (std::isnan(x) && std::isnan(variant.value())));
    for (char16_t separator : kSeparators) {
        rt::SetDecimalSeparator(separator);
        const String text = cstr(variant);
        checkPlainText(text);
        check(text == cstr(x));
        if (!std::isfinite(x))
            continue;
        checkShape(text, separator);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.15g", x);
        check(readBack(text, separator) == std::strtod(printed, nullptr));
    }
    rt::SetDecimalSeparator(u'.');

    checkRounding<int32_t>(x, -2147483648.0, 2147483647.0, [](double v) { return rt::CLng(v); });
    checkRounding<int16_t>(x, -32768.0, 32767.0, [](double v) { return rt::CInt(v); });
    const double rounded = std::nearbyint(x);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return;
    const int16_t whole = rt::CInt(x);
    const String text = cstr(whole);
    checkPlainText(text);
    check(text == cstr(rt::Variant(whole)));
    check(text == cstr(double(whole))); // a whole float reads as the integer would
    check(val(text) == double(whole));
}

void checkText(std::u16string_view text)
{
    const double x = val(text);
    check(!std::isnan(x));
    const std::string prefix = numberPrefix(text);
    const double expected = prefix.empty() ? 0.0 : std::strtod(prefix.c_str(), nullptr);
    check(x == expected);
    checkNumber(x);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    String units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    checkText(units);

    const QString decoded = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkText(std::u16string_view(reinterpret_cast<const char16_t*>(decoded.utf16()), size_t(decoded.size())));

    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        checkNumber(raw);
    }
    return 0;
}
