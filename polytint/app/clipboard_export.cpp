#include "clipboard_export.hpp"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace polytint {

namespace {

// The image as "image/png" and as an image for Qt programs (nothing for a null image).
void AddImage(QMimeData& data, const QImage& image) {
    QByteArray png;
    if (!image.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        data.setImageData(image);
    }
    data.setData("image/png", png);
}

} // namespace

void PutMetafileOnClipboard(const QByteArray& emf_bytes, const QImage& picture) {
    auto* data = new QMimeData;
    data->setData("image/emf", emf_bytes);
    data->setData("image/x-emf", emf_bytes);
    // Programs that cannot paste a metafile still get the picture.
    AddImage(*data, picture);
    QGuiApplication::clipboard()->setMimeData(data);
}

void PutBitmapOnClipboard(const QImage& image, const QByteArray& bmp_bytes) {
    auto* data = new QMimeData;
    data->setData("image/bmp", bmp_bytes);
    AddImage(*data, image);
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace polytint
