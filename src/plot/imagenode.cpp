/*
 * Keeps one scene graph node for each image and brings it up to date with the least work. An
 * update passes two gates: equal inputs end it at once, and a texture that already holds the
 * samples now under the view is kept, so that only the quad's rectangles change. Otherwise a
 * region of a level of detail is coloured into a new texture. Nodes belong to images by position
 * in the list, not by identity.
 */
#include "plot/imagenode.h"

#include "plot/imagetexture.h"
#include "plot/nodes.h"

#include <QQuickWindow>
#include <QSGTexture>

#include <algorithm>
#include <memory>

namespace vela {

namespace {

// `region` widened by a quarter of it on each side, within the level's `bounds` and mostImageTexels.
QRect widened(const QRect &region, const QRect &bounds)
{
    // The second bound keeps the widened region within mostImageTexels; it is not negative as long
    // as the region itself fits, which the shifts chosen in update see to.
    const int x = std::min(region.width() / 4, (mostImageTexels - region.width()) / 2);
    const int y = std::min(region.height() / 4, (mostImageTexels - region.height()) / 2);
    return region.adjusted(-x, -y, x, y).intersected(bounds);
}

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
        // Stored before the exit below, so that an image with nothing to show is skipped next time
        // as well.
        drawn_ = image;
        mapping_ = mapping;
        shown_ = shown;
        const QRectF part = imageCover(image.rect, mapping, shown);
        const std::optional<Image::Levels> levels = image.spanned();
        if (part.isEmpty() || !levels) {
            delete std::exchange(quad_, nullptr);
            texture_.reset();
            return;
        }
        const SamplePlacement placement{*image.data, image.rect, mapping};
        const auto [xShift, yShift] = placement.shifts(part, window->effectiveDevicePixelRatio(), mostImageTexels);
        const QRect under = placement.samplesUnder(part, xShift, yShift);
        const Texels wanted{image.data, image.colormap, *levels, xShift, yShift, {}};
        // For example, with columns 100 to 499 held, a pan to 110 to 509 leaves the region; a
        // quarter of 400 on each side makes it 10 to 609, and pans of up to 100 columns either way
        // then make no texture.
        if (!texture_ || !held_.sameSamples(wanted) || !held_.region.contains(under)) {
            // A view that moved off the texture, over the same samples, is panning: the margin
            // lets the frames that follow move the texture alone. New samples cover the view only.
            const std::shared_ptr<const ImageLevel> level = image.data->level(xShift, yShift);
            const QRect bounds(0, 0, int(level->columns), int(level->rows));
            const QRect region = texture_ && held_.sameSamples(wanted) ? widened(under, bounds) : under;
            std::unique_ptr<QSGTexture> texture(
                window->createTextureFromImage(sampleColors(*level, region, *image.colormap, *levels)));
            // The quad takes the new texture before the assignment below frees the old one, which
            // it still refers to.
            if (quad_)
                setTexture(quad_, texture.get());
            else
                quad_ = addTextured(this, texture.get());
            texture_ = std::move(texture);
            held_ = wanted;
            held_.region = region;
        }
        setTexturedRect(quad_, part, placement.textureRect(part, held_.region, xShift, yShift));
    }

private:
    // What the texture holds: the colours of a region of a level of some samples.
    struct Texels {
        std::shared_ptr<const ImageData> data;
        const Colormap *colormap;
        Image::Levels levels;
        int xShift, yShift;
        QRect region;

        // Leaves the region out, as update tests that by containment. Data compares by pointer:
        // holding it here keeps its address from being reused.
        bool sameSamples(const Texels &o) const
        {
            return data == o.data && colormap == o.colormap && levels == o.levels && xShift == o.xShift && yShift == o.yShift;
        }
    };

    bool shows(const Image::Snapshot &image, const Mapping &mapping, const QRect &shown) const
    {
        return drawn_.data == image.data && drawn_.rect == image.rect && drawn_.colormap == image.colormap
               && drawn_.levels == image.levels && mapping_ == mapping && shown_ == shown;
    }

    Image::Snapshot drawn_;
    Mapping mapping_;
    QRect shown_;
    // Describes texture_, and means nothing while that is null.
    Texels held_;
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
    // Deleting a node also takes it out of its parent, which ends the loop.
    while (childCount() > int(images.size()))
        delete lastChild();
    while (childCount() < int(images.size()))
        appendChildNode(new ImageNode);
    for (std::size_t i = 0; i < images.size(); ++i)
        static_cast<ImageNode *>(childAtIndex(int(i)))->update(window, images[i], mapping, shown);
}

} // namespace vela
