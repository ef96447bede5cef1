// The painter that a CanvasView hands to Python for one paint pass, and the pens and brushes
// Python makes or reads from it. Once the pass is over, every use raises RuntimeError.
#pragma once

#include "convert/python.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

#include <memory>

namespace vela {

struct PaintPass {
    QPainter *painter;
    bool active = true;
};

// A pen or brush value: owned by its Python object, or the painter's current one during its pass.
template <class T>
class PaintValue {
public:
    explicit PaintValue(T value) : owned_(std::move(value)) {}
    PaintValue(T *current, std::shared_ptr<const PaintPass> pass) : current_(current), pass_(std::move(pass)) {}

    T &get();

private:
    T owned_;
    T *current_ = nullptr;
    std::shared_ptr<const PaintPass> pass_;
};

using Pen = PaintValue<QPen>;
using Brush = PaintValue<QBrush>;

class Painter {
public:
    explicit Painter(std::shared_ptr<PaintPass> pass) : pass_(std::move(pass)) {}

    QPainter &get() const;
    const std::shared_ptr<PaintPass> &pass() const { return pass_; }

private:
    std::shared_ptr<PaintPass> pass_;
};

// Calls callable with a QPainter object for painter, valid only for the duration of the call.
void callPainter(const py::object &callable, QPainter *painter);

} // namespace vela
