// The shared bitmaps, icons and fonts: made once each, freed with the platform.

#include "runtime/win32/resources.h"

#include "runtime/win32/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rt::win32 {

HBITMAP createTopDownBitmap(SIZE size, uint32_t*& bits)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<uint32_t*>(memory);
    if (bitmap && !bits) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

Resources::~Resources()
{
    for (auto& [id, bitmap] : m_pictures) {
        if (bitmap.dc)
            DeleteDC(bitmap.dc);
        if (bitmap.bitmap)
            DeleteObject(bitmap.bitmap);
    }
    for (auto& [key, font] : m_fonts)
        DeleteObject(font);
    for (HICON icon : m_icons)
        if (icon)
            DestroyIcon(icon);
}

HBITMAP Resources::picture(const char* id, SIZE* size)
{
    auto found = m_pictures.find(id);
    if (found == m_pictures.end()) {
        Bitmap made;
        Picture decoded = loadPictureResource(id);
        if (!decoded.empty()) {
            uint32_t* bits = nullptr;
            made.bitmap = createTopDownBitmap({ decoded.width, decoded.height }, bits);
            if (made.bitmap) {
                std::copy(decoded.pixels.begin(), decoded.pixels.end(), bits);
                made.size = { decoded.width, decoded.height };
                // Selected for good: a bitmap is selected in one DC at a time, and
                // only this one ever paints from it.
                made.dc = CreateCompatibleDC(nullptr);
                if (made.dc)
                    SelectObject(made.dc, made.bitmap);
            }
        }
        found = m_pictures.emplace(id, made).first;
    }
    if (size)
        *size = found->second.size;
    return found->second.bitmap;
}

HDC Resources::pictureDC(HBITMAP picture) const
{
    for (const auto& [id, bitmap] : m_pictures)
        if (bitmap.bitmap == picture)
            return bitmap.dc;
    return nullptr;
}

HICON Resources::icon(bool small)
{
    // The program has one icon: group 1 of the executable.
    HICON& icon = m_icons[small ? 1 : 0];
    if (!icon)
        icon = HICON(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
            GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON), GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON),
            LR_DEFAULTCOLOR));
    return icon;
}

HFONT Resources::font(const char* name, int points)
{
    // The dialog font of the system unless the design names one; 8 points, as Qt's.
    std::string face = name ? name : "MS Shell Dlg 2";
    int size = points > 0 ? points : 8;
    HFONT& font = m_fonts[{ face, size }];
    if (!font) {
        LOGFONTW lf {};
        lf.lfHeight = -int(std::lround(size * 96.0 * m_scale / 72.0));
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        for (size_t i = 0; i < face.size() && i < LF_FACESIZE - 1; ++i)
            lf.lfFaceName[i] = wchar_t(static_cast<unsigned char>(face[i]));
        font = CreateFontIndirectW(&lf);
    }
    return font;
}

}
