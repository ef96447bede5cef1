/*
 * Turns a laid-out PlotFrame into coloured rectangles and placed strings, leaving no layout to
 * whoever draws them. The colours are set first, then the helpers add to one shared FrameParts:
 * axes and titles if the frame has axes, the legend if it has entries, and the crosshair and drag
 * rectangle if they are set. The legend and the crosshair's readout share the same lists. The
 * legend has to come first, since it assigns its frame's rectangles where the readout appends to
 * them.
 */
#include "plot/frameparts.h"

#include <cmath>

namespace vela {

namespace {

// In pixels: a tick's length, the space between a tick and its label, and the space between a
// title and the edge of the bounds.
constexpr double tickLength = 4, labelGap = 3, titleGap = 4;

void addAxes(const PlotFrame &frame, GlyphAtlas &glyphs, FrameParts &parts)
{
    const Mapping &m = frame.mapping;
    const QRectF &area = m.area;
    const QRect &shown = frame.shown;
    std::vector<QRectF> &grid = parts.grid.rects, &lines = parts.lines.rects;
    if (m.valid()) {
        const Ticks &x = frame.x.ticks;
        for (std::size_t i = 0; i < x.values.size(); ++i) {
            // Rounded down so that the one-pixel line covers a whole pixel column: 100.7 gives the
            // column from 100 to 101. The label is centred on the column's middle, so one 30 wide
            // starts at 100.5 - 15 = 85.5.
            const double px = std::floor(m.px(x.values[i]));
            // Grid lines cover just the shown part, while ticks hang from the edge of the whole
            // area.
            grid.emplace_back(px, shown.top(), 1, shown.height());
            lines.emplace_back(px, area.bottom(), 1, tickLength);
            // Labels are matched to values by index, so Ticks must hold a label for each value.
            const QString &label = x.labels[i];
            parts.text.push_back({label, {px + 0.5 - glyphs.width(label) / 2, area.bottom() + tickLength + labelGap}});
        }
        // The grid follows the left axis; the right one has ticks and labels of its own.
        const auto yAxis = [&](const Ticks &ticks, const Mapping &mapping, bool right) {
            for (std::size_t i = 0; i < ticks.values.size(); ++i) {
                const double py = std::floor(mapping.py(ticks.values[i]));
                const QString &label = ticks.labels[i];
                // Centres the label on the middle of the tick's pixel row: with the tick at 50 and
                // a text height of 16, the top is 42.5.
                const double labelTop = py + 0.5 - glyphs.height() / 2;
                if (right) {
                    lines.emplace_back(area.right(), py, tickLength, 1);
                    parts.text.push_back({label, {area.right() + tickLength + labelGap, labelTop}});
                } else {
                    grid.emplace_back(shown.left(), py, shown.width(), 1);
                    lines.emplace_back(area.left() - tickLength, py, tickLength, 1);
                    parts.text.push_back({label, {area.left() - tickLength - labelGap - glyphs.width(label), labelTop}});
                }
            }
        };
        yAxis(frame.y.ticks, m, false);
        // The right axis needs its own mapping to be valid as well as the left one, whose check
        // encloses this.
        if (frame.rightAxis && frame.rightMapping.valid())
            yAxis(frame.y2.ticks, frame.rightMapping, true);
    }
    // The frame lies just outside the area, where it hides no sample.
    lines.emplace_back(area.left() - 1, area.top() - 1, area.width() + 2, 1);
    lines.emplace_back(area.left() - 1, area.bottom(), area.width() + 2, 1);
    // The top and bottom lines are two pixels longer than the area and cover the corners, so the
    // sides span its height alone.
    lines.emplace_back(area.left() - 1, area.top(), 1, area.height());
    lines.emplace_back(area.right(), area.top(), 1, area.height());
}

void addTitles(const PlotFrame &frame, GlyphAtlas &glyphs, GlyphAtlas &titleGlyphs, FrameParts &parts)
{
    const QRectF &area = frame.mapping.area, &bounds = frame.bounds;
    const double h = glyphs.height();
    // Measured with the title's glyphs and flagged as a title, so that the drawn text has the
    // width it was centred by.
    if (!frame.title.isEmpty())
        parts.text.push_back({frame.title, {area.center().x() - titleGlyphs.width(frame.title) / 2, bounds.top() + titleGap}, true});
    if (!frame.x.title.isEmpty())
        parts.text.push_back({frame.x.title, {area.center().x() - glyphs.width(frame.x.title) / 2, bounds.bottom() - h - titleGap}});
    // Upright text runs along y, so half its width centres it vertically, and its box is one text
    // height wide. That is why the right title starts h before its gap.
    const auto upright = [&](const QString &title, double left) {
        parts.text.push_back({title, {left, area.center().y() - glyphs.width(title) / 2}, false, true});
    };
    if (!frame.y.title.isEmpty())
        upright(frame.y.title, bounds.left() + titleGap);
    if (frame.rightAxis && !frame.y2.title.isEmpty())
        upright(frame.y2.title, bounds.right() - h - titleGap);
}

void addLegend(const PlotFrame &frame, FrameParts &parts)
{
    const LegendFrame &legend = frame.legend;
    if (legend.entries.empty())
        return;
    const QRectF &box = legend.box;
    parts.legendBox.rects.push_back(box);
    // The four edges lie inside the box, hence the -1 at the bottom and right.
    parts.legendFrame.rects = {QRectF(box.left(), box.top(), box.width(), 1), QRectF(box.left(), box.bottom() - 1, box.width(), 1),
                               QRectF(box.left(), box.top(), 1, box.height()), QRectF(box.right() - 1, box.top(), 1, box.height())};
    for (const LegendFrame::Entry &entry : legend.entries) {
        const QRectF &row = entry.row;
        const double middle = std::floor(row.center().y());
        const bool line = entry.kind == Series::Line || entry.kind == Series::Step, marker = entry.kind == Series::Scatter;
        // The three shapes share a centre 9 pixels into the row: 18 / 2 for the line, 6 + 3 for
        // the marker, 1 + 8 for the block of the other kinds. The name starts clear of them at 24.
        const QRectF swatch = line ? QRectF(row.left(), middle - 1, 18, 2)
                              : marker ? QRectF(row.left() + 6, middle - 3, 6, 6) : QRectF(row.left() + 1, middle - 4, 16, 8);
        // A hidden series keeps its row, its swatch greyed to the grid's colour.
        parts.swatches.push_back({swatch, entry.visible ? entry.color : frame.palette.grid});
        parts.legendText.push_back({entry.name, {row.left() + 24, row.top()}});
    }
}

void addOutline(const QRectF &r, std::vector<QRectF> &out)
{
    for (const QRectF &side : {QRectF(r.left(), r.top(), r.width(), 1), QRectF(r.left(), r.bottom() - 1, r.width(), 1),
                               QRectF(r.left(), r.top(), 1, r.height()), QRectF(r.right() - 1, r.top(), 1, r.height())})
        out.push_back(side);
}

// The crosshair's lines through its point and the readout in a box beside it, kept inside the
// area; the rectangle a Shift drag spans.
void addPointer(const PlotFrame &frame, GlyphAtlas &glyphs, FrameParts &parts)
{
    const QRectF &area = frame.mapping.area;
    if (!frame.span.isEmpty())
        addOutline(frame.span, parts.lines.rects);
    // A NaN x means there is no crosshair; the drag rectangle above is drawn regardless.
    const QPointF &at = frame.crosshair;
    if (std::isnan(at.x()))
        return;
    const double x = std::floor(at.x()), y = std::floor(at.y());
    parts.lines.rects.push_back(QRectF(x, area.top(), 1, area.height()));
    parts.lines.rects.push_back(QRectF(area.left(), y, area.width(), 1));
    // The padding is 4 pixels left and right and 2 above and below, matching the text's offset at
    // the end.
    const double width = glyphs.width(frame.readout) + 8, height = glyphs.height() + 4;
    // Starts above and to the right of the point, and flips to the other side where it would cross
    // an edge. With x at 250, a width of 90 and the area's right at 300, 258 + 90 is too far, so
    // the box ends at 242.
    QRectF box(x + 8, y - 8 - height, width, height);
    if (box.right() > area.right())
        box.moveRight(x - 8);
    if (box.top() < area.top())
        box.moveTop(y + 8);
    parts.legendBox.rects.push_back(box);
    addOutline(box, parts.legendFrame.rects);
    parts.legendText.push_back({frame.readout, box.topLeft() + QPointF(4, 2)});
}

} // namespace

FrameParts frameParts(const PlotFrame &frame, GlyphAtlas &labels, GlyphAtlas &titles)
{
    const Palette &p = frame.palette;
    FrameParts parts;
    parts.background = {p.background, {frame.bounds}};
    parts.grid.color = p.grid;
    parts.lines.color = p.frame;
    // The legend lets the grid and the series show through a little.
    parts.legendBox.color = QColor(p.background.red(), p.background.green(), p.background.blue(), 220);
    parts.legendFrame.color = p.grid;
    if (frame.axes) {
        addAxes(frame, labels, parts);
        addTitles(frame, labels, titles, parts);
    }
    addLegend(frame, parts);
    addPointer(frame, labels, parts);
    return parts;
}

} // namespace vela
