#pragma once

// The system objects that the windows share, each made at its first use and kept until
// the platform goes: the pictures as bitmaps, the program's icon, the controls' fonts.

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace rt::win32 {

// A 32-bit device-independent bitmap of that size in device pixels, its rows top-down,
// and its pixels in `bits`; null when the system refuses it.
HBITMAP createTopDownBitmap(SIZE size, uint32_t*& bits);

class Resources final {
public:
    // Fonts are made at the DPI of the system, `scale` device pixels per logical pixel.
    explicit Resources(double scale)
        : m_scale(scale)
    {
    }
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The picture of a neutral id as a device-independent bitmap, decoded once.
    HBITMAP picture(const char* id, SIZE* size);
    // A memory DC with the picture selected, made once with it: a DC per paint costs
    // Wine a font realised and its resources read again.
    HDC pictureDC(HBITMAP picture) const;
    HICON icon(bool small);
    HFONT font(const char* name, int points);

private:
    struct Bitmap {
        HBITMAP bitmap = nullptr;
        HDC dc = nullptr;
        SIZE size {};
    };
    double m_scale;
    std::map<std::string, Bitmap> m_pictures;
    std::map<std::pair<std::string, int>, HFONT> m_fonts;
    HICON m_icons[2] {};
};

}
