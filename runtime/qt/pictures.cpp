#include "runtime/qt/pictures.h"

#include "runtime/core/scale.h"

#include <QFile>
#include <QImage>

#include <cstdint>

namespace rt::qt {

namespace {

// A GIF's first image may be smaller than its logical screen, which Qt fills with the
// background colour: find the image's own size to crop to.
QSize gifImageSize(const QByteArray& data)
{
    if (data.size() < 13 || !data.startsWith("GIF8"))
        return {};
    auto byte = [&](qsizetype i) { return i < data.size() ? uint8_t(data[i]) : 0; };
    qsizetype at = 13;
    if (byte(10) & 0x80)
        at += 3 * (qsizetype(1) << ((byte(10) & 7) + 1));
    while (at < data.size()) {
        if (byte(at) == 0x2C)
            return QSize(byte(at + 5) | byte(at + 6) << 8, byte(at + 7) | byte(at + 8) << 8);
        if (byte(at) != 0x21)
            return {};
        at += 2; // extension introducer and label, then sub-blocks
        while (at < data.size() && byte(at) != 0)
            at += byte(at) + 1;
        ++at;
    }
    return {};
}

}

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
        scaled.setDevicePixelRatio(scale);
        return m_pictures.emplace(std::make_pair(std::string(id), scale), std::move(scaled)).first->second;
    }
    QFile file(QStringLiteral(":/morvaline/%1.gif").arg(QString::fromUtf8(id)));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    QImage image = QImage::fromData(data);
    QSize own = gifImageSize(data);
    if (own.isValid() && !image.isNull() && own != image.size())
        image = image.copy(QRect(QPoint(0, 0), own));
    return m_pictures.emplace(std::make_pair(std::string(id), 1.0), QPixmap::fromImage(image)).first->second;
}

QIcon Pictures::icon(const char* id)
{
    return QIcon(QStringLiteral(":/morvaline/%1.ico").arg(QString::fromUtf8(id)));
}

}
