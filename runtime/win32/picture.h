#pragma once

// Pictures held in the executable as RCDATA resources (the GIF files as they are),
// decoded with the Windows Imaging Component. WIC rather than GDI+: it decodes straight
// from the resource's memory through a stream of its own, hands out the frame with its
// own size and place (a GIF's logical screen may be larger than its image), converts to
// one pixel format on request, and needs no start-up token; both are system DLLs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt::win32 {

struct Picture {
    int width = 0;
    int height = 0;
    // Top-down rows of 0x00RRGGBB (BGRX in memory, as a 32-bit DIB wants them).
    std::vector<uint32_t> pixels;
    bool empty() const { return pixels.empty(); }
};

// The first frame of an image file in memory, cropped to the frame's own rectangle;
// empty when WIC cannot decode it. COM must be initialised on the thread.
Picture decodePicture(const void* data, std::size_t size);

// The picture of that neutral id: the executable's RCDATA resource of that name; empty
// when there is none.
Picture loadPictureResource(const char* id);

}
