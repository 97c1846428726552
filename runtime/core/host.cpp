// The host, the same on every back end: built into each back end's library beside its entry.

#include "runtime/host.h"

#include "runtime/core/runtime.h"

namespace rt {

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
