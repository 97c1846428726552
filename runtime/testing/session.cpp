// The session's part that is the same on every back end: the run time, its clock, its draws and boxes.

#include "runtime/testing/session.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/testing/random_sources.h"

namespace rt::testing {

using detail::Access;

// Builds the runtime on a manual clock and a counting random source, then answers the Session
// calls that need nothing from a particular back end. The methods reach the shared SessionCore
// through core(), which each back end defines. makeRuntime has to run before any call that goes
// through clock or runtime, since both start null; messages, draws and window changes can be read
// without it.
void SessionCore::makeRuntime(std::unique_ptr<detail::Platform> platform)
{
    auto manual = std::make_unique<detail::ManualClock>();
    // Taken before the move below, which leaves manual null. This pointer owns nothing: the clock
    // belongs to the runtime's options from then on.
    clock = manual.get();
    runtime = std::make_unique<detail::Runtime>(detail::Runtime::Options {
        .platform = std::move(platform),
        .clock = std::move(manual),
        .random = std::make_unique<detail::CountingRandom>(draws),
    });
}

void Session::advance(int64_t milliseconds)
{
    detail::Runtime& runtime = *core(*m_state).runtime;
    core(*m_state).clock->advance(milliseconds, [&runtime] { return runtime.ended(); });
}

int64_t Session::now() const
{
    return core(*m_state).clock->now();
}

void Session::scriptRandom(std::vector<float> values)
{
    SessionCore& state = core(*m_state);
    // The new source counts into the same draws, so the count carries on: three default draws and
    // two scripted ones give 5.
    state.runtime->setRandom(std::make_unique<detail::ScriptedRandom>(std::move(values), state.draws));
}

int Session::draws() const
{
    return core(*m_state).draws;
}

bool Session::ended() const
{
    return core(*m_state).runtime->ended();
}

int Session::exitStatus() const
{
    return core(*m_state).runtime->exitStatus();
}

const std::vector<MessageRecord>& Session::messages() const
{
    return core(*m_state).messages;
}

void Session::whileNextBoxIsUp(std::function<void()> action)
{
    core(*m_state).atBox = std::move(action);
}

void Session::answerNextBoxWith(std::vector<Key> keys)
{
    // Replaces keys set earlier and not yet used; it does not add to them.
    core(*m_state).boxKeys = std::move(keys);
}

void Session::dispatch(const std::function<void()>& handler)
{
    core(*m_state).runtime->dispatch(handler);
}

std::vector<Form*> Session::loadedForms() const
{
    return core(*m_state).runtime->loadedForms();
}

bool Session::isLoaded(Form& form) const
{
    return Access::impl(form).state() != detail::FormImpl::State::Unloaded;
}

bool Session::hasWindow(Form& form)
{
    return Access::impl(form).peer() != nullptr;
}

const std::vector<WindowChange>& Session::windowChanges() const
{
    return core(*m_state).changes;
}

}
