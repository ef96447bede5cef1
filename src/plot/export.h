// A picture written to a file, PNG or SVG by the file name's suffix, both painted by one painting
// function, so that they show the same.
#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace vela {

// Why a picture was not written: a size or a file name it cannot take, or a file it cannot write.
struct ExportError {
    enum Kind { Argument, File };
    Kind kind;
    QString message;
};

// The longest side of a picture, in pixels.
constexpr int longestSide = 16384;

// Paints `size` pixels with paint into the file at path, the SVG file titled `title`; the error
// when it fails, and then the file is as it was.
std::optional<ExportError> exportPicture(const QString &path, const QSize &size, const QString &title,
                                         const std::function<void(QPainter &)> &paint);

} // namespace vela
