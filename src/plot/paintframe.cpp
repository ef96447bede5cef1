#include "plot/paintframe.h"

#include "plot/areas.h"
#include "plot/decimation.h"
#include "plot/frameparts.h"
#include "plot/imagetexture.h"
#include "plot/raster.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vela {

namespace {

// A segment's part inside a rectangle, and whether it enters or leaves it there.
struct Clipped {
    QPointF from, to;
    bool entering, leaving;
};

// Liang and Barsky's clipping: the part of the segment ab inside r, if any.
std::optional<Clipped> clip(QPointF a, QPointF b, const QRectF &r)
{
    const QPointF d = b - a;
    double t0 = 0, t1 = 1;
    // Where the segment crosses the inner side of one edge: p t <= q holds inside it.
    const auto within = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!(within(-d.x(), a.x() - r.left()) && within(d.x(), r.right() - a.x()) && within(-d.y(), a.y() - r.top())
          && within(d.y(), r.bottom() - a.y())))
        return std::nullopt;
    return Clipped{t0 > 0 ? a + d * t0 : a, t1 < 1 ? a + d * t1 : b, t0 > 0, t1 < 1};
}

// The runs of a polyline inside the area. The painter clips as well, but an SVG file does not:
// the lines leaving the area end at its edge.
std::vector<Polyline> inside(const Polyline &line, const QRectF &area)
{
    std::vector<Polyline> runs;
    Polyline run;
    const auto breakRun = [&] {
        if (!run.empty())
            runs.push_back(std::move(run));
        run.clear();
    };
    if (line.size() == 1 && area.contains(line.front()))
        runs.push_back(line);
    for (std::size_t i = 1; i < line.size(); ++i) {
        const std::optional<Clipped> part = clip(line[i - 1], line[i], area);
        if (!part) {
            breakRun();
            continue;
        }
        if (part->entering)
            breakRun();
        if (run.empty())
            run.push_back(part->from);
        run.push_back(part->to);
        if (part->leaving)
            breakRun();
    }
    breakRun();
    return runs;
}

void paintSeries(QPainter &painter, const Series::Snapshot &series, const Mapping &mapping, const QRect &shown)
{
    const Samples &samples = *series.samples;
    if (!series.visible)
        return;
    const bool stroked = series.kind == Series::Line || series.kind == Series::Step;
    if (stroked && !samples.ascending()) {
        const double scale = painter.device()->devicePixelRatioF();
        painter.drawImage(shown.topLeft(), paintUnsortedLine(samples, mapping, shown, series.width, series.color, scale));
    } else if (series.kind == Series::Band || series.kind == Series::Bars) {
        // The screen's triangles, each cut to the area (a file keeps no clip), as one path.
        Vertices triangles;
        if (series.kind == Series::Band)
            addBandArea(samples, *series.lower, mapping, shown, triangles);
        else
            addBarsArea(samples, mapping, shown, triangles);
        QPainterPath area;
        area.setFillRule(Qt::WindingFill);
        const QPolygonF clip(mapping.area);
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const QPolygonF triangle({QPointF(triangles[i].x, triangles[i].y), QPointF(triangles[i + 1].x, triangles[i + 1].y),
                                      QPointF(triangles[i + 2].x, triangles[i + 2].y)});
            area.addPolygon(triangle.intersected(clip));
        }
        painter.fillPath(area, series.color);
    } else if (stroked) {
        // Square ends, as on screen; a round joint reaches past a column's extremes as far as the
        // screen's stroke of the column does.
        painter.setPen(QPen(series.color, series.width, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        for (const Polyline &line : linePath(samples, mapping, shown, series.kind == Series::Step))
            for (const Polyline &run : inside(line, mapping.area))
                run.size() == 1 ? painter.drawPoint(run.front()) : painter.drawPolyline(run.data(), int(run.size()));
    } else {
        // One path of squares: a small file, where a rectangle each would repeat its style.
        QPainterPath squares;
        squares.setFillRule(Qt::WindingFill);
        const double half = series.width / 2;
        for (const QPointF &p : scatterPoints(samples, mapping, shown))
            squares.addRect(QRectF(p.x() - half, p.y() - half, series.width, series.width) & mapping.area);
        painter.fillPath(squares, series.color);
    }
}

// An image as the screen shows it: the colours of the level of detail the screen would use, under
// the part of the area it covers, each sample a cell without smoothing.
void paintImage(QPainter &painter, const Image::Snapshot &image, const Mapping &mapping, const QRect &shown)
{
    const QRectF part = imageCover(image.rect, mapping, shown);
    const std::optional<Image::Levels> levels = image.spanned();
    if (part.isEmpty() || !levels)
        return;
    const SamplePlacement placement{*image.data, image.rect, mapping};
    const auto [xShift, yShift] = placement.shifts(part, painter.device()->devicePixelRatioF(), mostImageTexels);
    const QRect under = placement.samplesUnder(part, xShift, yShift);
    const QImage colors = sampleColors(*image.data->level(xShift, yShift), under, *image.colormap, *levels);
    // Texture coordinates as texels; a mirrored image runs them backwards, which the painter
    // takes as the image mirrored.
    const QRectF t = placement.textureRect(part, under, xShift, yShift);
    const double w = colors.width(), h = colors.height();
    const bool mirroredX = t.width() < 0, mirroredY = t.height() < 0;
    const QRectF texels(mirroredX ? w - t.left() * w : t.left() * w, mirroredY ? h - t.top() * h : t.top() * h,
                        std::abs(t.width()) * w, std::abs(t.height()) * h);
    painter.drawImage(part, colors.mirrored(mirroredX, mirroredY), texels);
}

void fill(QPainter &painter, const FrameParts::Fill &fill)
{
    for (const QRectF &rect : fill.rects)
        painter.fillRect(rect, fill.color);
}

// Text where the screen's glyphs put it: the box they fill, each character centred in a cell of
// whole pixels; the painter centres the text as a whole in it.
void paintText(QPainter &painter, const FrameParts::Text &text, GlyphAtlas &glyphs)
{
    if (text.text.isEmpty())
        return;
    const QRectF box(0, 0, glyphs.width(text.text), glyphs.height());
    painter.save();
    painter.setFont(glyphs.font());
    painter.translate(std::round(text.at.x()), std::round(text.at.y()) + (text.upright ? box.width() : 0));
    if (text.upright)
        painter.rotate(-90);
    painter.drawText(box, Qt::AlignCenter, text.text);
    painter.restore();
}

} // namespace

void paintFrame(QPainter &painter, const PlotFrame &frame, GlyphAtlas &labels, GlyphAtlas &titles)
{
    const FrameParts parts = frameParts(frame, labels, titles);
    painter.save();
    painter.translate(frame.origin);
    fill(painter, parts.background);
    fill(painter, parts.grid);
    painter.save();
    painter.setClipRect(frame.mapping.area);
    for (const Image::Snapshot &image : frame.images)
        paintImage(painter, image, frame.mapping, frame.shown);
    for (const Series::Snapshot &series : frame.series)
        if (series.visible)
            paintSeries(painter, series, frame.mappingOf(series), frame.shown);
    painter.restore();
    fill(painter, parts.lines);
    painter.setPen(frame.palette.text);
    for (const FrameParts::Text &text : parts.text)
        paintText(painter, text, text.title ? titles : labels);
    fill(painter, parts.legendBox);
    fill(painter, parts.legendFrame);
    for (const FrameParts::Swatch &swatch : parts.swatches)
        painter.fillRect(swatch.rect, swatch.color);
    for (const FrameParts::Text &text : parts.legendText)
        paintText(painter, text, labels);
    painter.restore();
}

} // namespace vela
