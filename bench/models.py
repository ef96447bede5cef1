"""List models side by side: vela.ListModel and vela.ArrayModel against a QAbstractListModel subclass
written in Python with PyQt5 and with PySide2 (the idiomatic way: a Python list of dicts, data()
looking the role up). Each backend runs in its own process; prints one row per measure.

    python3 bench/models.py            # all backends
    python3 bench/models.py vela       # one: vela, array, pyqt5, pyside2
"""
import json
import os
import subprocess
import sys
import tempfile
import time

ROWS = 1_000_000
SCENE = """
import QtQuick 2.15
ListView {
    id: list
    width: 300; height: 600
    model: rows
    delegate: Text { height: 20; text: model.name + " " + model.size }
    // Set from Python, the same way for every binding.
    property int readRequest: 0
    property int scrollRequest: 0
    onReadRequestChanged: readCells(readRequest)
    onScrollRequestChanged: scrollThrough(scrollRequest)
    function readCells(n) {
        var m = rows, role = %d, total = 0
        for (var i = 0; i < n; ++i) total += m.data(m.index(i %% 1000, 0), role) ? 1 : 0
        return total
    }
    function scrollThrough(n) {
        for (var y = 0; y < n * 20; y += 300) { contentY = y; forceLayout() }
    }
}
"""


def python_model(QtCore):
    class RowsModel(QtCore.QAbstractListModel):
        NAME, SIZE = QtCore.Qt.UserRole, QtCore.Qt.UserRole + 1
        KEYS = {NAME: "name", SIZE: "size"}

        def __init__(self, rows):
            super().__init__()
            self._rows = list(rows)

        def rowCount(self, parent=QtCore.QModelIndex()):
            return 0 if parent.isValid() else len(self._rows)

        def data(self, index, role=QtCore.Qt.DisplayRole):
            key = self.KEYS.get(role)
            if key is None or not index.isValid():
                return None
            return self._rows[index.row()].get(key)

        def roleNames(self):
            return {self.NAME: b"name", self.SIZE: b"size"}

        def append(self, row):
            n = len(self._rows)
            self.beginInsertRows(QtCore.QModelIndex(), n, n)
            self._rows.append(row)
            self.endInsertRows()

    return RowsModel


def rows_of(n):
    return [{"name": f"file{i}.png", "size": i} for i in range(n)]


def measure(backend):
    import numpy as np
    results = {}
    if backend in ("vela", "array"):
        import vela
        import vela_
        app = vela_.QGuiApplication(["bench"])

        def make(rows):
            if backend == "vela":
                return vela.ListModel(rows)
            array = np.zeros(len(rows), dtype=[("name", "U16"), ("size", "i8")])
            array["name"] = [r["name"] for r in rows]
            array["size"] = [r["size"] for r in rows]
            return vela.ArrayModel(array)

        def view_of(model, path):
            view = vela_.QQuickView()
            vela.context(view.engine())["rows"] = model
            view.source = path
            return view, view.root_object()

        role = 256
    else:
        if backend == "pyqt5":
            from PyQt5 import QtCore, QtGui, QtQuick
        else:
            from PySide2 import QtCore, QtGui, QtQuick
        app = QtGui.QGuiApplication(["bench"])
        Model = python_model(QtCore)
        make = Model

        def view_of(model, path):
            view = QtQuick.QQuickView()
            view.rootContext().setContextProperty("rows", model)
            view.setSource(QtCore.QUrl.fromLocalFile(path))
            return view, view.rootObject()

        role = 256
    data = rows_of(ROWS)
    start = time.perf_counter()
    model = make(data)
    results["build 1M rows (s)"] = time.perf_counter() - start
    if backend == "array":
        results["build 1M rows (s)"] = None  # a numpy array is built, not a list: not comparable
    with tempfile.NamedTemporaryFile("w", suffix=".qml", delete=False) as f:
        f.write(SCENE % role)
    view, root = view_of(model, f.name)
    start = time.perf_counter()  # a window not yet shown is grabbed by rendering it offscreen
    (view.grab_window() if hasattr(view, "grab_window") else view.grabWindow())
    results["first screen (ms)"] = (time.perf_counter() - start) * 1e3
    request = (lambda name, n: setattr(root, name, n)) if backend in ("vela", "array") else root.setProperty
    start = time.perf_counter()
    request("scrollRequest", 10_000)
    results["scroll 10k rows (ms)"] = (time.perf_counter() - start) * 1e3
    n = 200_000
    start = time.perf_counter()
    request("readRequest", n)
    results["cell read from QML (ns)"] = (time.perf_counter() - start) / n * 1e9
    if backend != "array":
        small = make(rows_of(10))
        view.close() if hasattr(view, "close") else None
        small_view, _ = view_of(small, f.name)
        extra = rows_of(10_000)
        start = time.perf_counter()
        for row in extra:
            small.append(row)
        results["append 10k rows one at a time (ms)"] = (time.perf_counter() - start) * 1e3
    os.unlink(f.name)
    print("RESULT " + json.dumps(results))


def main(argv):
    if argv and argv[0] == "--run":
        measure(argv[1])
        return
    backends = argv or ["vela", "array", "pyqt5", "pyside2"]
    table = {}
    for backend in backends:
        out = subprocess.run([sys.executable, __file__, "--run", backend], capture_output=True, text=True,
                             timeout=600)
        line = [l for l in out.stdout.splitlines() if l.startswith("RESULT ")]
        table[backend] = json.loads(line[-1][7:]) if line else {"error": out.stderr[-300:]}
    measures = sorted({m for r in table.values() for m in r})
    print("| measure | " + " | ".join(backends) + " |")
    print("|---|" + "---|" * len(backends))
    for m in measures:
        cells = [table[b].get(m) for b in backends]
        print(f"| {m} | " + " | ".join("—" if c is None else f"{c:.3g}" if isinstance(c, float) else str(c)
                                       for c in cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1:])
