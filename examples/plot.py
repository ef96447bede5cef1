"""Painting a plot into a CanvasView: the painter callable runs on every repaint."""
import sys

import numpy as np

import vela_
from _run import qml_file, root_of, run

app = vela_.QGuiApplication(sys.argv[:1])
view = vela_.QQuickView()
view.source = qml_file("plot.qml")
canvas = root_of(view)
xs = np.linspace(0, 400, 2000)


def paint(p):
    p.fill_rect((0, 0, 400, 300), vela_.QBrush("white"))
    p.pen = vela_.QPen((0.1, 0.3, 0.8))
    p.pen.width = 2
    p.draw_polyline(np.column_stack([xs, 150 + 100 * np.sin(xs / 30.0)]))   # (N, 2) float64
    p.set_pen("black")
    p.draw_text((10, 20), "sin(x)")


canvas.painter = paint          # assigning again asks for a repaint
view.show()
sys.exit(run(app))
