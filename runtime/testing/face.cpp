// What every back end's test face does alike with a message box and with queued input.

#include "runtime/testing/face.h"

namespace rt::testing {

// Records a test's message box, runs the one-time action, and only then reads boxKeys, so the
// action can still set keys for this very box. Inputs given through queued are handled once
// processEvents runs.
void answerBox(SessionCore& state, MessageRecord shown, const BoxAnswer& answer)
{
    state.messages.push_back(std::move(shown));
    if (state.atBox) {
        std::function<void()> action = std::move(state.atBox);
        state.atBox = nullptr;
        action();
    }
    if (state.boxKeys.empty()) {
        answer.accept();
        return;
    }
    std::vector<Key> keys = std::move(state.boxKeys);
    state.boxKeys.clear();
    answer.keys(keys);
}

void queueInputs(SessionCore& state, const std::function<void()>& inputs)
{
    const bool was = state.queueing;
    state.queueing = true;
    inputs();
    // Restoring the old value rather than false keeps an outer call queueing.
    state.queueing = was;
}

void Session::queued(const std::function<void()>& inputs)
{
    queueInputs(core(*m_state), inputs);
    processEvents();
}

}
