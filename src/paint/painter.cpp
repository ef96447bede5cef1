/*
 * Gives Python Qt's pens, brushes and painter, guarded by how long the painter may be used.
 * callPainter() wraps the painter in a Painter with a shared PaintPass, runs the callable and then
 * ends the pass. The QPainter methods reach Qt through Painter::get(), which checks the pass
 * first. A pen or brush read from the painter carries the same pass and so expires with it, while
 * one made in Python has no pass and lasts as long as its object.
 */
#include "paint/painter.h"

#include "convert/casters.h"
#include "paint/paint.h"

namespace vela {

namespace {

[[noreturn]] void passOver(const char *className)
{
    // pybind11 turns std::runtime_error into Python's RuntimeError.
    throw std::runtime_error(std::string(className) + ": the painter of this paint pass has been deleted");
}

} // namespace

template <class T>
T &PaintValue<T>::get()
{
    // Without a pass the value was made in Python and is its own; current_ is null then and must
    // not be followed.
    if (!pass_)
        return owned_;
    // The pass is checked before current_ is followed, because the pointer leads into a painter
    // that may be gone.
    if (!pass_->active)
        passOver(std::is_same_v<T, QPen> ? "QPen" : "QBrush");
    return *current_;
}

QPainter &Painter::get() const
{
    // The PaintPass outlives the painter through the shared pointer, so the flag can still be read
    // when the painter cannot.
    if (!pass_->active)
        passOver("QPainter");
    return *pass_->painter;
}

void callPainter(const py::object &callable, QPainter *painter)
{
    // Shared, since Python may keep the painter, or a pen read from it, after the call returns.
    auto pass = std::make_shared<PaintPass>(PaintPass{painter});
    // Ends the pass from a destructor, so that it also ends when the callable raises and the
    // exception leaves this function.
    struct EndOfPass {
        PaintPass &pass;
        ~EndOfPass() { pass.active = false; }
    } end{*pass};
    callable(py::cast(Painter(pass)));
}

void registerPainting(py::module_ &module)
{
    // The enums are registered before the classes, so the signatures pybind11 writes for the
    // constructors below show their Python names.
    py::enum_<Qt::PenStyle>(module, "PenStyle")
        .value("NoPen", Qt::NoPen)
        .value("SolidLine", Qt::SolidLine)
        .value("DashLine", Qt::DashLine)
        .value("DotLine", Qt::DotLine)
        .value("DashDotLine", Qt::DashDotLine)
        .value("DashDotDotLine", Qt::DashDotDotLine);

    py::enum_<Qt::BrushStyle>(module, "BrushStyle")
        .value("NoBrush", Qt::NoBrush)
        .value("SolidPattern", Qt::SolidPattern);

    // The accessors go through get() even to read, so a brush of a finished pass raises instead of
    // answering an old colour.
    py::class_<Brush>(module, "QBrush")
        .def(py::init([] { return Brush(QBrush()); }))
        .def(py::init([](Qt::BrushStyle style) { return Brush(QBrush(style)); }))
        .def(py::init([](const QColor &color) { return Brush(QBrush(color, Qt::SolidPattern)); }))
        .def(py::init([](const QColor &color, Qt::BrushStyle style) { return Brush(QBrush(color, style)); }))
        .def_property("color", [](Brush &b) { return b.get().color(); }, [](Brush &b, const QColor &c) { b.get().setColor(c); })
        .def_property("style", [](Brush &b) { return b.get().style(); }, [](Brush &b, Qt::BrushStyle s) { b.get().setStyle(s); });

    // The width is read and written as a floating-point number, so a pen 0.5 wide stays 0.5.
    py::class_<Pen>(module, "QPen")
        .def(py::init([] { return Pen(QPen()); }))
        .def(py::init([](const QColor &color) { return Pen(QPen(color)); }))
        .def(py::init([](Qt::PenStyle style) { return Pen(QPen(style)); }))
        .def_property("color", [](Pen &p) { return p.get().color(); }, [](Pen &p, const QColor &c) { p.get().setColor(c); })
        .def_property("style", [](Pen &p) { return p.get().style(); }, [](Pen &p, Qt::PenStyle s) { p.get().setStyle(s); })
        .def_property("width", [](Pen &p) { return p.get().widthF(); }, [](Pen &p, double w) { p.get().setWidthF(w); });

    // The two draw_image overloads are told apart by their first argument: a rectangle scales the
    // image to fit, a point draws it from there at its own size. Assigning transform replaces the
    // current one (the false) rather than combining with it, unlike translate, scale, rotate and
    // shear.
    py::class_<Painter>(module, "QPainter")
        .def("begin_native_painting", [](const Painter &p) { p.get().beginNativePainting(); })
        .def("end_native_painting", [](const Painter &p) { p.get().endNativePainting(); })
        .def("draw_ellipse", [](const Painter &p, const QRectF &r) { p.get().drawEllipse(r); })
        .def("draw_line", [](const Painter &p, const QPointF &a, const QPointF &b) { p.get().drawLine(a, b); })
        .def("draw_image", [](const Painter &p, const QRectF &r, const QImage &i) { p.get().drawImage(r, i); })
        .def("draw_image", [](const Painter &p, const QPointF &at, const QImage &i) { p.get().drawImage(at, i); })
        .def("draw_polyline", [](const Painter &p, const QPolygonF &line) { p.get().drawPolyline(line); })
        .def("draw_text", [](const Painter &p, const QPointF &at, const QString &text) { p.get().drawText(at, text); })
        .def("draw_rect", [](const Painter &p, const QRectF &r) { p.get().drawRect(r); })
        .def("fill_rect", [](const Painter &p, const QRectF &r, Brush &b) { p.get().fillRect(r, b.get()); })
        .def("set_pen", [](const Painter &p, const QColor &c) { p.get().setPen(c); })
        .def("reset_transform", [](const Painter &p) { p.get().resetTransform(); })
        .def("translate", [](const Painter &p, const QPointF &offset) { p.get().translate(offset); })
        .def("scale", [](const Painter &p, double sx, double sy) { p.get().scale(sx, sy); })
        .def("rotate", [](const Painter &p, double angle) { p.get().rotate(angle); })
        .def("shear", [](const Painter &p, double sh, double sv) { p.get().shear(sh, sv); })
        .def_property("pen",
                      [](const Painter &p) { return Pen(const_cast<QPen *>(&p.get().pen()), p.pass()); },
                      [](const Painter &p, Pen &pen) { p.get().setPen(pen.get()); }, py::keep_alive<0, 1>())
        .def_property("brush",
                      [](const Painter &p) { return Brush(const_cast<QBrush *>(&p.get().brush()), p.pass()); },
                      [](const Painter &p, Brush &brush) { p.get().setBrush(brush.get()); }, py::keep_alive<0, 1>())
        .def_property("opacity", [](const Painter &p) { return p.get().opacity(); },
                      [](const Painter &p, double opacity) { p.get().setOpacity(opacity); })
        .def_property("transform", [](const Painter &p) { return p.get().transform(); },
                      [](const Painter &p, const QTransform &t) { p.get().setTransform(t, false); });
}

} // namespace vela
