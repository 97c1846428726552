#pragma once

// A GIF's first image may be smaller than its logical screen, and placed anywhere in it:
// a picture of the layer is that image, whatever a decoder makes of the screen around.
// Read from the bytes alone, so every back end crops alike.

#include "runtime/forms.h"

#include <cstddef>
#include <optional>

namespace rt::detail {

// The first image's place and size in its logical screen, from its image descriptor;
// none when the bytes are no GIF or end before the descriptor.
std::optional<Rect> gifImageRect(const void* data, std::size_t size);

// The part of a decoded first frame of `width` x `height` pixels that is the image: all
// of it when the decoder gave the image at its own size (or the descriptor is unknown
// or does not fit), else the image's place in the logical screen the decoder gave.
Rect gifImageCrop(const void* data, std::size_t size, int width, int height);

}
