// The web back end set up for tests: the page the test runner opened, as it is.

#include "runtime/testing/testing.h"

namespace rt::testing {

struct BackEnd::State { };

BackEnd::BackEnd(int, char**, bool)
    : m_state(std::make_unique<State>())
{
}

BackEnd::~BackEnd() = default;

}
