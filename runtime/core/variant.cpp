// Variant's values and its arithmetic, which widens out of the 16-bit range.

#include "runtime/variant.h"

#include "runtime/error.h"

#include <limits>

namespace rt {

namespace {

Variant fromDouble(double value)
{
    return Variant(Checked(value));
}

}

Variant::Variant(int16_t value)
    : m_isInteger(true)
    , m_integer(value)
{
}

Variant::Variant(double value)
    : m_isInteger(false)
    , m_double(value)
{
}

// Unlike the arithmetic below, an int outside 16 bits raises Overflow here: 40000 is refused, not
// widened.
Variant::Variant(int value)
    : m_isInteger(true)
{
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        Raise(ErrorCode::Overflow);
    m_integer = int16_t(value);
}

// Integer arithmetic that leaves the 16-bit range widens to a double rather than failing.
static Variant integerResult(int result)
{
    if (result >= std::numeric_limits<int16_t>::min() && result <= std::numeric_limits<int16_t>::max())
        return Variant(int16_t(result));
    return Variant(double(result));
}

Variant operator+(const Variant& a, const Variant& b)
{
    if (a.isInteger() && b.isInteger())
        return integerResult(int(a.integer()) + int(b.integer()));
    return fromDouble(a.value() + b.value());
}

Variant operator*(const Variant& a, const Variant& b)
{
    // The product is formed in int, where even -32768 * -32768 fits; 200 * 200 becomes the double
    // 40000.
    if (a.isInteger() && b.isInteger())
        return integerResult(int(a.integer()) * int(b.integer()));
    return fromDouble(a.value() * b.value());
}

}
