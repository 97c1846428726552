// The floor: the least a client can do to show the same sprites in plain Xlib. Each
// picture lives once in the server as a pixmap and is every window's background, so the
// server repaints exposures itself; the client only moves windows, at absolute deadlines.

#include "measure.h"
#include "ticks.h"

#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

namespace {

using bench::SteadyClock;

using bench::Random;

// One moving picture window and its timer. The position is kept in doubles, so the fractional
// steps of a drifting sprite add up and are rounded only when move() sends them.
struct Sprite {
    ::Window id = 0;
    int width = 0;
    int height = 0;
    bool drifting = false;
    bool mapped = false;
    double x = 0;
    double y = 0;
    double heading = 0;
    SteadyClock::duration interval {};
    SteadyClock::time_point due {};
    bench::Window* record = nullptr;
};

struct Desktop {
    Display* display = nullptr;
    int width = 0;
    int height = 0;
};

// Scales an 8-bit colour value to the bits of a visual's mask and shifts it into place. With the
// mask 0xf800 the shift is 11 and the range 31, so 255 becomes 31 << 11 = 0xf800 and 128 becomes
// 15 << 11 = 0x7800.
uint32_t channel(int value, unsigned long mask)
{
    // An empty mask has no lowest set bit: countr_zero would return the full width of the type,
    // and shifting by that is undefined.
    if (!mask)
        return 0;
    int shift = std::countr_zero(mask);
    unsigned long range = mask >> shift;
    return uint32_t((unsigned long)(value)*range / 255ul) << shift;
}

// Decodes the picture once and uploads it once, cropped to the window's size.
Pixmap upload(Display* display, const char* resource, int width, int height)
{
    QImage image(QString::fromLatin1(resource));
    if (image.isNull()) {
        std::fprintf(stderr, "morvaline_floor could not decode its picture %s.\n", resource);
        std::exit(1);
    }
    image = image.copy(0, 0, width, height).convertToFormat(QImage::Format_RGB32);
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    XImage* pixels
        = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(width), unsigned(height), 32, 0);
    // Allocated with malloc because XDestroyImage frees the data along with the structure.
    // bytes_per_line was worked out by XCreateImage, as the 0 passed last asks.
    pixels->data = static_cast<char*>(std::malloc(size_t(pixels->bytes_per_line) * size_t(height)));
    for (int row = 0; row < height; ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int column = 0; column < width; ++column) {
            QRgb c = line[column];
            XPutPixel(pixels, column, row,
                channel(qRed(c), visual->red_mask) | channel(qGreen(c), visual->green_mask)
                    | channel(qBlue(c), visual->blue_mask));
        }
    }
    // A background pixmap must have the depth of its window, so this uses the default depth, which
    // the sprite windows inherit from the root.
    Pixmap pixmap
        = XCreatePixmap(display, RootWindow(display, screen), unsigned(width), unsigned(height), unsigned(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, pixels, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(display, gc);
    XDestroyImage(pixels);
    return pixmap;
}

void jump(Sprite& s, const Desktop& screen, Random& random)
{
    // The window's own size is taken off first, so a fraction between 0 and 1 keeps the whole
    // picture on the screen.
    s.x = random.next() * double(screen.width - s.width);
    s.y = random.next() * double(screen.height - s.height);
}

// What the pointer does to a window: the penguin jumps, the loukoum also takes a new heading.
void place(Sprite& s, const Desktop& screen, Random& random)
{
    jump(s, screen, random);
    if (s.drifting)
        s.heading = 2 * random.next() * 3.14159;
}

// One step of 10 pixels along the heading, wrapping round the edges. On a screen 1920 wide, a
// loukoum 98 wide that passes 1920 restarts at -98, just out of sight on the left, and one that
// passes -98 restarts at 1920. The strict comparisons keep a sprite just placed at one edge from
// being sent back by the next test.
void drift(Sprite& s, const Desktop& screen)
{
    s.x += 10 * std::cos(s.heading);
    s.y += 10 * std::sin(s.heading);
    if (s.x > screen.width)
        s.x = -s.width;
    if (s.y > screen.height)
        s.y = -s.height;
    if (s.x < -s.width)
        s.x = screen.width;
    if (s.y < -s.height)
        s.y = screen.height;
}

void move(Sprite& s, const Desktop& screen)
{
    XMoveWindow(screen.display, s.id, int(std::lround(s.x)), int(std::lround(s.y)));
    // Mapped after the move request, so the window first appears at its new position instead of
    // the one it was created at.
    if (!s.mapped) {
        XMapWindow(screen.display, s.id);
        s.mapped = true;
    }
}

}

int main(int argc, char** argv)
{
    int last = argc;
    bool report = false;
    if (argc > 1 && std::strcmp(argv[argc - 1], "--report") == 0) {
        report = true;
        --last;
    }
    bench::Args args;
    if (!bench::parseArgs(last, argv, 1, args))
        return 2;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr, "morvaline_floor needs an X display and DISPLAY is not set.\n");
        return 1;
    }
    Desktop screen;
    screen.display = XOpenDisplay(nullptr);
    if (!screen.display) {
        std::fprintf(stderr, "morvaline_floor could not open the X display %s.\n", name);
        return 1;
    }
    Display* display = screen.display;
    const int number = DefaultScreen(display);
    if (DefaultVisual(display, number)->c_class != TrueColor) {
        std::fprintf(stderr, "morvaline_floor needs a true-colour visual.\n");
        return 1;
    }
    screen.width = DisplayWidth(display, number);
    screen.height = DisplayHeight(display, number);

    // 1830 × 1545 and 1470 × 1545 twips at 15 twips per pixel.
    const int penguinWidth = 122, loukoumWidth = 98, spriteHeight = 103;
    Pixmap penguin = upload(display, ":/floor/FImage.gif", penguinWidth, spriteHeight);
    Pixmap loukoum = upload(display, ":/floor/FImage2.gif", loukoumWidth, spriteHeight);

    Random random;
    std::vector<Sprite> sprites;
    std::vector<bench::Window> records;
    const size_t count = size_t(args.penguins + args.loukoums);
    sprites.reserve(count);
    // Room for all records up front: the sprites keep pointers to them, and a reallocation would
    // leave those dangling.
    records.reserve(count);
    const auto start = SteadyClock::now();
    for (int k = 0; k < args.penguins + args.loukoums; ++k) {
        const bool drifting = k >= args.penguins;
        const int i = drifting ? k - args.penguins + 1 : k + 1;
        // The first penguin ticks every 1100 ms and the fiftieth every 6000 ms; the first loukoum
        // every 20 ms and the fiftieth every 510 ms.
        const int interval = drifting ? 10 * i + 10 : 100 * i + 1000;
        Sprite& s = sprites.emplace_back();
        s.drifting = drifting;
        s.width = drifting ? loukoumWidth : penguinWidth;
        s.height = spriteHeight;
        s.interval = std::chrono::milliseconds(interval);
        s.due = start + s.interval;
        if (drifting)
            place(s, screen, random);
        bench::Window& record = records.emplace_back();
        record.name = std::string(drifting ? "FImage2#" : "FImage#") + std::to_string(i);
        record.nominalMs = interval;
        record.ticks.reserve(size_t(args.seconds) * 1000 / size_t(interval) + 8);
        s.record = &record;
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixmap = drifting ? loukoum : penguin;
        // Enter events are needed besides motion: a window that moves under a resting pointer gets
        // an enter event and no motion.
        attributes.event_mask = EnterWindowMask | PointerMotionMask;
        s.id = XCreateWindow(display, RootWindow(display, number), int(std::lround(s.x)), int(std::lround(s.y)),
            unsigned(s.width), unsigned(s.height), 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
    }
    XFlush(display);

    // Earliest deadline first, ties in creation order.
    using Entry = std::pair<SteadyClock::time_point, size_t>;
    // std::greater turns the queue's order round, putting the smallest pair on top. One entry
    // stands for each sprite, since a popped one is pushed back with its new deadline.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (size_t k = 0; k < sprites.size(); ++k)
        queue.emplace(sprites[k].due, k);

    bench::countWritesTo(ConnectionNumber(display));
    // NextRequest is the serial number the next request will get, so the difference between two
    // readings is the number of requests issued between them.
    bench::Meter meter(bench::findXServer(name), [display] { return uint64_t(NextRequest(display)); });
    bench::Memory memory;
    uint64_t moves = 0, pointer = 0;
    const auto warm = start
        + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(bench::kWarmUpSeconds));
    const auto end = start + std::chrono::seconds(args.seconds);
    bool measuring = false;
    pollfd connection { ConnectionNumber(display), POLLIN, 0 };
    for (;;) {
        auto now = SteadyClock::now();
        if (!measuring && now >= warm) {
            meter.begin(moves, pointer);
            measuring = true;
        }
        if (now >= end) {
            meter.end(moves, pointer);
            memory = bench::selfMemory();
            break;
        }
        while (!queue.empty() && queue.top().first <= now) {
            size_t k = queue.top().second;
            queue.pop();
            Sprite& s = sprites[k];
            ++moves;
            s.record->ticks.push_back(SteadyClock::now());
            if (s.drifting)
                drift(s, screen);
            else
                jump(s, screen, random);
            move(s, screen);
            // A late tick is not made up for, as with a precise Qt timer.
            s.due += s.interval;
            // With an interval of 20 ms and a deadline at 100, a tick at 105 is followed by one at
            // 120, which keeps the rhythm; at 130 the deadline of 120 has gone by, so the next is
            // 150.
            if (s.due < now)
                s.due = now + s.interval;
            queue.emplace(s.due, k);
        }
        // Events already read into Xlib's queue do not make the socket readable, so the queue is
        // emptied before ppoll sleeps on the connection.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != EnterNotify && event.type != MotionNotify)
                continue;
            for (Sprite& s : sprites) {
                if (s.id == event.xany.window) {
                    ++pointer;
                    place(s, screen, random);
                    move(s, screen);
                    break;
                }
            }
        }
        XFlush(display);
        // The sleep also ends at the warm-up's end or the run's end, so the meter starts and stops
        // on time without any tick due.
        auto next = measuring ? end : warm;
        if (!queue.empty() && queue.top().first < next)
            next = queue.top().first;
        auto wait = std::max(next - SteadyClock::now(), SteadyClock::duration::zero());
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        timespec timeout { time_t(ns / 1000000000), long(ns % 1000000000) };
        // Wakes on X traffic or at the deadline; the result is not needed, because the next pass
        // checks both.
        ppoll(&connection, 1, &timeout, nullptr);
    }

    bench::Result result = bench::summarise(meter, memory, records);
    for (const Sprite& s : sprites)
        XDestroyWindow(display, s.id);
    XFreePixmap(display, penguin);
    XFreePixmap(display, loukoum);
    XCloseDisplay(display);

    if (report) {
        // One line of key=value fields that bench::deserialise can read back.
        std::printf("result %s\n", bench::serialise(result).c_str());
    } else {
        bench::printTable(args, bench::findXServer(name), { { "floor", result } });
    }
    return 0;
}
