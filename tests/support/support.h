#pragma once

// What several behaviour tests share: the wizard's summary, a driver that walks the
// wizard as a user would, a recorder of the windows shown, and text for messages.

#include "runtime/testing/testing.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "wizard/fmorvaline.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

using rt::String;
using rt::testing::Key;
using rt::testing::Session;

inline const String CRLF = u"\r\n";

inline String summary(const String& name, const String& penguins, const String& loukoums)
{
    return u"Vérification des informations :" + CRLF + u"   Nom : " + name + CRLF + u"   Nombre de pingouins : "
        + penguins + CRLF + u"   Nombre de loukoums : " + loukoums + CRLF + CRLF
        + u"Ces informations sont-elles correctes ?";
}

// A count as the summary writes it, with the system's decimal separator.
inline String decimal(const String& whole, const String& fraction)
{
    return whole + String(1, rt::DecimalSeparator()) + fraction;
}

// For failure messages: UTF-8, a lone surrogate as U+FFFD.
inline std::string utf8(const String& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The wizard from its start, driven from the keyboard as a user would: each answer
// replaces the input's text (select all, then type, or paste), then Enter.
class Wizard {
public:
    explicit Wizard(Session& session)
        : session(session)
        , w(session.start<FMorvaline>())
    {
    }

    int step() const { return w->Etape.integer(); }
    void enter() { session.press(*w, Key::Enter); }
    void escape() { session.press(*w, Key::Escape); }
    // Over the whole input through the clipboard, as ctrl+a then ctrl+v.
    void paste(const String& text)
    {
        session.setClipboard(text);
        session.press(*w, Key::A, rt::testing::WithControl);
        session.press(*w, Key::V, rt::testing::WithControl);
    }
    void answer(const String& text, bool pasted = false)
    {
        if (pasted)
            paste(text);
        else
            session.retype(w->TextSaisie, text);
        enter();
    }

    // From the welcome, or from the name after "Non", to the summary; a count left out
    // keeps the one proposed.
    void toSummary(const String& name, const std::optional<String>& penguins = {},
        const std::optional<String>& loukoums = {}, bool pasted = false)
    {
        if (step() == 0)
            enter();
        answer(name, pasted);
        if (penguins)
            answer(*penguins);
        else
            enter();
        if (loukoums)
            answer(*loukoums);
        else
            enter();
    }
    // "Oui", by Enter: the button has the focus at the summary.
    void yes() { enter(); }
    void launch(const String& penguins, const String& loukoums)
    {
        toSummary(u"Ana", penguins, loukoums);
        yes();
    }

    // The program's windows of one class, in load order.
    template <class F>
    std::vector<F*> windows() const
    {
        std::vector<F*> found;
        for (rt::Form* form : session.loadedForms())
            if (auto* window = dynamic_cast<F*>(form))
                found.push_back(window);
        return found;
    }
    // The penguins, then the loukoums.
    std::vector<rt::Form*> sprites() const
    {
        std::vector<rt::Form*> found;
        for (FImage* penguin : windows<FImage>())
            found.push_back(penguin);
        for (FImage2* loukoum : windows<FImage2>())
            found.push_back(loukoum);
        return found;
    }

    Session& session;
    std::shared_ptr<FMorvaline> w;
};

// The top-level windows shown and hidden from its creation on, in the platform's order.
class ShowRecorder {
public:
    explicit ShowRecorder(const Session& session)
        : m_session(session)
        , m_from(session.windowChanges().size())
    {
    }
    // "show Stop !", "hide Morvaline"...
    std::vector<std::string> seen() const
    {
        std::vector<std::string> found;
        for (size_t i = m_from; i < m_session.windowChanges().size(); ++i) {
            const rt::testing::WindowChange& change = m_session.windowChanges()[i];
            found.push_back((change.shown ? "show " : "hide ") + utf8(change.title));
        }
        return found;
    }
    // Each show, with the window's place at that moment.
    std::vector<rt::testing::WindowChange> shows() const
    {
        std::vector<rt::testing::WindowChange> found;
        for (size_t i = m_from; i < m_session.windowChanges().size(); ++i)
            if (m_session.windowChanges()[i].shown)
                found.push_back(m_session.windowChanges()[i]);
        return found;
    }

private:
    const Session& m_session;
    size_t m_from;
};

}
