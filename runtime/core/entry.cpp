// The program's entry, on whichever back end the program links with: built
// into each back end's library, so the rules never name a back end.

#include "runtime/core/runtime.h"

namespace rt {

namespace detail {

int run(int, char**, std::shared_ptr<Form> (*makeStartup)())
{
    // The program takes no command-line argument: the back end gets none either.
    std::unique_ptr<Platform> platform = createPlatform();
    if (!platform)
        return 1;
    return runProgram(std::move(platform), makeStartup);
}

}

}
