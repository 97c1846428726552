// The layer's strings as Qt's and back, unit for unit.

#include "runtime/qt/text.h"

namespace rt::qt {

QString toQt(const String& text)
{
    // Unit for unit: QString::fromUtf16 would take a leading U+FEFF for a byte order mark
    // and drop it.
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

String fromQt(const QString& text)
{
    return String(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

}
