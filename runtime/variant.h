#pragma once

// The layer's text and number types, and the conversions between them.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// Text is a string of 16-bit characters, as everywhere in the program.
using String = std::u16string;

// A number that holds either a 16-bit signed integer or a 64-bit float, and compares,
// adds and multiplies by value.
class Variant {
public:
    Variant(int16_t value);
    Variant(double value);
    // Integer literals: a 16-bit integer, an overflow error outside that range.
    Variant(int value);

    bool isInteger() const { return m_isInteger; }
    int16_t integer() const { return m_integer; }
    double value() const { return m_isInteger ? double(m_integer) : m_double; }

    friend Variant operator+(const Variant& a, const Variant& b);
    friend Variant operator*(const Variant& a, const Variant& b);
    friend bool operator==(const Variant& a, const Variant& b) { return a.value() == b.value(); }
    friend bool operator<(const Variant& a, const Variant& b) { return a.value() < b.value(); }
    friend bool operator>(const Variant& a, const Variant& b) { return a.value() > b.value(); }
    friend bool operator<=(const Variant& a, const Variant& b) { return a.value() <= b.value(); }

private:
    bool m_isInteger;
    int16_t m_integer = 0;
    double m_double = 0;
};

// Conversions to integers round to the nearest, ties to even, and raise an overflow
// error outside the target's range (NaN included).
int16_t CInt(double value);
int16_t CInt(const Variant& value);
int32_t CLng(double value);
int32_t CLng(const Variant& value);
// To single precision, once; an overflow error when the result is not finite.
float CSng(double value);
// A floating-point fault check on a computed double.
double Checked(double value);

// Number to text: decimal, no leading blank, the regional decimal separator,
// at most 15 significant digits.
String CStr(const Variant& value);
String CStr(int16_t value);
String CStr(double value);

// The leading number of a text as a double, '.' as decimal point; 0 when none leads.
double Val(std::u16string_view text);

// A one-character text.
String Chr(int code);

// The decimal separator CStr writes; the run time sets it from the system locale.
void SetDecimalSeparator(char16_t separator);
char16_t DecimalSeparator();

}
