#pragma once

// The layer's run-time errors: their numbers, the one exception that carries them, Raise.

#include <exception>
#include <string>

namespace rt {

// The run-time error numbers the layer raises.
enum class ErrorCode : int {
    InvalidCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    Subscript = 9,
};

// The one exception type of the layer. Program code never catches it: it travels
// to the dispatch point, which reports it and ends the program.
class Error : public std::exception {
public:
    explicit Error(ErrorCode code);

    ErrorCode code() const noexcept { return m_code; }
    // The report's French description, UTF-8.
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    ErrorCode m_code;
    std::string m_text;
};

[[noreturn]] void Raise(ErrorCode code);

}
