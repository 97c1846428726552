#include "runtime/testing.h"

#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"
#include "runtime/testing/face.h"
#include "runtime/qt/platform.h"
#include "runtime/qt/testing_qt.h"
#include "runtime/qt/widgets.h"
#include "runtime/testing/session.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace rt::testing {

using detail::Access;
using detail::Runtime;

namespace {

Qt::Key qtKey(Key key)
{
    switch (key) {
    case Key::Enter:
        return Qt::Key_Return;
    case Key::KeypadEnter:
        return Qt::Key_Enter;
    case Key::Escape:
        return Qt::Key_Escape;
    case Key::Tab:
        return Qt::Key_Tab;
    case Key::BackTab:
        return Qt::Key_Backtab;
    case Key::Space:
        return Qt::Key_Space;
    case Key::Backspace:
        return Qt::Key_Backspace;
    case Key::Delete:
        return Qt::Key_Delete;
    case Key::Insert:
        return Qt::Key_Insert;
    case Key::Left:
        return Qt::Key_Left;
    case Key::Right:
        return Qt::Key_Right;
    case Key::Home:
        return Qt::Key_Home;
    case Key::End:
        return Qt::Key_End;
    default:
        break;
    }
    // Qt's codes of the letter keys are their capitals.
    const char letter = letterOf(key);
    return letter ? Qt::Key(letter) : Qt::Key_unknown;
}

Qt::KeyboardModifiers qtModifiers(Key key, unsigned modifiers)
{
    Qt::KeyboardModifiers held;
    if (modifiers & WithShift)
        held |= Qt::ShiftModifier;
    if (modifiers & WithControl)
        held |= Qt::ControlModifier;
    if (key == Key::KeypadEnter)
        held |= Qt::KeypadModifier;
    return held;
}

// The key a typed character comes with: printable ASCII has its own, the rest none.
Qt::Key keyFor(const QString& typed)
{
    if (typed.size() == 1 && typed[0].unicode() > 0x20 && typed[0].unicode() < 0x7F)
        return Qt::Key(typed[0].toUpper().unicode());
    return Qt::Key_unknown;
}

// The characters of a text one by one, a surrogate pair as one.
std::vector<QString> characters(const QString& text)
{
    std::vector<QString> found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        found.push_back(text.mid(i, n));
        i += n - 1;
    }
    return found;
}

QString keyText(Key key)
{
    switch (key) {
    case Key::Enter:
    case Key::KeypadEnter:
        return QStringLiteral("\r");
    case Key::Escape:
        return QString(QChar(27));
    case Key::Tab:
        return QStringLiteral("\t");
    case Key::Space:
        return QStringLiteral(" ");
    default:
        if (const char letter = letterOf(key))
            return QString(QChar(letter).toLower());
        return {};
    }
}

int style(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return 16;
    case QMessageBox::Question:
        return 32;
    case QMessageBox::Warning:
        return 48;
    case QMessageBox::Information:
        return 64;
    default:
        return 0;
    }
}

}

QWidget* widget(Form& form)
{
    auto* window = dynamic_cast<qt::WidgetWindow*>(Access::impl(form).peer());
    return window ? window->widget() : nullptr;
}

QWidget* widget(Control& control)
{
    auto* peer = dynamic_cast<qt::WidgetControl*>(Access::impl(control).peer());
    return peer ? peer->widget() : nullptr;
}

struct Session::State : SessionCore {
    QTimer answerer;

    // Sees the shows and hides of top-level windows as they are sent.
    class Watcher final : public QObject {
    public:
        explicit Watcher(State& state)
            : m_state(state)
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* window = qobject_cast<QWidget*>(watched);
            if (!window || !window->isWindow() || (event->type() != QEvent::Show && event->type() != QEvent::Hide))
                return false;
            Form* form = m_state.loadedForm([window](Form& loaded) { return widget(loaded) == window; });
            m_state.changes.push_back(
                { form, qt::fromQt(window->windowTitle()), event->type() == QEvent::Show, window->x(), window->y() });
            // A box that closes gives the focus back to its owner at once, as the window
            // manager or the system does: offscreen, nothing would.
            if (auto* box = qobject_cast<QMessageBox*>(window); box && event->type() == QEvent::Hide)
                if (QWidget* owner = box->parentWidget(); owner && owner->window()->isVisible())
                    QApplication::setActiveWindow(owner->window());
            return false;
        }

    private:
        State& m_state;
    };
    Watcher watcher { *this };

    // A queued key waits in Qt's queue, addressed to the widget it was given to; when it
    // is handled it goes to the focus of that moment, as Qt's xcb back end sends a key to
    // Qt's focus window whatever window the server gave it to. With no focus anywhere it
    // goes to the window it was given to; a window under a modal box gets none. The keys
    // behind the one that closes a box reach the program after the box's loop has ended,
    // as those that X gives it in a later batch.
    struct QueuedKey : QKeyEvent {
        QueuedKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers held, const QString& text, QWidget* given)
            : QKeyEvent(type, key, held, text)
            , given(given)
        {
        }
        QPointer<QWidget> given;
    };
    class Keyboard final : public QObject {
    public:
        int boxLoop = 0; // the loop level of the box that the keys were given at

    protected:
        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
                return QObject::event(event);
            auto* queued = static_cast<QueuedKey*>(event);
            QWidget* modal = QApplication::activeModalWidget();
            if (boxLoop && QThread::currentThread()->loopLevel() >= boxLoop && !modal) {
                QCoreApplication::postEvent(this,
                    new QueuedKey(queued->type(), Qt::Key(queued->key()), queued->modifiers(), queued->text(),
                        queued->given));
                return true;
            }
            if (QThread::currentThread()->loopLevel() < boxLoop)
                boxLoop = 0;
            QWidget* target = QApplication::focusWidget();
            if (!target)
                target = QApplication::activeWindow();
            if (!target && queued->given)
                target = queued->given->window()->focusWidget() ? queued->given->window()->focusWidget()
                                                                 : queued->given.data();
            if (!target || (modal && target->window() != modal))
                return true;
            QKeyEvent key(queued->type(), queued->key(), queued->modifiers(), queued->text());
            QApplication::sendEvent(target, &key);
            return true;
        }
    };
    Keyboard keyboard;

    void post(QWidget* target, Qt::Key key, Qt::KeyboardModifiers held, const QString& text)
    {
        QCoreApplication::postEvent(&keyboard, new QueuedKey(QEvent::KeyPress, key, held, text, target));
        QCoreApplication::postEvent(&keyboard, new QueuedKey(QEvent::KeyRelease, key, held, text, target));
    }

    // A key event goes to the focused widget of the window that has the keyboard when
    // it is given, as the X server addresses it; queued, it waits in Qt's queue.
    void key(QWidget* target, Key key, unsigned modifiers = NoModifier)
    {
        if (!target)
            return;
        const Qt::KeyboardModifiers held = qtModifiers(key, modifiers);
        if (!queueing) {
            QTest::keyClick(target, qtKey(key), held);
            return;
        }
        post(target, qtKey(key), held, held & Qt::ControlModifier ? QString() : keyText(key));
    }

    // One character, with the key it comes with.
    void character(QWidget* target, const QString& typed)
    {
        if (!queueing) {
            QTest::sendKeyEvent(QTest::Click, target, keyFor(typed), typed, Qt::NoModifier);
            return;
        }
        post(target, keyFor(typed), Qt::NoModifier, typed);
    }

    void mouse(QWidget* target, QPoint at, Qt::MouseButton button, bool twice)
    {
        if (!target)
            return;
        if (!queueing) {
            if (twice)
                QTest::mouseDClick(target, button, Qt::NoModifier, at);
            else
                QTest::mouseClick(target, button, Qt::NoModifier, at);
            return;
        }
        QPointF global = target->mapToGlobal(QPointF(at));
        auto post = [&](QEvent::Type type, Qt::MouseButtons held) {
            QCoreApplication::postEvent(target, new QMouseEvent(type, QPointF(at), global, button, held, Qt::NoModifier));
        };
        post(QEvent::MouseButtonPress, button);
        post(QEvent::MouseButtonRelease, Qt::NoButton);
        if (twice) {
            post(QEvent::MouseButtonDblClick, button);
            post(QEvent::MouseButtonRelease, Qt::NoButton);
        }
    }

    // At a point of a window: to the child under it, or the window.
    void mouseAt(QWidget* window, QPoint at, Qt::MouseButton button, bool twice)
    {
        if (!window)
            return;
        QWidget* target = window->childAt(at);
        if (!target)
            target = window;
        mouse(target, target->mapFrom(window, at), button, twice);
    }
};

SessionCore& core(Session::State& state)
{
    return state;
}

Session::Session()
    : m_state(std::make_unique<State>())
{
    QCursor::setPos(-10000, -10000);
    QCoreApplication::instance()->installEventFilter(&m_state->watcher);
    m_state->makeRuntime(std::make_unique<qt::QtPlatform>(qt::QtPlatform::Options {}));
    // Answers every modal box as soon as its loop runs, and keeps what it showed.
    m_state->answerer.setInterval(0);
    QObject::connect(&m_state->answerer, &QTimer::timeout, [state = m_state.get()] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible() || box->property("answered").toBool())
                continue;
            box->setProperty("answered", true);
            answerBox(*state, { qt::fromQt(box->windowTitle()), qt::fromQt(box->text()), style(box->icon()) },
                { .accept = [box] { box->accept(); },
                    .keys =
                        [state, box](const std::vector<Key>& keys) {
                            // Addressed to the box; each goes to the focus of when it is handled.
                            QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                            state->keyboard.boxLoop = QThread::currentThread()->loopLevel();
                            queueInputs(*state, [&] {
                                for (Key key : keys)
                                    state->key(target, key);
                            });
                        } });
        }
    });
    m_state->answerer.start();
}

Session::~Session()
{
    QCoreApplication::instance()->removeEventFilter(&m_state->watcher);
    m_state->answerer.stop();
    const bool ended = m_state->runtime->ended();
    m_state->runtime.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An end inside a box's loop told every loop to quit, the later ones too; only the
    // application's own loop forgets that, so that the next session's boxes wait.
    if (ended) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

void Session::startForm(std::shared_ptr<Form> form)
{
    m_state->runtime->start(std::move(form));
}

void Session::processEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Session::type(TextBox& box, const String& text)
{
    QWidget* target = widget(box);
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    // A key a character, with its text: QTest::keyClicks would lose what is not Latin-1.
    for (const QString& typed : characters(qt::toQt(text)))
        m_state->character(target, typed);
}

void Session::retype(TextBox& box, const String& text)
{
    QWidget* target = widget(box);
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    if (!m_state->queueing) {
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (text.empty())
            QTest::keyClick(target, Qt::Key_Delete);
    } else {
        m_state->post(target, Qt::Key_A, Qt::ControlModifier, QString());
        if (text.empty())
            m_state->key(target, Key::Delete);
    }
    type(box, text);
}

void Session::press(Key key)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    m_state->key(target, key);
}

void Session::press(Form& form, Key key)
{
    QWidget* window = widget(form);
    if (!window)
        return;
    m_state->key(window->focusWidget() ? window->focusWidget() : window, key);
}

void Session::press(Form& form, Key key, unsigned modifiers)
{
    QWidget* window = widget(form);
    if (!window)
        return;
    m_state->key(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
}

void Session::type(Form& form, const String& text)
{
    for (const QString& typed : characters(qt::toQt(text))) {
        // Each key goes where the focus is when it is given.
        QWidget* window = widget(form);
        if (!window)
            return;
        m_state->character(window->focusWidget() ? window->focusWidget() : window, typed);
    }
}

void Session::commit(Form& form, const String& text)
{
    QWidget* window = widget(form);
    if (!window)
        return;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    auto* event = new QInputMethodEvent;
    event->setCommitString(qt::toQt(text));
    if (m_state->queueing) {
        QCoreApplication::postEvent(target, event);
        return;
    }
    QApplication::sendEvent(target, event);
    delete event;
}

void Session::setClipboard(const String& text)
{
    if (text.empty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(qt::toQt(text));
}

void Session::click(CommandButton& button)
{
    QWidget* target = widget(button);
    if (target)
        m_state->mouse(target, target->rect().center(), Qt::LeftButton, false);
}

void Session::click(Form& form, int x, int y, Button button)
{
    m_state->mouseAt(widget(form), QPoint(x, y), button == Button::Left ? Qt::LeftButton : Qt::RightButton, false);
}

void Session::doubleClick(Form& form, int x, int y)
{
    m_state->mouseAt(widget(form), QPoint(x, y), Qt::LeftButton, true);
}

void Session::doubleClick(Label& label)
{
    QWidget* target = widget(label);
    if (target)
        m_state->mouse(target, QPoint(2, 2), Qt::LeftButton, true);
}

void Session::close(Form& form)
{
    QWidget* window = widget(form);
    if (!window)
        return;
    if (!m_state->queueing) {
        window->close();
        return;
    }
    QCoreApplication::postEvent(window, new QCloseEvent);
}

void Session::pointTo(Form& form, int x, int y)
{
    detail::FormImpl& impl = Access::impl(form);
    QWidget* window = widget(form);
    if (!window) {
        // Drawn on the X server: the pointer's enter comes as the server sends it.
        if (impl.peer())
            static_cast<detail::WindowEvents&>(impl).mouseMoved(x, y, true);
        return;
    }
    if (!m_state->queueing) {
        QTest::mouseMove(window->windowHandle() ? static_cast<QWidget*>(window) : window, QPoint(x, y));
        return;
    }
    QCoreApplication::postEvent(window,
        new QMouseEvent(QEvent::MouseMove, QPointF(x, y), window->mapToGlobal(QPointF(x, y)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier));
}

void Session::mapFromOutside(Form& form)
{
    // What the X server tells a program whose hidden window another program mapped: the
    // map, then the window manager's focus.
    detail::FormImpl& impl = Access::impl(form);
    if (!impl.peer())
        return;
    static_cast<detail::WindowEvents&>(impl).mapped();
    if (QWidget* window = widget(form)) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window, &activate);
    }
}

void Session::activate(Form& form)
{
    QWidget* window = widget(form);
    if (!window)
        return;
    if (m_state->queueing) {
        QCoreApplication::postEvent(window, new QEvent(QEvent::WindowActivate));
        return;
    }
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &activate);
}

String Session::shown(Control& control)
{
    QWidget* target = widget(control);
    if (auto* button = qobject_cast<QPushButton*>(target))
        return qt::fromQt(button->text());
    if (auto* line = qobject_cast<QLineEdit*>(target))
        return qt::fromQt(line->text());
    if (auto* area = qobject_cast<QPlainTextEdit*>(target)) {
        // Block by block, character for character (toPlainText would turn no-break
        // spaces into blanks); the screen lines of a long paragraph join up again.
        QString text;
        for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
            if (block != area->document()->begin() && block.userState() != qt::continuedLine)
                text += QStringLiteral("\r\n");
            text += block.text();
        }
        return qt::fromQt(text);
    }
    if (auto* label = qobject_cast<QLabel*>(target))
        return qt::fromQt(label->text());
    return {};
}

bool Session::onScreen(Form& form)
{
    QWidget* window = widget(form);
    if (window)
        return window->isVisible();
    return Access::impl(form).peer() && Access::impl(form).visible();
}

bool Session::onScreen(Control& control)
{
    QWidget* target = widget(control);
    return target && target->isVisible();
}

bool Session::enabled(Control& control)
{
    QWidget* target = widget(control);
    return target && target->isEnabled();
}

bool Session::focused(Control& control)
{
    QWidget* target = widget(control);
    // Within its window: offscreen, no window need be the active one.
    return target && target->window()->focusWidget() == target;
}

namespace {

// One of a widget's rectangles; none without the widget.
template<class Read>
Rect rectOf(const QWidget* widget, Read read)
{
    if (!widget)
        return {};
    const QRect r = read(*widget);
    return { r.x(), r.y(), r.width(), r.height() };
}

}

Rect Session::client(Form& form)
{
    return rectOf(widget(form), [](const QWidget& window) { return window.geometry(); });
}

Rect Session::frame(Form& form)
{
    return rectOf(widget(form), [](const QWidget& window) { return window.frameGeometry(); });
}

Rect Session::geometry(Control& control)
{
    return rectOf(widget(control), [](const QWidget& target) { return target.geometry(); });
}

String Session::title(Form& form)
{
    QWidget* window = widget(form);
    return window ? qt::fromQt(window->windowTitle()) : String();
}

namespace {

// Qt's warnings about events that no widget accepted are expected from a fuzzer.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg)
        std::abort();
}

}

struct BackEnd::State {
    int argc = 1; // Qt sees the program's name only; the rest is the test runner's
    char* argv[2] = { nullptr, nullptr };
    std::unique_ptr<QApplication> app;
    bool quiet = false;
};

BackEnd::BackEnd(int argc, char** argv, bool quiet)
    : m_state(std::make_unique<State>())
{
    const char* screens = std::getenv("MORVALINE_SCREENS");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + (screens ? screens : MORVALINE_SCREENS));
    qt::applyScalePolicy();
    m_state->quiet = quiet;
    if (quiet)
        qInstallMessageHandler(quietHandler);
    m_state->argv[0] = argc > 0 ? argv[0] : nullptr;
    m_state->app = std::make_unique<QApplication>(m_state->argc, m_state->argv);
    m_state->app->setQuitOnLastWindowClosed(false);
}

BackEnd::~BackEnd()
{
    m_state->app.reset();
    if (m_state->quiet)
        qInstallMessageHandler(nullptr);
}

}
