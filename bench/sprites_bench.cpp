// Runs the sprite windows as the program launches them, on the current X display, and
// then the Xlib floor with the same windows, and prints what each side cost.

#include "measure.h"

#include "runtime/host.h"
#include "runtime/qt/startup.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace {

using namespace bench;

// Enter and motion on a sprite window make it jump: count them apart from the ticks, as
// they come from the server, whether the layer draws with widgets or on its own.
class PointerCounter final : public QAbstractNativeEventFilter {
public:
    uint64_t count = 0;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t") {
            uint8_t type = static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f;
            if (type == XCB_ENTER_NOTIFY || type == XCB_MOTION_NOTIFY)
                ++count;
        }
        return false;
    }
};

template <class F>
void launch(std::vector<Window>& windows, uint64_t& moves, const char* name, int i, int32_t interval, int seconds)
{
    auto form = rt::New<F>();
    Window& window = windows.emplace_back();
    window.name = std::string(name) + "#" + std::to_string(i);
    window.nominalMs = interval;
    window.ticks.reserve(size_t(seconds) * 1000 / size_t(interval) + 8);
    // Count before the program's own handler runs, as the tick reaches it.
    form->Timer.on_timer = [handler = std::move(form->Timer.on_timer), &window, &moves] {
        ++moves;
        window.ticks.push_back(SteadyClock::now());
        handler();
    };
    // Reaching the timer loads the window; the period counts from here.
    form->Timer.Interval = interval;
}

struct Ours {
    Result result;
    std::string platform;
};

Ours runOurs(const Args& args, const std::optional<XServer>& server)
{
    // The application as the program's entry builds it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    rt::qt::applyScalePolicy();
    static int argc = 1;
    static char name[] = "morvaline_bench";
    static char* argv[] = { name, nullptr };
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    PointerCounter pointer;

    Ours ours;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        ours.platform = QStringLiteral("Qt %1 on %2, screen %3×%4 at %5 dpi")
                            .arg(QString::fromLatin1(qVersion()), QGuiApplication::platformName())
                            .arg(screen->geometry().width())
                            .arg(screen->geometry().height())
                            .arg(screen->logicalDotsPerInch())
                            .toStdString();

    std::vector<Window> windows;
    windows.reserve(size_t(args.penguins + args.loukoums));
    uint64_t moves = 0;
    // Qt's connection, which the layer's sprites share; the widgets' path draws on it too.
    xcb_connection_t* connection = nullptr;
    if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>())
        connection = x11->connection();
    if (connection)
        countWritesTo(xcb_get_file_descriptor(connection));
    // A request's cookie tells how many went before it; this one is not counted.
    uint64_t noOperations = 0;
    Meter meter(server, [connection, &noOperations]() -> uint64_t {
        if (!connection)
            return 0;
        return uint64_t(xcb_no_operation(connection).sequence) - ++noOperations;
    });
    Memory memory;
    {
        rt::Host runtime({ .spritesAsWidgets = args.widgets });
        // Inside one handler, as the launch is.
        runtime.dispatch([&] {
            for (int i = 1; i <= args.penguins; ++i)
                launch<FImage>(windows, moves, "FImage", i, 100 * i + 1000, args.seconds);
            for (int i = 1; i <= args.loukoums; ++i)
                launch<FImage2>(windows, moves, "FImage2", i, 10 * i + 10, args.seconds);
        });
        // Installed last, so it sees each event before the layer's own filter takes it.
        app.installNativeEventFilter(&pointer);
        QTimer::singleShot(
            int(kWarmUpSeconds * 1000), Qt::PreciseTimer, &app, [&] { meter.begin(moves, pointer.count); });
        QTimer::singleShot(args.seconds * 1000, Qt::PreciseTimer, &app, [&] {
            meter.end(moves, pointer.count);
            memory = selfMemory();
            // Not quit(): in Qt 6 it first asks every window to close.
            QCoreApplication::exit(0);
        });
        // The platform's loop, as the program runs it: its wake-ups are passes.
        runtime.exec();
        if (runtime.ended())
            std::fprintf(stderr, "The run time ended the program during the run: the figures are not meaningful.\n");
    }
    ours.result = summarise(meter, memory, windows);
    return ours;
}

std::optional<Result> runFloor(const Args& args)
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path floor = self.parent_path() / "morvaline_floor";
    int out[2];
    if (error || pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string n = std::to_string(args.penguins), m = std::to_string(args.loukoums), t = std::to_string(args.seconds);
    std::string path = floor.string();
    char report[] = "--report";
    char* argv[] = { path.data(), n.data(), m.data(), t.data(), report, nullptr };
    pid_t pid = 0;
    int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        close(out[0]);
        std::fprintf(stderr, "Could not start %s: %s.\n", path.c_str(), std::strerror(failed));
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const std::string tag = "result ";
    size_t at = text.rfind(tag);
    if (at == std::string::npos)
        return std::nullopt;
    return deserialise(text.substr(at + tag.size()));
}

}

int main(int argc, char** argv)
{
    int first = 1;
    bool withFloor = true;
    bool widgets = false;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        if (std::strcmp(argv[first], "--no-floor") == 0)
            withFloor = false;
        else if (std::strcmp(argv[first], "--widgets") == 0)
            widgets = true; // sprites as Qt widgets, the portable path
        else
            break;
    }
    Args args;
    if (!parseArgs(argc, argv, first, args))
        return 2;
    args.widgets = widgets;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(
            stderr, "morvaline_bench needs an X display and DISPLAY is not set; run it under xvfb-run, for example.\n");
        return 1;
    }
    std::optional<XServer> server = findXServer(display);

    std::fprintf(stderr, "ours: %d + %d windows for %d s...\n", args.penguins, args.loukoums, args.seconds);
    Ours ours = runOurs(args, server);
    std::vector<std::pair<std::string, Result>> sides { { "ours", ours.result } };

    if (withFloor) {
        // Let the server finish with our windows before the floor's phase starts.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::fprintf(stderr, "floor: %d + %d windows for %d s...\n", args.penguins, args.loukoums, args.seconds);
        std::optional<Result> floor = runFloor(args);
        if (!floor) {
            std::fprintf(stderr, "The floor program failed, so only our figures are shown.\n");
        } else {
            sides.emplace_back("floor", *floor);
        }
    }

    std::printf("%s\n", ours.platform.c_str());
    printTable(args, server, sides);
    return 0;
}
