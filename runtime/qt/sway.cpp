// A window that sway manages through XWayland: its frame and its place, on sway's own socket.

#include "runtime/qt/sway.h"

#include "runtime/qt/x11.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace rt::qt {

namespace {

// sway's messages: the magic, the payload's length and the message's type, in the
// machine's byte order, then the payload.
constexpr char g_magic[] = { 'i', '3', '-', 'i', 'p', 'c' };
constexpr uint32_t g_runCommand = 0;
constexpr uint32_t g_getTree = 4;

bool readAll(int fd, char* data, size_t size)
{
    while (size > 0) {
        // sway answers at once; a socket that does not is given up.
        pollfd ready { fd, POLLIN, 0 };
        if (poll(&ready, 1, 500) != 1)
            return false;
        const ssize_t got = read(fd, data, size);
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

// One request on a connection of its own, and its reply's payload; null when the socket
// does not answer.
QByteArray ask(const QByteArray& socketPath, uint32_t type, const QByteArray& payload)
{
    sockaddr_un address {};
    if (socketPath.isEmpty() || size_t(socketPath.size()) >= sizeof address.sun_path)
        return {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    QByteArray reply;
    QByteArray message(g_magic, sizeof g_magic);
    const uint32_t header[] = { uint32_t(payload.size()), type };
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(payload);
    char answer[sizeof g_magic + sizeof header];
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) == message.size()
        && readAll(fd, answer, sizeof answer) && std::memcmp(answer, g_magic, sizeof g_magic) == 0) {
        uint32_t length = 0;
        std::memcpy(&length, answer + sizeof g_magic, sizeof length);
        reply.resize(qsizetype(length));
        if (!readAll(fd, reply.data(), length))
            reply = QByteArray();
    }
    close(fd);
    return reply;
}

// The node of sway's tree that shows the window of this process.
QJsonObject findWindow(const QJsonObject& node, uint32_t window)
{
    if (node.value(QLatin1String("window")).toInteger() == window
        && node.value(QLatin1String("pid")).toInteger() == getpid())
        return node;
    for (const char* children : { "nodes", "floating_nodes" })
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
            if (QJsonObject found = findWindow(child.toObject(), window); !found.isEmpty())
                return found;
    return {};
}

int field(const QJsonObject& node, const char* rect, const char* name)
{
    return node.value(QLatin1String(rect)).toObject().value(QLatin1String(name)).toInt(-1);
}

}

bool SwayPlacement::runs(xcb_connection_t* x)
{
    return !qEnvironmentVariableIsEmpty("SWAYSOCK") && windowManagerName(x) == "wlroots wm";
}

SwayPlacement::SwayPlacement(uint32_t window, std::function<void(const QMargins& frame)> framed)
    : m_window(window)
    , m_socket(qgetenv("SWAYSOCK"))
    , m_framed(std::move(framed))
{
    // The window is in the tree once sway has mapped it, and no X event says when.
    QObject::connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
    m_poll.start(20);
    QTimer::singleShot(2000, this, [this] {
        m_poll.stop();
        m_framed = nullptr;
    });
}

void SwayPlacement::look()
{
    if (!m_framed)
        return;
    const QJsonObject node
        = findWindow(QJsonDocument::fromJson(ask(m_socket, g_getTree, QByteArray())).object(), m_window);
    // The container's rect is below its title bar (deco_rect); the window's is within it.
    const int width = field(node, "rect", "width"), height = field(node, "rect", "height");
    const int x = field(node, "window_rect", "x"), y = field(node, "window_rect", "y");
    const int innerWidth = field(node, "window_rect", "width"), innerHeight = field(node, "window_rect", "height");
    const int title = field(node, "deco_rect", "height");
    const QMargins frame(x, title + y, width - x - innerWidth, height - y - innerHeight);
    if (innerWidth <= 0 || innerHeight <= 0 || title < 0 || frame.left() < 0 || frame.top() < 0 || frame.right() < 0
        || frame.bottom() < 0)
        return;
    // Stopped before the call: the window may ask its place at once.
    const std::function<void(const QMargins&)> framed = m_framed;
    m_framed = nullptr;
    m_poll.stop();
    m_told = true;
    framed(frame);
}

void SwayPlacement::move(QPoint frameTopLeft)
{
    if (m_asked == frameTopLeft)
        return;
    m_asked = frameTopLeft;
    const QByteArray command = "[id=" + QByteArray::number(m_window) + "] move absolute position "
        + QByteArray::number(frameTopLeft.x()) + " " + QByteArray::number(frameTopLeft.y());
    ask(m_socket, g_runCommand, command);
}

}
