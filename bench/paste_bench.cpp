// How long the wizard takes to show its summary after a long name was pasted, on the
// current X display with its real fonts: the time from the Enter that asks for the
// summary until the message area has painted it, and then the time one more key takes.
// Usage: morvaline_paste_bench [LENGTH...]   (default 20000 50000 100000 200000 1048576)

#include "runtime/testing/qt/testing_qt.h"
#include "runtime/testing/testing.h"
#include "wizard/fmorvaline.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double measure(QWidget* target, Qt::Key key, QWidget* painted)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(target, key);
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
        lengths = { 20000, 50000, 100000, 200000, 1048576 };

    std::printf("%12s %16s %14s\n", "name length", "summary ms", "next key ms");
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
        if (wizard->Etape.integer() != 4 || wizard->Nom.size() != size_t(length)) {
            std::fprintf(stderr, "the walk did not reach the summary with the whole name\n");
            return 1;
        }
        std::printf("%12ld %16.1f %14.1f\n", length, summary, next);
    }
    return 0;
}
