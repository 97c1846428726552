// Where a GIF's first image lies in its logical screen.

#include "runtime/core/gif.h"

#include <cstdint>

namespace rt::detail {

// Walks the GIF's blocks to the first image descriptor, without decoding pixels, and uses the
// rectangle there to decide how much of a decoded frame to keep. Lengths come from the data, so
// the position is checked against the size before each block.
std::optional<Rect> gifImageRect(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < 13 || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F' || bytes[3] != '8')
        return std::nullopt;
    // Low byte first: 0x2C, 0x01 reads as 300.
    auto word = [bytes](std::size_t at) { return int(bytes[at] | bytes[at + 1] << 8); };
    // With a 256-colour table, the walk starts at 13 + 3 * 256 = 781.
    std::size_t at = 13;
    // The global colour table.
    if (bytes[10] & 0x80)
        at += 3 * (std::size_t(1) << ((bytes[10] & 7) + 1));
    while (at < size) {
        if (bytes[at] == 0x2C) {
            if (size - at < 10)
                return std::nullopt;
            return Rect { word(at + 1), word(at + 3), word(at + 5), word(at + 7) };
        }
        if (bytes[at] != 0x21)
            return std::nullopt;
        // An extension: introducer and label, then sub-blocks up to an empty one.
        at += 2;
        while (at < size && bytes[at] != 0)
            at += std::size_t(bytes[at]) + 1;
        // Steps over the empty sub-block that ends the extension.
        ++at;
    }
    return std::nullopt;
}

Rect gifImageCrop(const void* data, std::size_t size, int width, int height)
{
    const Rect whole { 0, 0, width, height };
    const std::optional<Rect> image = gifImageRect(data, size);
    if (!image || image->width <= 0 || image->height <= 0)
        return whole;
    if (image->width == width && image->height == height)
        return whole;
    if (image->x + image->width <= width && image->y + image->height <= height)
        return *image;
    return whole;
}

}
