/*
 * Shows a QImage in a Qt Quick scene through one image node kept between frames. The setters only
 * store state and request an update; updatePaintNode later carries it to the node, making a new
 * texture only when textureDirty_ is set.
 */
#include "paint/imageitem.h"

#include "paint/paint.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QtQml>

using namespace vela;

ImageItem::ImageItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode.
    setFlag(ItemHasContents);
}

void ImageItem::setImage(const QImage &image)
{
    const QSize before = image_.size();
    image_ = image;
    textureDirty_ = true;
    Q_EMIT imageChanged();
    if (image_.size() != before)
        Q_EMIT imageSizeChanged();
    update();
}

void ImageItem::setSmooth(bool smooth)
{
    if (smooth == smooth_)
        return;
    smooth_ = smooth;
    Q_EMIT smoothChanged();
    update();
}

QSGNode *ImageItem::updatePaintNode(QSGNode *previous, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(previous);
    if (image_.isNull()) {
        // A texture of a null image is drawn black by some drivers: show nothing instead.
        delete node;
        // The texture went with the node, so the next node has to be given one.
        textureDirty_ = true;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its texture when it gets another or is destroyed.
        node->setOwnsTexture(true);
    }
    node->setFiltering(smooth_ ? QSGTexture::Linear : QSGTexture::Nearest);
    if (textureDirty_) {
        node->setTexture(window()->createTextureFromImage(image_));
        textureDirty_ = false;
        node->setSourceRect(0, 0, image_.width(), image_.height());
    }
    node->setRect(boundingRect());
    return node;
}

namespace vela {

void registerImageView()
{
    qmlRegisterType<ImageItem>("vela", 1, 0, "ImageView");
}

} // namespace vela
