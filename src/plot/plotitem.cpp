/*
 * Holds the state of a plot, its axes, series, images and look, and turns it into a PlotFrame that
 * is drawn on screen or exported. Changes to the data or an axis go through refresh(), which
 * refits the axes that follow the data and then asks for a repaint; changes of look only repaint.
 * fillFrame() reads the state into a frame in pixels, and both updatePaintNode() and write() go
 * through it, so that screen and file agree. Mouse and wheel input is turned into pans and zooms
 * of the axes under the pointer, and these stop the touched axes from following the data.
 */
#include "plot/plotitem.h"

#include "plot/paintframe.h"
#include "plot/plotnode.h"

#include "compat/qtcompat.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>

namespace vela {

namespace {

// Room for the labels left of and below the area (and right of it for the right axis), for the
// frame around it, and for each title.
constexpr double leftMargin = 64, bottomMargin = 24, topMargin = 10, rightMargin = 16, rightAxisMargin = 64;
constexpr double titleRoom = 6;
// About one tick per this many pixels.
constexpr double tickSpacing = 60;
// The least room between two labels of the x axis.
constexpr double labelSpacing = 12;
// The legend's distance from the area's edges, its padding, and the room of a colour swatch.
constexpr double legendInset = 8, legendPadding = 6, swatchRoom = 24;
// How near a sample the crosshair snaps to it, in pixels.
constexpr double crosshairSnap = 12;

QFont titleFont()
{
    QFont font = QGuiApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    return font;
}

} // namespace

// The initializers read theme_ and palette_, so the class must declare both before the members
// built from them. The default of theme_ must be a name that Palette::theme() knows, since its
// result is dereferenced without a test.
PlotItem::PlotItem(QQuickItem *parent)
    : QQuickItem(parent), xAxis_(new PlotAxis(this)), yAxis_(new PlotAxis(this)), y2Axis_(new PlotAxis(this)),
      palette_(*Palette::theme(theme_)), glyphs_(QGuiApplication::font(), palette_.text), titleGlyphs_(titleFont(), palette_.text)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(this, &QQuickItem::widthChanged, this, &PlotItem::plotAreaChanged);
    connect(this, &QQuickItem::heightChanged, this, &PlotItem::plotAreaChanged);
    for (PlotAxis *axis : {xAxis_, yAxis_, y2Axis_}) {
        // The item passes on each axis's signal as its own, so one handler on the item hears all
        // three axes.
        connect(axis, &PlotAxis::rangeChanged, this, &PlotItem::rangeChanged);
        connect(axis, &PlotAxis::rangeChanged, this, &QQuickItem::update);
        connect(axis, &PlotAxis::autoRangeChanged, this, &PlotItem::autoRangeChanged);
        // Turning following on refits the axis at once; turning it off changes no range here, as
        // followData() passes over such an axis.
        connect(axis, &PlotAxis::autoRangeChanged, this, &PlotItem::refresh);
        // A scale or a title changes the ranges the data asks for and the room of the labels.
        connect(axis, &PlotAxis::changed, this, &PlotItem::plotAreaChanged);
        connect(axis, &PlotAxis::changed, this, &PlotItem::refresh);
    }
}

// Series and images are held by shared pointers and may outlive the item, so each is detached
// before the item goes.
PlotItem::~PlotItem()
{
    for (const auto &series : series_)
        series->detach();
    for (const auto &image : images_)
        image->detach(this);
}

void PlotItem::setXAutoRange(bool on)
{
    xAxis_->setAutoRange(on);
}

// Both vertical axes are switched together, the right one too when no series uses it.
void PlotItem::setYAutoRange(bool on)
{
    yAxis_->setAutoRange(on);
    y2Axis_->setAutoRange(on);
}

void PlotItem::setAutoRange(bool on)
{
    setXAutoRange(on);
    setYAutoRange(on);
}

// Without axes margins() is zero and the plot area takes the whole item, hence the signal for the
// area as well.
void PlotItem::setAxes(bool on)
{
    if (on == axes_)
        return;
    axes_ = on;
    Q_EMIT axesChanged();
    Q_EMIT plotAreaChanged();
    update();
}

void PlotItem::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    Q_EMIT titleChanged();
    Q_EMIT plotAreaChanged();
    refresh();
}

void PlotItem::setLegend(bool on)
{
    if (on != legend_) {
        legend_ = on;
        Q_EMIT lookChanged();
        update();
    }
}

void PlotItem::setLegendAlignment(Qt::Alignment alignment)
{
    if (alignment != legendAlignment_) {
        legendAlignment_ = alignment;
        Q_EMIT lookChanged();
        update();
    }
}

void PlotItem::setTheme(const QString &name)
{
    const std::optional<Palette> palette = Palette::theme(name);
    // An unknown name leaves the look as it is. The colours are compared as well as the name,
    // because setPaletteMember() changes a colour and keeps theme_: setting the same theme again
    // then restores its colours.
    if (!palette || (name == theme_ && *palette == palette_))
        return;
    theme_ = name;
    palette_ = *palette;
    glyphs_.setColor(palette_.text);
    titleGlyphs_.setColor(palette_.text);
    Q_EMIT lookChanged();
    update();
}

// One setter serves the four colours through a pointer to member. The atlases are given the text
// colour whichever member changed, so they can't fall behind the palette.
void PlotItem::setPaletteMember(QColor Palette::*member, const QColor &color)
{
    if (palette_.*member == color)
        return;
    palette_.*member = color;
    glyphs_.setColor(palette_.text);
    titleGlyphs_.setColor(palette_.text);
    Q_EMIT lookChanged();
    update();
}

void PlotItem::setCrosshair(bool on)
{
    if (on == crosshair_)
        return;
    crosshair_ = on;
    // The pointer is followed while it is wanted: hover events cost every move.
    setAcceptHoverEvents(on);
    if (!on)
        pointer_ = QPointF(NAN, NAN);
    Q_EMIT lookChanged();
    Q_EMIT cursorChanged();
    update();
}

// Both coordinates of pointer_ are set to NaN together when there is no position to show, so
// testing x is enough. The same pair of NaN is returned when the mapping isn't valid.
QPointF PlotItem::cursor() const
{
    const Mapping m = itemMapping();
    if (std::isnan(pointer_.x()) || !m.valid())
        return {NAN, NAN};
    return {m.dataX(pointer_.x()), m.dataY(pointer_.y())};
}

void PlotItem::hoverMoveEvent(QHoverEvent *event)
{
    const QPointF at = qt::hoverPosition(*event);
    // Over the margins the pointer counts as absent, which hides the crosshair there and makes
    // cursor() NaN.
    pointer_ = plotArea().contains(at) ? at : QPointF(NAN, NAN);
    Q_EMIT cursorChanged();
    update();
}

void PlotItem::hoverLeaveEvent(QHoverEvent *)
{
    pointer_ = QPointF(NAN, NAN);
    Q_EMIT cursorChanged();
    update();
}

void PlotItem::setXLink(PlotItem *other)
{
    setLink(xLink_, other, &PlotItem::xAxis, xLinks_);
}

void PlotItem::setYLink(PlotItem *other)
{
    setLink(yLink_, other, &PlotItem::yAxis, yLinks_);
}

// Serves both setXLink() and setYLink(): the caller gives the link, the getter of the axis to tie,
// and the list that keeps the two connections. A null other, or the item itself, only removes the
// link. The link is recorded on this item alone, though ranges then travel both ways.
void PlotItem::setLink(QPointer<PlotItem> &link, PlotItem *other, PlotAxis *(PlotItem::*axis)() const,
                       std::vector<QMetaObject::Connection> &connections)
{
    if (other == this)
        other = nullptr;
    if (link == other)
        return;
    // The old pair must go before a new one is made, or this axis would go on exchanging ranges
    // with the item it was linked to before.
    for (const QMetaObject::Connection &connection : connections)
        disconnect(connection);
    connections.clear();
    link = other;
    if (other) {
        PlotAxis *mine = (this->*axis)(), *theirs = (other->*axis)();
        // Each takes the other's range as it changes; taking an equal one changes nothing, which
        // ends the exchange.
        connections.push_back(connect(theirs, &PlotAxis::rangeChanged, mine, [mine, theirs] { mine->share(*theirs); }));
        connections.push_back(connect(mine, &PlotAxis::rangeChanged, theirs, [mine, theirs] { theirs->share(*mine); }));
        // At the start this item takes the range of the other; the connections above already pass
        // the change on to whatever follows this axis.
        mine->share(*theirs);
    }
    Q_EMIT linkChanged();
}

// Hidden series count too, so hiding one from the legend doesn't take the right axis away and
// shift the area.
bool PlotItem::rightAxisShown() const
{
    return std::any_of(series_.begin(), series_.end(), [](const auto &series) { return series->snapshot().axis == Series::Right; });
}

// The room of an axis title is added only when the title is set: the left margin is 64 pixels
// without one, and 64 plus the label height plus 6 with one. The right margin is 16 until a series
// uses the right axis.
QMarginsF PlotItem::margins() const
{
    if (!axes_)
        return {};
    const double text = glyphs_.height() + titleRoom;
    return {leftMargin + (yAxis_->title().isEmpty() ? 0 : text),
            topMargin + (title_.isEmpty() ? 0 : titleGlyphs_.height() + titleRoom),
            rightAxisShown() ? rightAxisMargin + (y2Axis_->title().isEmpty() ? 0 : text) : rightMargin,
            bottomMargin + (xAxis_->title().isEmpty() ? 0 : text)};
}

QRectF PlotItem::plotArea() const
{
    return areaFor(size());
}

// An item 500.7 by 300 with no titles and no right axis gives floor(500.7 - 64 - 16) = 420 by 300
// - 10 - 24 = 266. An item smaller than its margins gives an empty area, never a negative one, and
// callers that divide by its size test for that.
QRectF PlotItem::areaFor(const QSizeF &size) const
{
    const QMarginsF m = margins();
    // Whole pixels, so that a pixel column is a column of the decimation.
    const double w = std::floor(size.width() - m.left() - m.right()), h = std::floor(size.height() - m.top() - m.bottom());
    return {m.left(), m.top(), std::max(0.0, w), std::max(0.0, h)};
}

// The horizontal axis is shared; the caller picks the left or right vertical axis. The ends are in
// axis coordinates, with flags telling whether each axis is logarithmic.
Mapping PlotItem::mapping(const QRectF &area, const PlotAxis &y) const
{
    const auto [xMin, xMax] = xAxis_->axisRange();
    const auto [yMin, yMax] = y.axisRange();
    return {xMin, xMax, yMin, yMax, area, xAxis_->scale() == PlotAxis::Log, y.scale() == PlotAxis::Log};
}

// Gathers the bounds of visible series, then of images, and gives each axis that follows the data
// a range that holds them. Axes with following turned off are left alone.
void PlotItem::followData()
{
    std::optional<Bounds> x, left, right;
    const auto add = [](std::optional<Bounds> &to, const Bounds &b) { to ? to->add(b) : void(to = b); };
    for (const auto &series : series_) {
        const Series::Snapshot s = series->snapshot();
        if (!s.visible || !s.samples->bounds())
            continue;
        Bounds b = *s.samples->bounds();
        if (s.lower && s.lower->bounds())
            b.add(*s.lower->bounds());
        // Bars stand on zero.
        if (s.kind == Series::Bars)
            b.add({b.xMin, b.xMax, 0, 0, b.xLeast, b.yLeast});
        // Series of both vertical axes share the x range, while their y bounds stay apart.
        add(x, b);
        add(s.axis == Series::Right ? right : left, b);
    }
    const QRectF area = plotArea();
    // A margin above and below the data, so that the extremes show inside the frame; a flat line
    // gets a range around it. Margins are taken of halves, which cannot overflow, and the ends
    // stay finite and resolvable. A log axis starts at the least positive value. Images fill the
    // area: their rectangles join the ranges without a margin.
    using Extent = std::optional<std::pair<double, double>>;
    // Works in axis coordinates. If either end isn't finite there, as when a log axis finds no
    // positive value, there is no extent and this data asks nothing of the axis.
    const auto extent = [](const PlotAxis &axis, double lo, double least, double hi) -> Extent {
        const double a = axis.toAxis(axis.scale() == PlotAxis::Log ? least : lo), b = axis.toAxis(hi);
        return std::isfinite(a) && std::isfinite(b) ? Extent(std::pair(a, b)) : std::nullopt;
    };
    // With padding 0.1, data from 0 to 10 has a half span of 5 and a pad of 0.5, giving -0.5 to
    // 10.5. A flat line at 50 gets a tenth of its value, 45 to 55, and one at 3 gets the least pad
    // of 1, 2 to 4.
    const auto follow = [](PlotAxis &axis, Extent padded, Extent exact, double padding, double pixels) {
        if (!axis.autoRange() || (!padded && !exact))
            return;
        // The ends start as an empty interval turned inside out, so that images alone can set both
        // through min and max below.
        double a = INFINITY, b = -INFINITY;
        if (padded) {
            const auto [lo, hi] = *padded;
            const double pad = hi > lo ? halfSpan(lo, hi) * padding : std::max(1.0, std::abs(lo) * 0.1);
            a = lo - pad;
            b = hi + pad;
        }
        // Images widen the padded range but get no pad themselves: -0.5 to 10.5 with an image from
        // 0 to 20 becomes -0.5 to 20.
        if (exact) {
            a = std::min(a, exact->first);
            b = std::max(b, exact->second);
        }
        const auto [from, to] = resolvable(a, b, padded ? padded->first : exact->first, pixels);
        axis.setAxisRange(from, to);
    };
    std::optional<Bounds> images;
    for (const auto &image : images_) {
        const Image::Rect r = image->snapshot().rect;
        // The corners of an image may come in either order, so they are sorted first.
        const double x0 = std::min(r.x0, r.x1), x1 = std::max(r.x0, r.x1), y0 = std::min(r.y0, r.y1), y1 = std::max(r.y0, r.y1);
        // The last two values are the least positive edge each way, for a log axis: edges -2 and 5
        // give 5, edges 1 and 5 give 1, and edges with none above zero give infinity, which
        // extent() turns down.
        add(images, {x0, x1, y0, y1, x0 > 0 ? x0 : x1 > 0 ? x1 : INFINITY, y0 > 0 ? y0 : y1 > 0 ? y1 : INFINITY});
    }
    const auto along = [&](PlotAxis &axis, const std::optional<Bounds> &b, bool vertical) {
        return b ? (vertical ? extent(axis, b->yMin, b->yLeast, b->yMax) : extent(axis, b->xMin, b->xLeast, b->xMax)) : std::nullopt;
    };
    // The x axis gets no padding, so data runs from edge to edge, though a single x still gets
    // room around it. Images count for the x and left axes only.
    follow(*xAxis_, along(*xAxis_, x, false), along(*xAxis_, images, false), 0, area.width());
    follow(*yAxis_, along(*yAxis_, left, true), along(*yAxis_, images, true), 0.1, area.height());
    follow(*y2Axis_, along(*y2Axis_, right, true), std::nullopt, 0.1, area.height());
}

void PlotItem::refresh()
{
    followData();
    update();
}

// Gives the axes a gesture at this point acts on, as a set of bits. Below the area it is the x
// axis, beside it the vertical axis of that side. The corners below, and the strip above the area,
// act on all axes.
int PlotItem::axesAt(QPointF at) const
{
    const QRectF area = plotArea();
    if (!axes_ || area.contains(at))
        return All;
    if (at.y() > area.bottom() && at.x() >= area.left() && at.x() <= area.right())
        return X;
    if (at.x() < area.left() && at.y() <= area.bottom())
        return Y;
    if (at.x() > area.right() && at.y() <= area.bottom())
        return Y2;
    return All;
}

void PlotItem::pan(double dx, double dy)
{
    panAxes(dx, dy, All);
}

void PlotItem::panAxes(double dx, double dy, int axes)
{
    const QRectF area = plotArea();
    if (area.isEmpty() || !std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0))
        return;
    // The ends move by the same amount, kept within the doubles, so that the span stays.
    const auto shift = [](PlotAxis &axis, double pixels, double length) {
        const auto [a, b] = axis.axisRange();
        // Dragging right by 20 of 200 pixels over a range of 0 to 10 moves the ends by -1, to -1
        // and 9: the range goes against the drag so that the data goes with it.
        double by = -2 * halfSpan(a, b) * (pixels / length);
        by = std::clamp(by, -DBL_MAX - std::min(a, b), DBL_MAX - std::max(a, b));
        // Following has to end here, or the next refresh() would put the range back to the data.
        axis.setAutoRange(false);
        axis.setAxisRange(a + by, b + by);
    };
    // An axis the drag doesn't move is not touched, so a purely horizontal drag leaves the
    // vertical axes following the data.
    if (dx != 0 && (axes & X))
        shift(*xAxis_, dx, area.width());
    // Pixels run downwards and values upwards, hence the sign of dy.
    if (dy != 0)
        for (auto [axis, which] : {std::pair(yAxis_, Y), std::pair(y2Axis_, Y2)})
            if (axes & which)
                shift(*axis, -dy, area.height());
}

void PlotItem::zoom(double factor, QPointF center)
{
    zoomAxes(factor, center, All);
}

void PlotItem::zoomAxes(double factor, QPointF center, int axes)
{
    const QRectF area = plotArea();
    // Written as !(factor > 0) the test also turns away NaN. The empty area must be refused, as
    // its sides are divisors below.
    if (area.isEmpty() || !(factor > 0) || !std::isfinite(factor) || !std::isfinite(center.x()) || !std::isfinite(center.y()))
        return;
    // Each end keeps its distance to the centre over factor; the centre stays where it is.
    const auto scale = [factor](PlotAxis &axis, double fraction, double pixels) {
        const auto [a, b] = axis.axisRange();
        const double c = Mapping::along(a, b, fraction);
        // With a range of 0 to 10, a centre a quarter along and a factor of 2, c is 2.5 and the
        // range becomes 1.25 to 6.25, where 2.5 is again a quarter along. A factor below 1 zooms
        // out.
        const auto [from, to] = resolvable(c - (c - a) / factor, c + (b - c) / factor, c, pixels);
        axis.setAutoRange(false);
        axis.setAxisRange(from, to);
    };
    if (axes & X)
        scale(*xAxis_, (center.x() - area.left()) / area.width(), area.width());
    for (auto [axis, which] : {std::pair(yAxis_, Y), std::pair(y2Axis_, Y2)})
        if (axes & which)
            scale(*axis, (area.bottom() - center.y()) / area.height(), area.height());
}

// Takes a position in item pixels and returns a map describing the sample found, or a JavaScript
// null when none is near enough. A wrong option throws in the calling script and the search isn't
// run.
QVariant PlotItem::nearest(double x, double y, const QVariantMap &options) const
{
    // Options a script gets wrong throw there; there is no Python to raise in.
    const auto refuse = [this](const QString &message) {
        if (QJSEngine *engine = qmlEngine(this))
            engine->throwError(QJSValue::TypeError, "PlotView.nearest(): " + message);
        return QVariant();
    };
    double within = INFINITY;
    Nearest mode = Nearest::Point;
    const Series *only = nullptr;
    for (auto option = options.begin(); option != options.end(); ++option) {
        const QString &key = option.key(), given = option.value().toString();
        bool isNumber = false;
        const double number = option.value().toDouble(&isNumber);
        // The first three branches take good values; the ones after them are reached by the same
        // keys with bad values, so their order matters for the messages. NaN fails number >= 0 and
        // is refused.
        if (key == "within" && isNumber && number >= 0)
            within = number;
        else if (key == "mode" && (given == "point" || given == "x"))
            mode = given == "x" ? Nearest::X : Nearest::Point;
        else if (key == "series" && isNumber && number >= 0 && number < double(series_.size()) && number == std::floor(number))
            only = series_[std::size_t(number)].get();
        else if (key == "within")
            return refuse("within must be a number of pixels from 0, got " + given);
        else if (key == "mode")
            return refuse("mode must be \"point\" or \"x\", got " + given);
        else if (key == "series")
            return refuse(QString("series must be the place of one of the plot's %1 series, got ").arg(series_.size()) + given);
        else
            return refuse("there is no option " + key + "; there are within, mode and series");
    }
    const std::optional<SeriesSample> found = nearestSample({x, y}, false, within, mode, only);
    if (!found)
        return QVariant::fromValue(nullptr);
    const NearestSample &s = found->sample;
    return QVariantMap{{"series", qlonglong(found->place)}, {"index", qlonglong(s.index)}, {"x", s.x}, {"y", s.y},
                       {"pixel", s.pixel}, {"distance", s.distance}};
}

// Distances are compared in pixels, which lets series on different vertical axes compete. A
// position given as data is first turned into pixels through itemMapping(). Hidden series are
// passed over.
std::optional<PlotItem::SeriesSample> PlotItem::nearestSample(QPointF at, bool inData, double within, Nearest mode, const Series *only) const
{
    const QRectF area = plotArea();
    if (inData) {
        const Mapping m = itemMapping();
        at = {m.px(at.x()), m.py(at.y())};
    }
    std::optional<SeriesSample> nearest;
    for (std::size_t place = 0; place < series_.size(); ++place) {
        const Series::Snapshot series = series_[place]->snapshot();
        if ((only && series_[place].get() != only) || !series.visible)
            continue;
        // A series searches no farther than the nearest sample so far, and wins only by being nearer.
        const double most = nearest ? nearest->sample.distance : within;
        const Mapping m = mapping(area, series.axis == Series::Right ? *y2Axis_ : *yAxis_);
        const std::optional<NearestSample> s = vela::nearestSample(*series.samples, m, at, most, mode);
        // The first find may lie right at the limit, but a later one must be strictly nearer: of
        // two samples 4 pixels away, the one of the earlier series stays.
        if (s && (!nearest || s->distance < most))
            nearest = SeriesSample{place, series_[place], *s};
    }
    return nearest;
}

void PlotItem::addSeries(std::shared_ptr<Series> series)
{
    series->attach(this);
    series_.push_back(std::move(series));
    // A series on the right axis can widen the right margin, so the area may change with it.
    Q_EMIT plotAreaChanged();
    refresh();
}

void PlotItem::removeSeries(const std::shared_ptr<Series> &series)
{
    series->detach();
    // Later series move up a place, which shifts the places that nearest() takes and returns.
    series_.erase(std::remove(series_.begin(), series_.end(), series), series_.end());
    Q_EMIT plotAreaChanged();
    refresh();
}

// Images have no part in margins(), so no change of the plot area is announced.
void PlotItem::addImage(std::shared_ptr<Image> image)
{
    image->attach(this);
    images_.push_back(std::move(image));
    refresh();
}

void PlotItem::removeImage(const std::shared_ptr<Image> &image)
{
    image->detach(this);
    images_.erase(std::remove(images_.begin(), images_.end(), image), images_.end());
    refresh();
}

// A width of 600 pixels starts at 10 ticks, 60 pixels apart. If the widest label takes 70, it
// needs 82 with its spacing, so fewer ticks are tried until the closest labels are that far apart.
// The loop ends at one tick at the latest.
Ticks PlotItem::xTicks(const Mapping &m, const QRect &shown)
{
    const double a = m.dataX(shown.left()), b = m.dataX(shown.left() + shown.width()), pixels = shown.width();
    // Fewer ticks while their labels would touch, as long ones do where many digits are needed.
    for (int most = std::max(1, int(pixels / tickSpacing));; --most) {
        Ticks ticks = xAxis_->ticks(a, b, most);
        if (most == 1 || ticks.values.size() < 2)
            return ticks;
        // Labels may be left out (between the decades of a log axis): the labelled ticks count.
        double widest = 0, closest = INFINITY, previous = NAN;
        for (std::size_t i = 0; i < ticks.values.size(); ++i) {
            if (ticks.labels[i].isEmpty())
                continue;
            widest = std::max(widest, glyphs_.width(ticks.labels[i]));
            const double px = m.px(ticks.values[i]);
            // The order of the arguments matters: previous is NaN at the first label, and std::min
            // then keeps its first argument, closest. With a single label closest stays infinite
            // and the ticks are accepted.
            closest = std::min(closest, std::abs(px - previous));
            previous = px;
        }
        if (widest + labelSpacing <= closest)
            return ticks;
    }
}

// Lays the rows out from zero, sizes the box around them, then moves both into place. Clicks are
// tested against the same layout that is drawn.
PlotItem::Legend PlotItem::legendLayout(const QRectF &area)
{
    Legend legend;
    if (!legend_)
        return legend;
    const double row = glyphs_.height() + 2;
    double widest = 0;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const QString name = series_[i]->snapshot().name;
        if (name.isEmpty())
            continue;
        widest = std::max(widest, glyphs_.width(name));
        // Unnamed series take no row, so a row's number can differ from the series' place, which
        // is stored with the entry. Hidden series keep their row, and can be clicked to show
        // again.
        legend.entries.push_back({QRectF(0, double(legend.entries.size()) * row, swatchRoom + glyphs_.width(name), row), i});
    }
    if (legend.entries.empty())
        return legend;
    const QSizeF size(swatchRoom + widest + 2 * legendPadding, double(legend.entries.size()) * row + 2 * legendPadding);
    // Without a matching flag the legend goes to the right, and below likewise to the top.
    const double left = legendAlignment_ & Qt::AlignLeft    ? area.left() + legendInset
                        : legendAlignment_ & Qt::AlignHCenter ? area.center().x() - size.width() / 2
                                                              : area.right() - legendInset - size.width();
    const double top = legendAlignment_ & Qt::AlignBottom   ? area.bottom() - legendInset - size.height()
                       : legendAlignment_ & Qt::AlignVCenter ? area.center().y() - size.height() / 2
                                                             : area.top() + legendInset;
    legend.box = QRectF(QPointF(std::round(left), std::round(top)), size);
    for (LegendEntry &entry : legend.entries)
        entry.box.translate(legend.box.topLeft() + QPointF(legendPadding, legendPadding));
    return legend;
}

// Fills the frame for an item of the given size, of which only the visible part is drawn.
// Coordinates in the frame are relative to the top left of the shown part of the area, so origin
// must be subtracted from item positions.
void PlotItem::fillFrame(PlotFrame &frame, const QSizeF &size, const QRectF &visible)
{
    const QRectF area = areaFor(size);
    // toAlignedRect() rounds outwards, so the result is cut to the area once more.
    const QRect shown = area.intersected(visible).toAlignedRect().intersected(area.toRect());
    const QPoint origin = shown.topLeft();
    frame.origin = origin;
    frame.bounds = QRectF(QPointF(0, 0), size).intersected(visible).translated(-origin);
    // The mappings cover the whole area, not just the shown part, so values keep their places when
    // part of the item is outside the window.
    frame.mapping = mapping(area.translated(-origin), *yAxis_);
    frame.rightMapping = mapping(area.translated(-origin), *y2Axis_);
    frame.shown = shown.translated(-origin);
    frame.axes = axes_;
    frame.rightAxis = rightAxisShown();
    frame.palette = palette_;
    frame.title = title_;
    const QRect &s = frame.shown;
    const int rows = std::max(1, int(s.height() / tickSpacing));
    // Ticks are asked for over the shown values only, about one per 60 pixels: a shown height of
    // 300 asks for up to 5.
    const auto yTicks = [&](const PlotAxis &axis, const Mapping &m) {
        return AxisFrame{axis.ticks(m.dataY(s.top() + s.height()), m.dataY(s.top()), rows), axis.title()};
    };
    frame.x = {xTicks(frame.mapping, s), xAxis_->title()};
    frame.y = yTicks(*yAxis_, frame.mapping);
    frame.y2 = yTicks(*y2Axis_, frame.rightMapping);
    // Hidden series are copied too, and in order, because the legend entries below index
    // frame.series by place.
    for (const auto &series : series_)
        frame.series.push_back(series->snapshot());
    for (const auto &image : images_)
        frame.images.push_back(image->snapshot());
    const Legend legend = legendLayout(area);
    frame.legend.box = legend.box.translated(-origin);
    for (const LegendEntry &entry : legend.entries) {
        const Series::Snapshot &s = frame.series[entry.series];
        frame.legend.entries.push_back({entry.box.translated(-origin), s.name, s.kind, s.color, s.visible});
    }
}

// Needs the origin that fillFrame() sets, so it must run after it. write() doesn't call it, which
// keeps the crosshair and the zoom rectangle out of exported pictures.
void PlotItem::addPointer(PlotFrame &frame) const
{
    const QPoint &origin = frame.origin;
    frame.span = spanning_ ? span_.translated(-origin) : QRectF();
    if (crosshair_ && !std::isnan(pointer_.x())) {
        // Near a sample, the crosshair snaps to it and reads it out; elsewhere it reads where it
        // points, to the precision of a pixel there.
        const std::optional<SeriesSample> near = nearestSample(pointer_, false, crosshairSnap, Nearest::Point);
        const bool right = near && near->series->snapshot().axis == Series::Right;
        const Mapping m = mapping(plotArea(), right ? *y2Axis_ : *yAxis_);
        const QPointF at = near ? near->sample.pixel : pointer_;
        const QPointF value = near ? QPointF(near->sample.x, near->sample.y) : QPointF(m.dataX(at.x()), m.dataY(at.y()));
        // The value of one pixel is taken at the point itself, since on a log axis it varies along
        // the axis. The step in y goes up a pixel, towards larger values.
        const double dx = m.dataX(at.x() + 1) - m.dataX(at.x()), dy = m.dataY(at.y() - 1) - m.dataY(at.y());
        frame.crosshair = at - origin;
        frame.readout = xAxis_->readout(value.x(), dx) + QStringLiteral("   ") + (right ? y2Axis_ : yAxis_)->readout(value.y(), dy);
    }
}

QSGNode *PlotItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Qt runs this with the GUI thread blocked: the frame is read here, drawn from there on.
    auto *node = static_cast<PlotNode *>(old);
    if (!node)
        node = new PlotNode(window(), glyphs_, titleGlyphs_);
    // Only the part of the area inside the window is drawn, so that a frame's work and memory
    // follow the window however large the item is.
    PlotFrame frame;
    fillFrame(frame, size(), mapRectFromScene(QRectF(QPointF(0, 0), QSizeF(window()->size()))));
    addPointer(frame);
    node->update(frame);
    return node;
}

// The whole size counts as visible, so the parts outside the window are painted as well. The axes
// keep their present ranges, and the layout is made anew for the given size.
std::optional<ExportError> PlotItem::write(const QString &path, const QSize &size)
{
    return exportPicture(path, size, title_, [&](QPainter &painter) {
        PlotFrame frame;
        fillFrame(frame, size, QRectF(QPointF(0, 0), size));
        paintFrame(painter, frame, glyphs_, titleGlyphs_);
    });
}

// A width or height of 0 stands for the item's own. The path may be a plain one or a file URL. A
// failure is reported as a QML warning and by returning false.
bool PlotItem::save(const QString &path, int width, int height)
{
    const QUrl url(path);
    const QSize size(width ? width : qRound(this->width()), height ? height : qRound(this->height()));
    const std::optional<ExportError> error = write(url.isLocalFile() ? url.toLocalFile() : path, size);
    if (error)
        qmlWarning(this) << "PlotView.save(): " << error->message;
    return !error;
}

void PlotItem::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    dragFrom_ = event->pos();
    dragAxes_ = axesAt(dragFrom_);
    // A drag with Shift that starts inside the area draws a zoom rectangle instead of panning.
    spanning_ = (event->modifiers() & Qt::ShiftModifier) && plotArea().contains(dragFrom_);
    if (spanning_) {
        span_ = QRectF(dragFrom_, dragFrom_);
        return;
    }
    // A click on a legend entry hides or shows its series, and drags nothing.
    for (const LegendEntry &entry : legendLayout(plotArea()).entries) {
        if (entry.box.contains(dragFrom_)) {
            const std::shared_ptr<Series> &series = series_[entry.series];
            series->setVisible(!series->snapshot().visible);
            // No axis is left for the moves that follow, so they pan nothing until the next press.
            dragAxes_ = 0;
            return;
        }
    }
}

void PlotItem::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF to = event->pos();
    if (spanning_) {
        // Normalized, the rectangle may be dragged in any direction, and it stops at the edges of
        // the area.
        span_ = QRectF(dragFrom_, to).normalized().intersected(plotArea());
        return update();
    }
    panAxes(to.x() - dragFrom_.x(), to.y() - dragFrom_.y(), dragAxes_);
    // Each move pans by the step since the last one; keeping the first position would add the
    // whole distance again every time.
    dragFrom_ = to;
}

void PlotItem::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!spanning_)
        return;
    spanning_ = false;
    // A click without a drag zooms to nothing.
    if (span_.width() >= 2 && span_.height() >= 2)
        zoomTo(span_);
    update();
}

// A rectangle from 100 to 200 pixels in an area 400 wide spans the fractions 0.25 to 0.5, so a
// range of 0 to 10 becomes 2.5 to 5. The rectangle applies to both vertical axes, with fractions
// counted from the bottom.
void PlotItem::zoomTo(const QRectF &rect)
{
    const QRectF area = plotArea();
    // The rectangle's sides as fractions of the area, taken along each axis as it runs.
    const auto span = [](PlotAxis &axis, double from, double to) {
        const auto [a, b] = axis.axisRange();
        axis.setAutoRange(false);
        axis.setAxisRange(Mapping::along(a, b, from), Mapping::along(a, b, to));
    };
    span(*xAxis_, (rect.left() - area.left()) / area.width(), (rect.right() - area.left()) / area.width());
    for (PlotAxis *axis : {yAxis_, y2Axis_})
        span(*axis, (area.bottom() - rect.bottom()) / area.height(), (area.bottom() - rect.top()) / area.height());
}

// The refit itself comes from the autoRangeChanged connection made in the constructor, so no
// refresh is asked for here.
void PlotItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Back to following the data: the axes under the pointer, or all.
    event->accept();
    const int axes = axesAt(event->pos());
    if (axes & X)
        xAxis_->setAutoRange(true);
    if (axes & Y)
        yAxis_->setAutoRange(true);
    if (axes & Y2)
        y2Axis_->setAutoRange(true);
}

// Zooms around the pointer, on the axes under it. Two notches forward give 1.25 squared, 1.5625,
// and one back gives 0.8, so a notch each way returns to the same span.
void PlotItem::wheelEvent(QWheelEvent *event)
{
    // A turn sideways (a tilted wheel, a touchpad's swipe) is not a zoom: it goes on to the items
    // below, and the ranges keep following the data.
    const int notches = event->angleDelta().y();
    if (notches == 0)
        return event->ignore();
    // One notch of a wheel (120) zooms by a quarter.
    zoomAxes(std::pow(1.25, notches / 120.0), event->position(), axesAt(event->position()));
}

} // namespace vela
