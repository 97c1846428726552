#pragma once

// From the layer's pixels (the desktop's logical pixels, 15 twips each at every scale)
// to a screen's device pixels. The scale is the desktop's own, fractional ones included:
// each place and each size is multiplied by it and rounded to the nearest, halves away
// from zero, as Qt rounds its own windows, so a sprite drawn by the layer lands where a
// widget window would.

#include <cmath>

namespace rt::detail {

inline int devicePixels(double logical, double scale)
{
    return int(std::lround(logical * scale));
}

// A window's device size: never empty.
inline int deviceSize(int logical, double scale)
{
    const int pixels = devicePixels(logical, scale);
    return pixels < 1 ? 1 : pixels;
}

// A pointer position the platform gives in device pixels, in the layer's pixels.
inline double logicalPixels(double device, double scale)
{
    return scale > 0 ? device / scale : device;
}

// A length or place the platform gives in device pixels (a frame, a screen), in whole
// layer's pixels: the nearest, halves away from zero.
inline int wholeLogicalPixels(double device, double scale)
{
    return int(std::lround(logicalPixels(device, scale)));
}

}
