// The Qt back end set up for tests: Qt's offscreen platform, on the tests' screen.

#include "runtime/testing/testing.h"

#include "runtime/qt/startup.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace rt::testing {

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
