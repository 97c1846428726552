#pragma once

// The properties of windows and controls, read and written through their owner.

#include <functional>
#include <utility>

namespace rt {

// A named value of a window or control that goes back to its owner at every read and
// write, so nothing in the program keeps a stale copy.
template <class T>
class Property {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Property(Getter get, Setter set)
        : m_get(std::move(get))
        , m_set(std::move(set))
    {
    }
    Property(const Property&) = delete;

    operator T() const { return m_get(); }
    T get() const { return m_get(); }

    Property& operator=(const T& value)
    {
        m_set(value);
        return *this;
    }
    // Assigning one property to another copies the value, not the binding.
    Property& operator=(const Property& other)
    {
        m_set(other.get());
        return *this;
    }

private:
    Getter m_get;
    Setter m_set;
};

// A value that can only be read, such as a screen metric.
template <class T>
class ReadOnly {
public:
    using Getter = T (*)();

    constexpr explicit ReadOnly(Getter get)
        : m_get(get)
    {
    }

    operator T() const { return m_get(); }
    T get() const { return m_get(); }

private:
    Getter m_get;
};

}
