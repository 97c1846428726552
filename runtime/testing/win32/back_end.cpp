// The Win32 back end set up for tests: the process aware of the prefix's DPI.

#include "runtime/testing/testing.h"

#include <windows.h>

namespace rt::testing {

struct BackEnd::State { };

BackEnd::BackEnd(int, char**, bool)
    : m_state(std::make_unique<State>())
{
    // The scale is the one the prefix sets, as for the program with its manifest.
    SetProcessDPIAware();
}

BackEnd::~BackEnd() = default;

}
