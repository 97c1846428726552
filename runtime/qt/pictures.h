#pragma once

// The program's pictures and icons, which the build embeds under their neutral ids.

#include <QIcon>
#include <QPixmap>

#include <map>
#include <string>
#include <utility>

namespace rt::qt {

class Pictures final {
public:
    // The decoded picture of an id, one copy however many windows show it; at another
    // scale, one smooth-scaled copy per scale, its device-pixel ratio set to it.
    const QPixmap& picture(const char* id, double scale = 1.0);
    QIcon icon(const char* id);

private:
    std::map<std::pair<std::string, double>, QPixmap> m_pictures;
};

}
