// How the Qt back end starts: the platform it asks of Qt, the scale checks, the display's watch.

#include "runtime/qt/startup.h"

#include "runtime/qt/platform.h"
#include "runtime/qt/x11_startup.h"

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace rt::qt {

void applyScalePolicy()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

namespace {

// The program takes no command-line argument; Qt gets none either.
int g_argc = 1;
char g_name[] = "morvaline";
char* g_argv[] = { g_name, nullptr };

// A launcher may start the program with a standard stream closed: the X connection would
// then take its number, and a warning written to the stream would go into the protocol.
void openStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY); // the lowest free number: fd
}

// A desktop's scale that cannot serve (not a number, not above 0, or so far from 1 that
// no window fits a screen or one shrinks to nothing) would crash Qt or leave the program
// without a window: it is ignored, with one line, and the program runs at the scale it
// would have without it.
bool usableFactor(double factor)
{
    return std::isfinite(factor) && factor >= 0.25 && factor <= 16;
}

bool usableScale(const QByteArray& text)
{
    bool number = false;
    const double factor = text.toDouble(&number);
    return number && usableFactor(factor);
}

void ignoreScale(const char* what, const char* range = "a number from 0.25 to 16")
{
    std::fprintf(stderr, "Morvaline: %s is not a usable scale (%s) and is ignored.\n", what, range);
}

// Qt's own forms: QT_SCALE_FACTOR a number; QT_SCREEN_SCALE_FACTORS one for each screen,
// in order or as NAME=FACTOR, separated by ';'; Xft.dpi in the root's resources, read
// as a number of dots per inch against 96.
void dropUnusableScales(const QByteArray& resources)
{
    if (const QByteArray factor = qgetenv("QT_SCALE_FACTOR"); !factor.isEmpty() && !usableScale(factor)) {
        ignoreScale("QT_SCALE_FACTOR");
        qunsetenv("QT_SCALE_FACTOR");
    }
    if (const QByteArray factors = qgetenv("QT_SCREEN_SCALE_FACTORS"); !factors.isEmpty()) {
        bool usable = true;
        for (const QByteArray& entry : factors.split(';')) {
            const qsizetype equals = entry.lastIndexOf('=');
            if (!entry.isEmpty() && !usableScale(equals > 0 ? entry.mid(equals + 1) : entry))
                usable = false;
        }
        if (!usable) {
            ignoreScale("QT_SCREEN_SCALE_FACTORS");
            qunsetenv("QT_SCREEN_SCALE_FACTORS");
        }
    }
    for (const QByteArray& line : resources.split('\n')) {
        if (!line.startsWith("Xft.dpi:"))
            continue;
        bool isNumber = false;
        const double dpi = line.mid(8).trimmed().toDouble(&isNumber);
        if (isNumber && usableFactor(dpi / 96))
            continue;
        ignoreScale("Xft.dpi", "from 24 to 1536 dots per inch");
        // Qt's logical DPI without Xft.dpi; one the user gives stays.
        if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
            qputenv("QT_FONT_DPI", "96");
    }
}

// Windows must be placed where the program puts them: always X11, which Wayland
// sessions serve through XWayland, whatever the desktop asks of every Qt program. What
// Qt cannot run on is said in one sentence before any window, not by Qt's abort.
bool choosePlatform()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        std::fputs("Morvaline needs an X display, and none is set (DISPLAY is empty); "
                   "a Wayland session needs XWayland for it.\n",
            stderr);
        return false;
    }
    const DisplayProbe probe = probeDisplay(display);
    if (probe.trueColour)
        dropUnusableScales(probe.resources);
    if (!probe.opened) {
        std::fprintf(stderr,
            "Morvaline needs an X display, and the one DISPLAY names (%s) cannot be opened; "
            "a Wayland session needs XWayland for it.\n",
            display.constData());
        return false;
    }
    if (!probe.trueColour) {
        std::fprintf(stderr, "Morvaline needs a true-colour display, and the screen of %s has a colour palette.\n",
            display.constData());
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

}

}

namespace rt::detail {

std::unique_ptr<Platform> createPlatform(const PlatformOptions& options)
{
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) {
        qt::openStandardStreams();
        if (!qt::choosePlatform())
            return nullptr;
        qt::applyScalePolicy();
        app = std::make_unique<QApplication>(qt::g_argc, qt::g_argv);
        qt::watchDisplay();
    }
    qApp->setQuitOnLastWindowClosed(false);
    return std::make_unique<qt::QtPlatform>(
        qt::QtPlatform::Options { .spritesAsWidgets = options.spritesAsWidgets, .app = std::move(app) });
}

}
