// The program's entry and the host, on whichever back end the program links with: built
// into each back end's library, so the rules never name a back end.

#include "runtime/host.h"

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

Host::Host(Options options)
{
    std::unique_ptr<detail::Platform> platform
        = detail::createPlatform({ .spritesAsWidgets = options.spritesAsWidgets });
    if (!platform)
        Raise(ErrorCode::InvalidCall);
    m_runtime = std::make_unique<detail::Runtime>(detail::Runtime::Options { .platform = std::move(platform) });
}

Host::~Host() = default;

void Host::dispatch(const std::function<void()>& handler)
{
    m_runtime->dispatch(handler);
}

bool Host::ended() const
{
    return m_runtime->ended();
}

int Host::exec()
{
    return m_runtime->platform().exec();
}

}
