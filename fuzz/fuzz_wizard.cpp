// Drives the real wizard on the offscreen platform with a sequence of user events decoded
// from the input, and checks the wizard's rules after every one: no run-time error, steps
// moving only as the buttons allow, the Next button enabled exactly for a non-empty input,
// the summary built from what was typed, counts within 0..50, a launch with as many
// windows as asked. Any violation traps.
#include "runtime/testing.h"
#include "runtime/qt/testing_qt.h"
#include "stop/fin.h"
#include "wizard/fmorvaline.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

using rt::String;

namespace {

constexpr int kMaxEvents = 64;
constexpr int kMaxText = 16;

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

QString qt(const String& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

String rtText(const QString& text)
{
    return String(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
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
const char16_t* const kPieces[32] = {
    u"\t", u"\r", u"\n", u"\r\n", u"\x01", u"\x1b", u"\b", u"\u0000",
    u"\u00a0", u"\u3000", u"\u2028", u"\ufeff", u"\u200f", u"\u202e", u"\u05d0\u05d1", u"\u0627\u0644",
    u"\u0661", u"\uff11", u"\u066b", u"\u0301", u"\U0001F427", u"\U0001F600\u200d\U0001F525", u"\xd83d", u"\xdc27",
    u"1e308", u"1e999", u"-1e999", u"32767.5", u"-32768.5", u"2.5", u"0.5", u"50",
};

// A text of up to kMaxText pieces: printable ASCII as itself, 0..31 from kPieces, and
// anything else as the raw UTF-16 unit in the next two bytes.
QString readText(Reader& in)
{
    QString text;
    const int length = in.byte() % (kMaxText + 1);
    for (int i = 0; i < length && in.more(); ++i) {
        const uint8_t b = in.byte();
        if (b >= 0x20 && b < 0x7F)
            text += QChar(b);
        else if (b < 0x20)
            text += qt(kPieces[b]);
        else
            text += QChar(in.unit());
    }
    return text;
}

Qt::Key keyFor(const QString& typed)
{
    if (typed.size() == 1 && typed[0].unicode() > 0x20 && typed[0].unicode() < 0x7F)
        return Qt::Key(typed[0].toUpper().unicode());
    return Qt::Key_unknown;
}

struct Chord {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Editing keys and shortcuts of a line edit, and the keys that press a focused button.
const Chord kChords[] = {
    { Qt::Key_Left, {} }, { Qt::Key_Right, {} }, { Qt::Key_Home, {} }, { Qt::Key_End, {} },
    { Qt::Key_Delete, {} }, { Qt::Key_Home, Qt::ShiftModifier }, { Qt::Key_End, Qt::ShiftModifier },
    { Qt::Key_Left, Qt::ShiftModifier }, { Qt::Key_Z, Qt::ControlModifier },
    { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier }, { Qt::Key_Y, Qt::ControlModifier },
    { Qt::Key_X, Qt::ControlModifier }, { Qt::Key_C, Qt::ControlModifier }, { Qt::Key_V, Qt::ControlModifier },
    { Qt::Key_Space, {} }, { Qt::Key_Backspace, Qt::ControlModifier }, { Qt::Key_Delete, Qt::ControlModifier },
    { Qt::Key_K, Qt::ControlModifier }, { Qt::Key_Insert, Qt::ShiftModifier }, { Qt::Key_Delete, Qt::ShiftModifier },
    { Qt::Key_Left, Qt::ControlModifier }, { Qt::Key_Return, Qt::ControlModifier },
    { Qt::Key_Escape, Qt::ShiftModifier }, { Qt::Key_Enter, Qt::KeypadModifier },
};

const QString kInformation = QStringLiteral("Desole, l'annulation n'a pas encore été implémenté.");

// The count shown for a typed penguin count: Val, then the clamp to 0..50.
String shownPenguins(const QString& typed)
{
    const double value = rt::Val(rtText(typed));
    if (value < 0)
        return u"0";
    if (value > 50)
        return u"50";
    return rt::CStr(value);
}

// The typed loukoum count: Val, rounded half to even, saturated, then clamped to 0..50.
int loukoums(const QString& typed)
{
    const double rounded = std::nearbyint(rt::Val(rtText(typed)));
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
        QGuiApplication::clipboard()->clear(); // nothing carried over from an earlier input
        m_wizard = m_session->start<FMorvaline>();
        m_window = rt::testing::widget(*m_wizard);
        m_input = qobject_cast<QLineEdit*>(rt::testing::widget(m_wizard->TextSaisie));
        check(m_window && m_input);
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
        m_typedBefore = m_input->text();
        const bool mayMove = apply();
        m_session->processEvents();
        static const bool trace = qEnvironmentVariableIntValue("MORVALINE_FUZZ_TRACE") == 1;
        if (trace) // to read what a reproducer does
            std::fprintf(stderr, "op %d: step %d -> %d, input \"%s\"%s\n", m_op, before,
                m_closed ? -1 : m_wizard->Etape.integer(), m_input ? m_input->text().toUtf8().constData() : "",
                m_closed ? ", closed" : "");
        if (m_closed) {
            check(m_session->ended() && m_session->exitStatus() == 0 && m_session->loadedForms().empty());
            checkMessages();
            return false;
        }
        verify(before, mayMove);
        return m_wizard->Etape.integer() != 5;
    }

private:
    QWidget* focused() { return m_window->focusWidget() ? m_window->focusWidget() : m_window.data(); }
    QPushButton* button(rt::CommandButton& b) { return qobject_cast<QPushButton*>(rt::testing::widget(b)); }

    void type(const QString& text, bool asOneKey)
    {
        if (asOneKey) {
            QTest::sendKeyEvent(QTest::Click, focused(), keyFor(text), text, Qt::NoModifier);
            return;
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            const QString one = text.mid(i, n);
            QTest::sendKeyEvent(QTest::Click, focused(), keyFor(one), one, Qt::NoModifier);
            i += n - 1;
        }
    }

    // Returns whether the event may press a button.
    bool apply()
    {
        const uint8_t op = m_op = m_in.byte() % 16;
        switch (op) {
        case 0:
        case 1:
            type(readText(m_in), op == 1);
            return false;
        case 2: {
            QInputMethodEvent commit;
            commit.setCommitString(readText(m_in));
            QApplication::sendEvent(focused(), &commit);
            return false;
        }
        case 3:
        case 15:
            QTest::keyClick(focused(), Qt::Key_Return);
            return true;
        case 4:
            QTest::keyClick(focused(), Qt::Key_Escape);
            return true;
        case 5: {
            const bool back = m_in.byte() & 1;
            QTest::keyClick(focused(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            return false;
        }
        case 6:
            QTest::keyClick(focused(), Qt::Key_Backspace);
            return false;
        case 7:
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            return false;
        case 8:
            QTest::mouseClick(button(m_wizard->Suiv), Qt::LeftButton);
            return true;
        case 9:
            QTest::mouseClick(button(m_wizard->Annuler), Qt::LeftButton);
            return true;
        case 10:
            m_closed = true;
            m_window->close();
            return false;
        case 11: {
            const Chord& chord = kChords[m_in.byte() % std::size(kChords)];
            QTest::keyClick(focused(), chord.key, chord.modifiers);
            return true;
        }
        case 12: { // a click in the input, the message area or the label
            const uint8_t which = m_in.byte();
            const QPoint at(m_in.byte() % 64, m_in.byte() % 16);
            QWidget* target = m_input;
            if (which % 3 == 1)
                target = qobject_cast<QAbstractScrollArea*>(rt::testing::widget(m_wizard->Text))->viewport();
            else if (which % 3 == 2)
                target = rt::testing::widget(m_wizard->Label);
            if (which & 4)
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
            return false;
        }
        case 13: // select all and type: how a user replaces a count
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            type(readText(m_in), false);
            return false;
        default: // 14
            QTest::keyClick(focused(), Qt::Key_Delete);
            return false;
        }
    }

    void checkMessages()
    {
        const auto& messages = m_session->messages();
        for (; m_seen < messages.size(); ++m_seen)
            check(messages[m_seen].title == "Information" && messages[m_seen].text == kInformation);
    }

    void verify(int before, bool mayMove)
    {
        check(m_session->exitStatus() != 1);
        checkMessages();
        check(!m_session->ended());
        check(m_wizard->Etape.isInteger());
        const int now = m_wizard->Etape.integer();
        check(now >= 0 && now <= 5);
        if (now != before) {
            check(mayMove);
            check(now == before + 1 || (before == 4 && now == 1));
            if (before >= 1 && before <= 3)
                check(!m_typedBefore.isEmpty()); // Next was enabled
        }
        if (before == 1 && now == 2) {
            m_name = m_typedBefore;
            check(m_wizard->Nom == rtText(m_name));
        }
        if (before == 2 && now == 3) {
            m_penguins = m_typedBefore;
            check(!m_wizard->NbImage.isInteger() && m_wizard->NbImage.value() == rt::Val(rtText(m_penguins)));
        }
        if (before == 3 && now == 4) {
            m_loukoums = m_typedBefore;
            checkSummary();
        }
        if (before == 4 && now == 1) {
            check(button(m_wizard->Suiv)->text() == "Suivant >>" && button(m_wizard->Annuler)->text() == "Annuler");
            check(m_input->text() == qt(m_wizard->Nom));
        }
        if (now == 5) {
            checkLaunch();
            return;
        }
        const bool asking = now >= 1 && now <= 3;
        check(m_input->isVisible() == asking);
        if (asking) {
            check(m_wizard->TextSaisie.Text.get() == rtText(m_input->text()));
            const bool filled = !m_input->text().isEmpty();
            check(button(m_wizard->Suiv)->isEnabled() == filled && m_wizard->Suiv.Enabled == filled);
        } else {
            check(button(m_wizard->Suiv)->isEnabled());
        }
    }

    void checkSummary()
    {
        const String CRLF = u"\r\n";
        const String text = m_wizard->Text.Text;
        const String head = u"Vérification des informations :" + CRLF + u"   Nom : " + rtText(m_name) + CRLF;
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
        check(button(m_wizard->Suiv)->text() == "Oui" && button(m_wizard->Annuler)->text() == "Non");
    }

    // The stop window shown, the wizard hidden, and one window for each whole penguin and
    // each loukoum, loaded, none shown yet.
    void checkLaunch()
    {
        check(!m_window->isVisible());
        auto fin = rt::Shared<Fin>();
        check(m_session->isLoaded(*fin) && rt::testing::widget(*fin)->isVisible());
        const size_t windows = 2 + size_t(std::floor(m_penguinCount)) + size_t(m_wizard->NbImage2);
        check(m_session->loadedForms().size() == windows);
        for (rt::Form* form : m_session->loadedForms()) {
            if (form != m_wizard.get() && form != fin.get())
                check(!rt::testing::widget(*form)->isVisible());
        }
    }

    Reader& m_in;
    std::optional<rt::testing::Session> m_session { std::in_place };
    std::shared_ptr<FMorvaline> m_wizard;
    // Closing deletes the window and its widgets.
    QPointer<QWidget> m_window;
    QPointer<QLineEdit> m_input;
    size_t m_seen = 0;
    bool m_closed = false;
    int m_op = 0;
    QString m_typedBefore;
    QString m_name;
    QString m_penguins = QStringLiteral("10");
    QString m_loukoums = QStringLiteral("5");
    double m_penguinCount = 0;
};

// Qt's warnings about events that no widget accepted are expected here.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg)
        std::abort();
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    const char* screens = std::getenv("MORVALINE_SCREENS");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + (screens ? screens : MORVALINE_SCREENS));
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    qInstallMessageHandler(quiet);
    // Lives for the whole run; Qt keeps the argument vector.
    static int qtArgc = 1;
    static char* qtArgv[] = { (*argv)[0], nullptr };
    static QApplication* app = new QApplication(qtArgc, qtArgv);
    app->setQuitOnLastWindowClosed(false);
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
