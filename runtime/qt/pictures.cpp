// The program's pictures and icons, which the build embeds under their neutral ids.

#include "runtime/qt/pictures.h"

#include "runtime/core/gif.h"
#include "runtime/core/scale.h"

#include <QFile>
#include <QImage>

namespace rt::qt {

// Decodes each embedded GIF once and keeps it by id and scale; a scaled copy is made from the
// entry at 1.0, which the method gets by calling itself. Nothing is erased, and a std::map keeps
// its elements in place, so returned references last as long as the object.
const QPixmap& Pictures::picture(const char* id, double scale)
{
    auto found = m_pictures.find({ id, scale });
    if (found != m_pictures.end())
        return found->second;
    if (scale != 1.0) {
        const QPixmap& own = picture(id);
        QPixmap scaled;
        if (!own.isNull())
            scaled = QPixmap::fromImage(own.toImage().scaled(detail::deviceSize(own.width(), scale),
                detail::deviceSize(own.height(), scale), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // At ratio 2, a copy 200 pixels wide paints 100 units wide, the picture's own size.
        scaled.setDevicePixelRatio(scale);
        return m_pictures.emplace(std::make_pair(std::string(id), scale), std::move(scaled)).first->second;
    }
    QFile file(QStringLiteral(":/morvaline/%1.gif").arg(QString::fromUtf8(id)));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    QImage image = QImage::fromData(data);
    const Rect own = detail::gifImageCrop(data.constData(), size_t(data.size()), image.width(), image.height());
    if (!image.isNull() && own != Rect { 0, 0, image.width(), image.height() })
        image = image.copy(QRect(own.x, own.y, own.width, own.height));
    // A file that can't be read or decoded gives a null pixmap, kept as well, so it is not tried
    // again.
    return m_pictures.emplace(std::make_pair(std::string(id), 1.0), QPixmap::fromImage(image)).first->second;
}

QIcon Pictures::icon(const char* id)
{
    return QIcon(QStringLiteral(":/morvaline/%1.ico").arg(QString::fromUtf8(id)));
}

}
