#pragma once

// What several behaviour tests share: the wizard's summary, text conversions, and the
// placement formula as the program computes it.

#include "runtime/variant.h"

#include <QString>

namespace test {

inline const rt::String CRLF = u"\r\n";

inline rt::String summary(const rt::String& name, const rt::String& penguins, const rt::String& loukoums)
{
    return u"Vérification des informations :" + CRLF + u"   Nom : " + name + CRLF + u"   Nombre de pingouins : "
        + penguins + CRLF + u"   Nombre de loukoums : " + loukoums + CRLF + CRLF
        + u"Ces informations sont-elles correctes ?";
}

inline QString qt(const rt::String& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

inline rt::String fromQt(const QString& text)
{
    return rt::String(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// The jump's placement: in double precision, rounded to single once.
inline float scaled(float r, float screen, float size)
{
    return float(double(r) * (double(screen) - double(size)));
}

}
