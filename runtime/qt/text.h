#pragma once

// The layer's strings as Qt's and back, unit for unit.

#include "runtime/variant.h"

#include <QString>

namespace rt::qt {

QString toQt(const String& text);
String fromQt(const QString& text);

}
