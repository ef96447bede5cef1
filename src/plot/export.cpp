/*
 * Checks the file suffix and the size first, then lets the caller's function paint into a raster
 * image or an SVG generator, both writing to one QSaveFile. The target path changes only at the
 * final commit, so an earlier return leaves an existing file alone. Failures come back as values:
 * Argument for what the caller passed, File with the device's own message.
 */
#include "plot/export.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace vela {

std::optional<ExportError> exportPicture(const QString &path, const QSize &size, const QString &title,
                                         const std::function<void(QPainter &)> &paint)
{
    const auto invalid = [](const QString &message) { return ExportError{ExportError::Argument, message}; };
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        return invalid(QStringLiteral("the file name must end in .png or .svg, got '%1'").arg(path));
    const QString pixels = QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
    if (size.width() < 1 || size.height() < 1)
        return invalid(QStringLiteral("the width and height must be positive, got ") + pixels);
    // A square picture at the limit takes 16384 × 16384 × 4 bytes as an image, 1 GiB, so the
    // allocation below can still fail.
    if (size.width() > longestSide || size.height() > longestSide)
        return invalid(QStringLiteral("the width and height must be at most %1 pixels, got ").arg(longestSide) + pixels);
    // Written beside the file and renamed over it once whole.
    QSaveFile file(path);
    const auto unwritable = [&] { return ExportError{ExportError::File, QStringLiteral("cannot write '%1': %2").arg(path, file.errorString())}; };
    if (!file.open(QIODevice::WriteOnly))
        return unwritable();
    if (suffix == QLatin1String("png")) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return invalid(QStringLiteral("an image of %1 pixels does not fit in memory").arg(pixels));
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(painter);
        painter.end();
        if (!image.save(&file, "png"))
            return unwritable();
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // Points become pixels as in an image, which the screen's text is drawn into.
        svg.setResolution(QImage(1, 1, QImage::Format_ARGB32).logicalDpiX());
        svg.setTitle(title);
        // Declared after the generator and destroyed at the end of this block: ending the painting
        // writes the SVG document, which has to happen before the commit.
        QPainter painter(&svg);
        paint(painter);
    }
    // Also reports write errors from the SVG branch, which checks none itself.
    if (!file.commit())
        return unwritable();
    return std::nullopt;
}

} // namespace vela
