/*
 * Runs the layer under test control: a Session builds a Runtime on a manual clock, counts its
 * random draws and answers its message boxes. State holds what these share. The random sources
 * write to its draw counter by reference, and a zero-interval timer records and accepts boxes from
 * inside their own event loops, so a handler blocked in MsgBox goes on without help.
 */
#include "testing.h"

#include "impl.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <deque>

namespace rt::testing {

using detail::Runtime;

namespace {

class ScriptedRandom final : public detail::RandomSource {
public:
    explicit ScriptedRandom(std::vector<float> values, int& draws)
        : m_values(values.begin(), values.end())
        , m_draws(draws)
    {
    }
    float next() override
    {
        // Counted before the check, so the draw that fails counts too: two scripted values and
        // three draws leave 3.
        ++m_draws;
        if (m_values.empty())
            Raise(ErrorCode::InvalidCall); // the test drew more than it scripted
        float value = m_values.front();
        m_values.pop_front();
        return value;
    }

private:
    std::deque<float> m_values;
    int& m_draws;
};

class CountingRandom final : public detail::RandomSource {
public:
    explicit CountingRandom(int& draws)
        : m_draws(draws)
    {
    }
    float next() override
    {
        ++m_draws;
        return m_inner.next();
    }

private:
    detail::DefaultRandom m_inner;
    int& m_draws;
};

}

struct Session::State {
    // Owned by the runtime, which received it in its options; it dangles once the runtime is
    // reset.
    detail::ManualClock* clock = nullptr;
    std::unique_ptr<Runtime> runtime;
    int draws = 0;
    std::vector<MessageRecord> messages;
    QTimer answerer;
};

Session::Session()
    : m_state(std::make_unique<State>())
{
    auto clock = std::make_unique<detail::ManualClock>();
    // Taken before the move below, which empties the local pointer.
    m_state->clock = clock.get();
    Runtime::Options options;
    options.clock = std::move(clock);
    options.random = std::make_unique<CountingRandom>(m_state->draws);
    m_state->runtime = std::make_unique<Runtime>(std::move(options));
    // Answers every modal box as soon as its loop runs, and keeps what it showed.
    m_state->answerer.setInterval(0);
    QObject::connect(&m_state->answerer, &QTimer::timeout, [state = m_state.get()] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box && box->isVisible()) {
                // Recorded before accept(), which hides the box; the visibility test then keeps a
                // later tick from recording it twice.
                state->messages.push_back({ box->windowTitle(), box->text(), int(box->icon()) });
                box->accept();
            }
        }
    });
    m_state->answerer.start();
}

Session::~Session()
{
    // The runtime goes while the State still stands, because its random source refers to draws.
    // Widgets left to deleteLater() are then deleted here, as no loop may run again to do it.
    m_state->answerer.stop();
    m_state->runtime.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Session::startForm(std::shared_ptr<Form> form)
{
    m_state->runtime->start(std::move(form));
}

void Session::advance(int64_t milliseconds)
{
    m_state->clock->advance(milliseconds);
}

int64_t Session::now() const
{
    return m_state->clock->now();
}

void Session::scriptRandom(std::vector<float> values)
{
    // The counter is not reset: two draws before the script and three from it make 5.
    m_state->runtime->setRandom(std::make_unique<ScriptedRandom>(std::move(values), m_state->draws));
}

int Session::draws() const
{
    return m_state->draws;
}

bool Session::ended() const
{
    return m_state->runtime->ended();
}

int Session::exitStatus() const
{
    return m_state->runtime->exitStatus();
}

const std::vector<MessageRecord>& Session::messages() const
{
    return m_state->messages;
}

void Session::dispatch(const std::function<void()>& handler)
{
    m_state->runtime->dispatch(handler);
}

std::vector<Form*> Session::loadedForms() const
{
    return m_state->runtime->loadedForms();
}

bool Session::isLoaded(Form& form) const
{
    return detail::Access::impl(form).state != detail::FormImpl::State::Unloaded;
}

void Session::processEvents()
{
    QCoreApplication::processEvents();
    // processEvents() alone does not carry out deferred deletes when no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* widget(Form& form)
{
    return detail::Access::impl(form).window;
}

QWidget* widget(Control& control)
{
    return detail::Access::impl(control).widget;
}

}
