// Answering message boxes on Qt: found by a timer that runs in their loops, kept, answered.

#include "runtime/testing/qt/box_answerer.h"

#include "runtime/qt/text.h"
#include "runtime/testing/face.h"
#include "runtime/testing/qt/input.h"

#include <QApplication>
#include <QMessageBox>

namespace rt::testing {

namespace {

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

BoxAnswerer::BoxAnswerer(SessionCore& session, Input& input)
    : m_session(session)
    , m_input(input)
{
    // Runs in every loop, a box's own among them.
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { answerBoxes(); });
}

void BoxAnswerer::start()
{
    m_timer.start();
}

void BoxAnswerer::stop()
{
    m_timer.stop();
}

void BoxAnswerer::answerBoxes()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box || !box->isVisible() || box->property("answered").toBool())
            continue;
        box->setProperty("answered", true);
        answerBox(m_session, { qt::fromQt(box->windowTitle()), qt::fromQt(box->text()), style(box->icon()) },
            { .accept = [box] { box->accept(); },
                .keys =
                    [this, box](const std::vector<Key>& keys) {
                        // Addressed to the box; each goes to the focus of when it is handled.
                        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                        m_input.givenAtBox();
                        queueInputs(m_session, [&] {
                            for (Key key : keys)
                                m_input.key(target, key);
                        });
                    } });
    }
}

}
