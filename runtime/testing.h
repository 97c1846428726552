#pragma once

// Test support: the layer with a manual clock and a scripted random sequence, and the
// native widgets behind forms and controls, so tests can drive them as a user would.

#include "forms.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace rt::testing {

struct MessageRecord {
    QString title;
    QString text;
    int icon = 0; // QMessageBox::Icon
};

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the program with F as start-up window: load, show, Form_Activate.
    template<class F>
    std::shared_ptr<F> start()
    {
        auto form = New<F>();
        startForm(form);
        return form;
    }
    void startForm(std::shared_ptr<Form> form);

    // Fires every tick due within the next milliseconds, in time order.
    void advance(int64_t milliseconds);
    int64_t now() const;

    // Rnd returns these in order, then raises an error; draws() counts them.
    void scriptRandom(std::vector<float> values);
    int draws() const;

    bool ended() const;
    int exitStatus() const;
    // Every message box shown, answered at once with OK.
    const std::vector<MessageRecord>& messages() const;

    // Runs a handler through the dispatch point, as an event from the platform would.
    void dispatch(const std::function<void()>& handler);

    // Forms currently loaded, in load order.
    std::vector<Form*> loadedForms() const;
    bool isLoaded(Form& form) const;

    // Lets posted events (deferred deletes, window activation) happen.
    void processEvents();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

QWidget* widget(Form& form);
QWidget* widget(Control& control);

}
