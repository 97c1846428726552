// The floor of the Windows benchmark: the least a plain Win32 program does to show the
// same sprites. The same windows (borderless, no task-bar button, never activated), the
// same pictures and sizes, moved the same way at the same rates with one SetWindowPos
// each, at absolute deadlines of a high-resolution waitable timer; each picture decoded
// once into a bitmap selected in one memory DC, given to each window once as a layered
// window's content, as the back end does. Prints the same figures as
// morvaline_bench.exe; tools/bench-windows.sh runs both under Wine.
//
//   morvaline_floor.exe [penguins loukoums seconds [warm-up seconds]]   (default 50 50 20 2)

#include "bench/ticks.h"
#include "runtime/win32/picture.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <string>
#include <vector>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// For SDK headers that do not define the flag yet.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

using Clock = std::chrono::steady_clock;
double warmUpSeconds = 2;

using bench::Random;

// The bitmap stays selected in its memory DC for the whole run, so painting needs just one BitBlt.
// Copying the struct copies handles, not pixels.
struct Picture {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    int width = 0;
    int height = 0;
};

struct Sprite {
    HWND hwnd = nullptr;
    // Shared by the sprites of one kind; points at a local of main.
    const Picture* picture = nullptr;
    int width = 0;
    int height = 0;
    bool drifting = false;
    // Set by the first move(), which also makes the window visible.
    bool shown = false;
    double x = 0;
    double y = 0;
    // Direction in radians, drawn by place() and used by drift().
    double heading = 0;
    Clock::duration interval {};
    Clock::time_point due {};
    std::string name;
    int nominalMs = 0;
    // Real times of the timed ticks, warm-up included; moves caused by the pointer are not stored
    // here.
    std::vector<Clock::time_point> ticks;
};

// Shared between the loop in main and the window procedure, which moves sprites as well. Both run
// on the same thread, so no locking is needed.
int screenWidth = 0, screenHeight = 0;
Random random;
// The windows hold the addresses of these elements, so the vector must not be resized once the
// first window exists.
std::vector<Sprite> sprites;
uint64_t moves = 0;

Picture upload(const char* id)
{
    Picture made;
    rt::win32::Picture decoded = rt::win32::loadPictureResource(id);
    if (decoded.empty()) {
        std::fprintf(stderr, "morvaline_floor could not decode its picture %s.\n", id);
        std::exit(1);
    }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = decoded.width;
    info.bmiHeader.biHeight = -decoded.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    made.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::copy(decoded.pixels.begin(), decoded.pixels.end(), static_cast<uint32_t*>(bits));
    // Opaque: the layered window's content is taken with its alpha.
    for (size_t i = 0; i < decoded.pixels.size(); ++i)
        static_cast<uint32_t*>(bits)[i] |= 0xff000000u;
    made.dc = CreateCompatibleDC(nullptr);
    SelectObject(made.dc, made.bitmap);
    made.width = decoded.width;
    made.height = decoded.height;
    return made;
}

// Picks a spot where the whole sprite fits on the screen: at 0.5 on a 1080-pixel-high screen, y =
// (1080 - 103) * 0.5 = 488.5, which move() rounds to 489.
void jump(Sprite& s)
{
    s.x = random.next() * double(screenWidth - s.width);
    s.y = random.next() * double(screenHeight - s.height);
}

// What the pointer does to a window: the penguin jumps, the loukoum also takes a new heading.
void place(Sprite& s)
{
    jump(s);
    if (s.drifting)
        s.heading = 2 * random.next() * 3.14159;
}

// Takes a ten-pixel step along the heading and wraps round the edges. Leaving on the right
// restarts one sprite width left of the screen; leaving on the left restarts at the right edge.
// The comparisons are strict, so a sprite just wrapped is not wrapped back by the next test.
void drift(Sprite& s)
{
    s.x += 10 * std::cos(s.heading);
    s.y += 10 * std::sin(s.heading);
    if (s.x > screenWidth)
        s.x = -s.width;
    if (s.y > screenHeight)
        s.y = -s.height;
    if (s.x < -s.width)
        s.x = screenWidth;
    if (s.y < -s.height)
        s.y = screenHeight;
}

void move(Sprite& s)
{
    if (!s.shown) {
        // The picture, once, before the window shows.
        SIZE size { s.width, s.height };
        POINT origin {};
        BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
        UpdateLayeredWindow(s.hwnd, nullptr, nullptr, &size, s.picture->dc, &origin, 0, &blend, ULW_ALPHA);
    }
    UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (s.shown ? 0 : SWP_SHOWWINDOW);
    SetWindowPos(s.hwnd, nullptr, int(std::lround(s.x)), int(std::lround(s.y)), 0, 0, flags);
    s.shown = true;
}

// Serves the windows of both kinds. The sprite comes from the window's user data, which is still
// zero for messages sent during creation, hence the null checks.
LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    auto* s = reinterpret_cast<Sprite*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        // Claims the background is erased; WM_PAINT covers it with the picture, so erasing first
        // would be wasted work and could flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (s)
            BitBlt(dc, 0, 0, s->width, s->height, s->picture->dc, 0, 0, SRCCOPY);
        // BeginPaint and EndPaint run even without a sprite, because they mark the window as
        // painted; otherwise WM_PAINT would keep coming.
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s) {
            // Not added to moves, so the printed rate covers timer ticks alone. The sprite's
            // deadline does not change either.
            place(*s);
            move(*s);
        }
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wp, lp);
    }
}

// User plus kernel time of this process. FILETIME counts units of 100 ns in two 32-bit halves, so
// 25000000 units are 2.5 s. Gives 0 if the times cannot be read.
double cpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    auto seconds = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7; };
    return seconds(kernel) + seconds(user);
}

}

int main(int argc, char** argv)
{
    int penguins = 50, loukoums = 50, seconds = 20;
    if (argc >= 4) {
        penguins = std::atoi(argv[1]);
        loukoums = std::atoi(argv[2]);
        seconds = std::atoi(argv[3]);
    }
    if (argc >= 5)
        warmUpSeconds = std::atof(argv[4]);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // 1830 x 1545 and 1470 x 1545 twips at 15 twips per pixel: the benchmark runs at 96 dpi.
    const int penguinWidth = 122, loukoumWidth = 98, spriteHeight = 103;
    const Picture penguin = upload("FImage"), loukoum = upload("FImage2");

    WNDCLASSEXW cls {};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = procedure;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    cls.lpszClassName = L"MorvalineFloor";
    RegisterClassExW(&cls);

    const auto start = Clock::now();
    sprites.resize(size_t(penguins + loukoums));
    for (int k = 0; k < penguins + loukoums; ++k) {
        const bool drifting = k >= penguins;
        const int i = drifting ? k - penguins + 1 : k + 1;
        Sprite& s = sprites[size_t(k)];
        s.drifting = drifting;
        s.picture = drifting ? &loukoum : &penguin;
        s.width = drifting ? loukoumWidth : penguinWidth;
        s.height = spriteHeight;
        s.nominalMs = drifting ? 10 * i + 10 : 100 * i + 1000;
        s.name = std::string(drifting ? "FImage2#" : "FImage#") + std::to_string(i);
        s.interval = std::chrono::milliseconds(s.nominalMs);
        s.ticks.reserve(size_t(seconds + 4) * 1000 / size_t(s.nominalMs) + 8);
        if (drifting)
            place(s);
        s.hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED, cls.lpszClassName, L"", WS_POPUP,
            int(std::lround(s.x)), int(std::lround(s.y)), s.width, s.height, nullptr, nullptr, cls.hInstance, nullptr);
        SetWindowLongPtrW(s.hwnd, GWLP_USERDATA, LONG_PTR(&s));
        // Started once its window is made, as the program's timers are: their deadlines
        // fall apart as the program's do, and each wants a wake-up of its own.
        s.due = Clock::now() + s.interval;
    }

    // Earliest deadline first, ties in creation order.
    using Entry = std::pair<Clock::time_point, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (size_t k = 0; k < sprites.size(); ++k)
        queue.emplace(sprites[k].due, k);

    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer)
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    const auto warm = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warmUpSeconds));
    const auto end = warm + std::chrono::seconds(seconds);
    bool measuring = false;
    uint64_t movesAtStart = 0;
    double cpuAtStart = 0, cpu = 0;
    Clock::time_point measuredFrom, measuredTo;
    for (;;) {
        auto now = Clock::now();
        if (!measuring && now >= warm) {
            measuring = true;
            measuredFrom = now;
            movesAtStart = moves;
            cpuAtStart = cpuSeconds();
            std::printf("measuring\n");
            std::fflush(stdout);
        }
        if (now >= end) {
            measuredTo = now;
            cpu = cpuSeconds() - cpuAtStart;
            break;
        }
        while (!queue.empty() && queue.top().first <= now) {
            size_t k = queue.top().second;
            queue.pop();
            Sprite& s = sprites[k];
            ++moves;
            s.ticks.push_back(Clock::now());
            if (s.drifting)
                drift(s);
            else
                jump(s);
            move(s);
            // A late tick is not made up for.
            s.due += s.interval;
            if (s.due < now)
                s.due = now + s.interval;
            queue.emplace(s.due, k);
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        auto next = measuring ? end : warm;
        if (!queue.empty() && queue.top().first < next)
            next = queue.top().first;
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now()).count();
        LARGE_INTEGER due;
        due.QuadPart = -std::max<long long>(1, wait / 100);
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
        MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    const double wall = std::chrono::duration<double>(measuredTo - measuredFrom).count();
    std::printf("Win32 floor: %d + %d sprites, %.1f s measured after %.0f s of warm-up\n", penguins, loukoums, wall,
        warmUpSeconds);
    std::printf("moves/s %.0f\n", double(moves - movesAtStart) / wall);
    std::printf("process CPU %.1f%% of a core\n", 100 * cpu / wall);
    bench::printTickErrors(sprites, measuredFrom, measuredTo);
    for (Sprite& s : sprites)
        DestroyWindow(s.hwnd);
    return 0;
}
