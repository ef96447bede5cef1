"""Lists and tables: a ListView over a vela.ListModel of dicts, and a TableView over a million rows of a
numpy array, which the model reads in place."""
import sys

import numpy as np

import vela
import vela_
from _run import qml_file, root_of, run

app = vela_.QGuiApplication(sys.argv[:1])

files = vela.ListModel([{"name": "a.png", "size": 120}, {"name": "b.png", "size": 64}])
files.append({"name": "c.png", "size": 7})
files.changed.connect(lambda row, role: print(f"{files[row]['name']}: {role} is now {files[row][role]}"))

table = np.zeros(1_000_000, dtype=[("x", "f8"), ("y", "f8"), ("label", "U8")])
table["x"] = np.arange(len(table))
table["y"] = np.sqrt(table["x"])
table["label"] = "point"
points = vela.ArrayModel(table)

view = vela_.QQuickView()
context = vela.context(view.engine())
context["files"] = files
context["points"] = points
view.source = qml_file("models.qml")
root = root_of(view)

new_rows = np.zeros(10, dtype=table.dtype)
new_rows["label"] = "changed"
points.update(slice(0, 10), new_rows)  # writes into the array and repaints those rows

view.show()
sys.exit(run(app))
