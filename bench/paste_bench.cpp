// How long the wizard takes to show its summary after a long name was pasted, on the
// current X display with its real fonts: the time from the Enter that asks for the
// summary until the message area has painted it, the time one more key takes, and the
// time the area takes to scroll to the end of the name (Ctrl+End in it) and back (Ctrl+Home).
// Usage: morvaline_paste_bench [LENGTH...]   (default 20000 40000 50000 100000 200000 1048576)

#include "runtime/testing/qt/testing_qt.h"
#include "runtime/testing/testing.h"
#include "wizard/fmorvaline.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double measure(QWidget* target, Qt::Key key, QWidget* painted, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(target, key, modifiers);
    painted->repaint();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

}

int main(int argc, char** argv)
{
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    app.setQuitOnLastWindowClosed(false);
    std::vector<long> lengths;
    for (int i = 1; i < argc; ++i)
        lengths.push_back(std::atol(argv[i]));
    if (lengths.empty())
        lengths = { 20000, 40000, 50000, 100000, 200000, 1048576 };

    std::printf("%12s %16s %14s %14s %14s\n", "name length", "summary ms", "next key ms", "to end ms", "to top ms");
    for (long length : lengths) {
        rt::testing::Session session;
        auto wizard = session.start<FMorvaline>();
        QWidget* window = rt::testing::widget(*wizard);
        QWidget* area = rt::testing::widget(wizard->Text);
        auto* input = static_cast<QLineEdit*>(rt::testing::widget(wizard->TextSaisie));
        QTest::keyClick(window, Qt::Key_Return); // to the name
        QApplication::clipboard()->setText(QString(qsizetype(length), QLatin1Char('x')));
        input->setFocus();
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Return); // to the penguins
        QTest::keyClick(input, Qt::Key_Return); // to the loukoums
        double summary = measure(input, Qt::Key_Return, area);
        double next = measure(window->focusWidget(), Qt::Key_Tab, area);
        area->setFocus();
        double end = measure(area, Qt::Key_End, area, Qt::ControlModifier);
        QScrollBar* bar = static_cast<QPlainTextEdit*>(area)->verticalScrollBar();
        const bool scrolled = bar->value() > 0 && bar->value() >= bar->maximum() - 1; // the last line at the bottom
        double top = measure(area, Qt::Key_Home, area, Qt::ControlModifier);
        if (!scrolled || bar->value() != 0) {
            std::fprintf(stderr, "the message area did not scroll to the end and back\n");
            return 1;
        }
        if (wizard->Etape.integer() != 4 || wizard->Nom.size() != size_t(length)) {
            std::fprintf(stderr, "the walk did not reach the summary with the whole name\n");
            return 1;
        }
        std::printf("%12ld %16.1f %14.1f %14.1f %14.1f\n", length, summary, next, end, top);
    }
    return 0;
}
