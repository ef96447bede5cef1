#include "plot/imagenode.h"

#include "plot/imagepixels.h"
#include "plot/nodes.h"

#include <QQuickWindow>
#include <QSGTexture>

#include <memory>

namespace vela {

namespace {

class ImageNode : public QSGNode {
public:
    ImageNode() : drawn_{nullptr, {0, 0, 0, 0}, nullptr, std::nullopt}, mapping_{0, 0, 0, 0, QRectF()}
    {
        setFlag(QSGNode::OwnedByParent);
    }

    // The quad goes first: its material refers to the texture.
    ~ImageNode() override { delete quad_; }

    void update(QQuickWindow *window, const Image::Snapshot &image, const Mapping &mapping, const QRect &shown)
    {
        if (shows(image, mapping, shown))
            return;
        drawn_ = image;
        mapping_ = mapping;
        shown_ = shown;
        const QRect part = imageCover(image.rect, mapping, shown);
        if (part.isEmpty()) {
            delete std::exchange(quad_, nullptr);
            texture_.reset();
            return;
        }
        std::unique_ptr<QSGTexture> texture(
            window->createTextureFromImage(imagePixels(image, mapping, part, window->effectiveDevicePixelRatio())));
        if (quad_)
            setTexture(quad_, texture.get());
        else
            quad_ = addTextured(this, texture.get());
        texture_ = std::move(texture);
        setTexturedRect(quad_, QRectF(part));
    }

private:
    bool shows(const Image::Snapshot &image, const Mapping &mapping, const QRect &shown) const
    {
        return drawn_.data == image.data && drawn_.rect == image.rect && drawn_.colormap == image.colormap
               && drawn_.levels == image.levels && mapping_ == mapping && shown_ == shown;
    }

    Image::Snapshot drawn_;
    Mapping mapping_;
    QRect shown_;
    std::unique_ptr<QSGTexture> texture_;
    QSGGeometryNode *quad_ = nullptr;
};

} // namespace

ImageLayerNode::ImageLayerNode()
{
    setFlag(QSGNode::OwnedByParent);
}

void ImageLayerNode::update(QQuickWindow *window, const std::vector<Image::Snapshot> &images, const Mapping &mapping,
                            const QRect &shown)
{
    while (childCount() > int(images.size()))
        delete lastChild();
    while (childCount() < int(images.size()))
        appendChildNode(new ImageNode);
    for (std::size_t i = 0; i < images.size(); ++i)
        static_cast<ImageNode *>(childAtIndex(int(i)))->update(window, images[i], mapping, shown);
}

} // namespace vela
