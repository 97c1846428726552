#pragma once

// How the Qt back end starts: the platform it asks of Qt, the scale checks, the display's watch.
//
// The platform itself is made by detail::createPlatform (runtime/core/platform.h).

namespace rt::qt {

// Before the application is made: Qt's scale factor taken as the desktop gives it,
// fractional ones too (rounded, a logical inch would no longer be 96 of the layer's
// pixels).
void applyScalePolicy();

}
