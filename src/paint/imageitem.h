// ImageView: one QImage stretched over the item as a single textured rectangle.
#pragma once

#include <QImage>
#include <QQuickItem>

// A QML item whose image, image size and smoothing are bindable, each with a change signal of its
// own.
class ImageItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageSizeChanged)
    Q_PROPERTY(bool smooth READ smooth WRITE setSmooth NOTIFY smoothChanged)
public:
    explicit ImageItem(QQuickItem *parent = nullptr);

    // QImage is implicitly shared, so returning it by value copies no pixels.
    QImage image() const { return image_; }
    void setImage(const QImage &image);
    QSize imageSize() const { return image_.size().expandedTo(QSize(0, 0)); }
    bool smooth() const { return smooth_; }
    void setSmooth(bool smooth);

Q_SIGNALS:
    void imageChanged();
    void imageSizeChanged();
    void smoothChanged();

protected:
    // Qt Quick calls this while the GUI thread is blocked, so it may read the members below
    // without a lock.
    QSGNode *updatePaintNode(QSGNode *previous, UpdatePaintNodeData *) override;

private:
    QImage image_;
    bool smooth_ = false;
    bool textureDirty_ = true;
};
