#pragma once

// Sprite windows straight on the X server, when the layer runs on Qt's X11 platform.
// Each picture is held once in the server as a pixmap and is every window's background,
// so exposures cost the program nothing; a move is one request, with no round trip and
// no event back. Only the pointer's entering and moving over a window come back.

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

struct xcb_connection_t;

namespace rt::detail {

class FormImpl;

class NativeSprites final : public QAbstractNativeEventFilter {
public:
    // None when the platform is not X11 or the screen's format is one we do not draw.
    static std::unique_ptr<NativeSprites> create();
    ~NativeSprites() override;

    uint32_t createWindow(FormImpl& owner, int width, int height, const char* picture, const std::u16string& title);
    void destroyWindow(uint32_t window);
    void move(uint32_t window, int x, int y);
    void resize(uint32_t window, int width, int height);
    void map(uint32_t window);
    void unmap(uint32_t window);
    // Sends what the handlers asked for, one request per change of each window at the
    // most (a jump sets Left, then Top: one move); called when no handler runs.
    void flush();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    NativeSprites(xcb_connection_t* connection, uint32_t root, uint32_t visual, uint8_t depth);
    uint32_t background(const char* picture, int width, int height);
    uint32_t atom(const char* name);
    void internAtoms();

    xcb_connection_t* m_connection;
    uint32_t m_root;
    uint32_t m_visual;
    uint8_t m_depth;
    bool m_pending = false;
    uint32_t m_netWmName = 0;
    uint32_t m_utf8String = 0;
    uint32_t m_netWmPid = 0;
    struct Record {
        FormImpl* owner = nullptr;
        bool dirty = false;
        bool move = false;
        bool resize = false;
        int map = -1; // -1 unchanged, 0 unmap, 1 map
        int x = 0, y = 0, width = 0, height = 0;
    };
    Record* record(uint32_t window);
    void send(uint32_t window, Record& record);

    std::unordered_map<uint32_t, Record> m_windows;
    std::vector<uint32_t> m_dirty;
    std::map<std::tuple<std::string, int, int>, uint32_t> m_pixmaps;
};

}
