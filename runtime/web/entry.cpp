// The program's entry in a page: the run time outlives main, which returns
// to the browser once the start-up window shows; the page's events drive it from then on.

#include "runtime/core/runtime.h"

namespace rt {

namespace detail {

namespace {

std::unique_ptr<Runtime> g_runtime;

}

int run(int, char**, std::shared_ptr<Form> (*makeStartup)())
{
    std::unique_ptr<Platform> platform = createPlatform();
    if (!platform)
        return 1;
    g_runtime = std::make_unique<Runtime>(Runtime::Options { .platform = std::move(platform) });
    g_runtime->start(makeStartup());
    return g_runtime->exitStatus() >= 0 ? g_runtime->exitStatus() : 0;
}

}

}
