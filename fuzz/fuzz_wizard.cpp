// Drives the real wizard through the test face (offscreen, on Qt) with a sequence of user events decoded
// from the input, and checks the wizard's rules after every one: no run-time error, steps
// moving only as the buttons allow, the Next button enabled exactly for a non-empty input,
// the summary built from what was typed, counts within 0..50, a launch with as many
// windows as asked. Any violation traps.
#include "runtime/testing/testing.h"
#include "stop/fin.h"
#include "wizard/fmorvaline.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using rt::String;
using rt::testing::Key;
using rt::testing::NoModifier;
using rt::testing::WithControl;
using rt::testing::WithShift;

namespace {

constexpr int kMaxEvents = 64;
constexpr int kMaxText = 16;

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool more() const { return m_at < m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    char16_t unit() { return char16_t(byte() | byte() << 8); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// What bytes 0..31 type: control characters, blanks of other scripts, RTL text and marks,
// digits of other scripts, combining marks, emoji, lone surrogates and a few counts.
// clang-format off
const char16_t* const kPieces[32] = {
    u"\t", u"\r", u"\n", u"\r\n", u"\x01", u"\x1b", u"\b", u"\u0000",
    u"\u00a0", u"\u3000", u"\u2028", u"\ufeff", u"\u200f", u"\u202e", u"\u05d0\u05d1", u"\u0627\u0644",
    u"\u0661", u"\uff11", u"\u066b", u"\u0301", u"\U0001F427", u"\U0001F600\u200d\U0001F525", u"\xd83d", u"\xdc27",
    u"1e308", u"1e999", u"-1e999", u"32767.5", u"-32768.5", u"2.5", u"0.5", u"50",
};
// clang-format on

// A text of up to kMaxText pieces: printable ASCII as itself, 0..31 from kPieces, and
// anything else as the raw UTF-16 unit in the next two bytes.
String readText(Reader& in)
{
    String text;
    const int length = in.byte() % (kMaxText + 1);
    for (int i = 0; i < length && in.more(); ++i) {
        const uint8_t b = in.byte();
        if (b >= 0x20 && b < 0x7F)
            text += char16_t(b);
        else if (b < 0x20)
            text += kPieces[b];
        else
            text += in.unit();
    }
    return text;
}

struct Chord {
    Key key;
    unsigned modifiers;
};

// Editing keys and shortcuts of a line edit, and the keys that press a focused button.
// clang-format off
const Chord kChords[] = {
    { Key::Left, 0 }, { Key::Right, 0 }, { Key::Home, 0 }, { Key::End, 0 },
    { Key::Delete, 0 }, { Key::Home, WithShift }, { Key::End, WithShift },
    { Key::Left, WithShift }, { Key::Z, WithControl },
    { Key::Z, WithControl | WithShift }, { Key::Y, WithControl },
    { Key::X, WithControl }, { Key::C, WithControl }, { Key::V, WithControl },
    { Key::Space, 0 }, { Key::Backspace, WithControl }, { Key::Delete, WithControl },
    { Key::K, WithControl }, { Key::Insert, WithShift }, { Key::Delete, WithShift },
    { Key::Left, WithControl }, { Key::Enter, WithControl },
    { Key::Escape, WithShift }, { Key::KeypadEnter, 0 },
};
// clang-format on

const String kInformation = u"Desole, l'annulation n'a pas encore été implémenté.";

// The count shown for a typed penguin count: Val, then the clamp to 0..50.
String shownPenguins(const String& typed)
{
    const double value = rt::Val(typed);
    if (value < 0)
        return u"0";
    if (value > 50)
        return u"50";
    return rt::CStr(value);
}

// The typed loukoum count: Val, rounded half to even, saturated, then clamped to 0..50.
int loukoums(const String& typed)
{
    const double rounded = std::nearbyint(rt::Val(typed));
    return rounded < 0 ? 0 : rounded > 50 ? 50 : int(rounded);
}

// A count written by CStr, within 0..50.
double readCount(const String& text)
{
    check(!text.empty());
    std::string ascii;
    for (char16_t c : text) {
        check(c < 0x80 || c == rt::DecimalSeparator());
        ascii += c == rt::DecimalSeparator() ? '.' : char(c);
    }
    char* end = nullptr;
    const double value = std::strtod(ascii.c_str(), &end);
    check(*end == '\0');
    check(value >= 0 && value <= 50);
    return value;
}

class Drive {
public:
    explicit Drive(Reader& in)
        : m_in(in)
    {
        m_session->setClipboard({}); // nothing carried over from an earlier input
        m_wizard = m_session->start<FMorvaline>();
        check(m_session->hasWindow(*m_wizard) && m_session->onScreen(*m_wizard));
        verify(0, false);
    }

    ~Drive()
    {
        m_wizard.reset();
        m_session.reset();
    }

    // One event and the checks after it; false when this session is over.
    bool step()
    {
        const int before = m_wizard->Etape.integer();
        m_typedBefore = input();
        const bool mayMove = apply();
        m_session->processEvents();
        static const bool trace = [] {
            const char* value = std::getenv("MORVALINE_FUZZ_TRACE");
            return value && std::string(value) == "1";
        }();
        if (trace) // to read what a reproducer does
            std::fprintf(stderr, "op %d: step %d -> %d, %zu units in the input%s\n", m_op, before,
                m_closed ? -1 : m_wizard->Etape.integer(), input().size(), m_closed ? ", closed" : "");
        if (m_closed) {
            check(m_session->ended() && m_session->exitStatus() == 0 && m_session->loadedForms().empty());
            check(!m_session->hasWindow(*m_wizard));
            checkMessages();
            return false;
        }
        verify(before, mayMove);
        return m_wizard->Etape.integer() != 5;
    }

private:
    // What the input shows.
    String input() { return m_session->shown(m_wizard->TextSaisie); }

    // A click at a point of a control, in its window.
    void clickIn(rt::Control& control, int x, int y, bool twice)
    {
        const rt::testing::Rect at = m_session->geometry(control);
        if (twice)
            m_session->doubleClick(*m_wizard, at.x + x, at.y + y);
        else
            m_session->click(*m_wizard, at.x + x, at.y + y);
    }

    // Returns whether the event may press a button.
    bool apply()
    {
        rt::testing::Session& session = *m_session;
        FMorvaline& w = *m_wizard;
        const uint8_t op = m_op = m_in.byte() % 16;
        switch (op) {
        case 0:
            session.type(w, readText(m_in));
            return false;
        case 1: // the whole text with one key, as a compose sequence gives it
        case 2:
            session.commit(w, readText(m_in));
            return false;
        case 3:
        case 15:
            session.press(w, Key::Enter);
            return true;
        case 4:
            session.press(w, Key::Escape);
            return true;
        case 5: {
            const bool back = m_in.byte() & 1;
            session.press(w, back ? Key::BackTab : Key::Tab, back ? WithShift : NoModifier);
            return false;
        }
        case 6:
            session.press(w, Key::Backspace);
            return false;
        case 7:
            session.press(w, Key::A, WithControl);
            return false;
        case 8:
            session.click(w.Suiv);
            return true;
        case 9:
            session.click(w.Annuler);
            return true;
        case 10:
            m_closed = true;
            session.close(w);
            return false;
        case 11: {
            const Chord& chord = kChords[m_in.byte() % std::size(kChords)];
            session.press(w, chord.key, chord.modifiers);
            return true;
        }
        case 12: { // a click in the input, the message area or the label
            const uint8_t which = m_in.byte();
            const int x = m_in.byte() % 64;
            const int y = m_in.byte() % 16;
            rt::Control& target = which % 3 == 1 ? static_cast<rt::Control&>(w.Text)
                : which % 3 == 2                 ? static_cast<rt::Control&>(w.Label)
                                                 : static_cast<rt::Control&>(w.TextSaisie);
            clickIn(target, x, y, which & 4);
            return false;
        }
        case 13: // select all and type: how a user replaces a count
            session.press(w, Key::A, WithControl);
            session.type(w, readText(m_in));
            return false;
        default: // 14
            session.press(w, Key::Delete);
            return false;
        }
    }

    void checkMessages()
    {
        const auto& messages = m_session->messages();
        for (; m_seen < messages.size(); ++m_seen)
            check(messages[m_seen].title == u"Information" && messages[m_seen].text == kInformation);
    }

    void verify(int before, bool mayMove)
    {
        rt::testing::Session& session = *m_session;
        FMorvaline& w = *m_wizard;
        check(session.exitStatus() != 1);
        checkMessages();
        check(!session.ended());
        check(w.Etape.isInteger());
        const int now = w.Etape.integer();
        check(now >= 0 && now <= 5);
        if (now != before) {
            check(mayMove);
            check(now == before + 1 || (before == 4 && now == 1));
            if (before >= 1 && before <= 3)
                check(!m_typedBefore.empty()); // Next was enabled
        }
        if (before == 1 && now == 2) {
            m_name = m_typedBefore;
            check(w.Nom == m_name);
        }
        if (before == 2 && now == 3) {
            m_penguins = m_typedBefore;
            check(!w.NbImage.isInteger() && w.NbImage.value() == rt::Val(m_penguins));
        }
        if (before == 3 && now == 4) {
            m_loukoums = m_typedBefore;
            checkSummary();
        }
        if (before == 4 && now == 1) {
            check(session.shown(w.Suiv) == u"Suivant >>" && session.shown(w.Annuler) == u"Annuler");
            check(input() == w.Nom);
        }
        if (now == 5) {
            checkLaunch();
            return;
        }
        const bool asking = now >= 1 && now <= 3;
        check(session.onScreen(w.TextSaisie) == asking);
        if (asking) {
            check(w.TextSaisie.Text.get() == input());
            const bool filled = !input().empty();
            check(session.enabled(w.Suiv) == filled && w.Suiv.Enabled == filled);
        } else {
            check(session.enabled(w.Suiv));
        }
    }

    void checkSummary()
    {
        const String CRLF = u"\r\n";
        const String text = m_wizard->Text.Text;
        const String head = u"Vérification des informations :" + CRLF + u"   Nom : " + m_name + CRLF;
        check(text.compare(0, head.size(), head) == 0);
        const String penguinLine = u"   Nombre de pingouins : ";
        const String loukoumLine = u"   Nombre de loukoums : ";
        const String tail = CRLF + CRLF + u"Ces informations sont-elles correctes ?";
        size_t at = head.size();
        check(text.compare(at, penguinLine.size(), penguinLine) == 0);
        at += penguinLine.size();
        const size_t penguinsEnd = text.find(CRLF, at);
        check(penguinsEnd != String::npos);
        const String penguins = text.substr(at, penguinsEnd - at);
        at = penguinsEnd + CRLF.size();
        check(text.compare(at, loukoumLine.size(), loukoumLine) == 0);
        at += loukoumLine.size();
        check(text.size() >= at + tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0);
        const String loukoumCount = text.substr(at, text.size() - tail.size() - at);

        m_penguinCount = readCount(penguins);
        const double loukoumValue = readCount(loukoumCount);
        check(penguins == shownPenguins(m_penguins));
        check(loukoumValue == loukoums(m_loukoums) && loukoumCount == rt::CStr(int16_t(loukoumValue)));
        check(m_wizard->NbImage2 == int(loukoumValue));
        check(m_session->shown(m_wizard->Suiv) == u"Oui" && m_session->shown(m_wizard->Annuler) == u"Non");
    }

    // The stop window shown, the wizard hidden, and one window for each whole penguin and
    // each loukoum, loaded, none shown yet.
    void checkLaunch()
    {
        rt::testing::Session& session = *m_session;
        check(!session.onScreen(*m_wizard));
        auto fin = rt::Shared<Fin>();
        check(session.isLoaded(*fin) && session.onScreen(*fin));
        const size_t windows = 2 + size_t(std::floor(m_penguinCount)) + size_t(m_wizard->NbImage2);
        check(session.loadedForms().size() == windows);
        for (rt::Form* form : session.loadedForms()) {
            if (form != m_wizard.get() && form != fin.get())
                check(!session.onScreen(*form));
        }
    }

    Reader& m_in;
    std::optional<rt::testing::Session> m_session { std::in_place };
    std::shared_ptr<FMorvaline> m_wizard;
    size_t m_seen = 0;
    bool m_closed = false;
    int m_op = 0;
    String m_typedBefore;
    String m_name;
    String m_penguins = u"10";
    String m_loukoums = u"5";
    double m_penguinCount = 0;
};

}

// The back end lives for the whole run, never destroyed: Qt is not to be torn down at exit.
// Held where the leak checker sees it, which a function's static that nothing reads is
// not once the compiler drops the store.
rt::testing::BackEnd* fuzzBackEnd = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Warnings about events no control took are expected here.
    if (!fuzzBackEnd)
        fuzzBackEnd = new rt::testing::BackEnd(*argc, *argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    int events = 0;
    // A closed wizard or a launch ends a session; the rest of the input drives a new one.
    while (in.more() && events < kMaxEvents) {
        Drive drive(in);
        while (in.more() && events < kMaxEvents) {
            ++events;
            if (!drive.step())
                break;
        }
    }
    return 0;
}
