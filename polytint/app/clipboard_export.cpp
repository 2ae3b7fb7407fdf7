#include "clipboard_export.hpp"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace polytint {

void PutMetafileOnClipboard(const QByteArray& emf_bytes) {
    auto* data = new QMimeData;
    data->setData("image/emf", emf_bytes);
    data->setData("image/x-emf", emf_bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

void PutBitmapOnClipboard(const QImage& image, const QByteArray& bmp_bytes) {
    auto* data = new QMimeData;
    data->setData("image/bmp", bmp_bytes);
    QByteArray png;
    if (!image.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        data->setImageData(image);
    }
    data->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace polytint
