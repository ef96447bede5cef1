"""The bindings behind one small interface, each written the fastest idiomatic way.

Only the chosen backend's binding is imported, so each process carries one binding only.
The micro-operations are statements run by timeit in a namespace the backend fills, so that
no backend pays for a wrapper function around its operation.
"""
import functools
import importlib

import numpy as np

# Frames through an image provider: each new number is a new URL, which the Image loads again.
PROVIDER_QML = ("Image { width: %d; height: %d; cache: false; property int n: 0\n"
                "        source: n > 0 ? 'image://frames/' + n : '' }\n")


class Vela:
    name = "vela_"
    read_int = "root.count"
    read_seen = "root.seen"
    read_heard = "root.heard"
    read_report = "root.reported, root.note"
    read_ticks = "root.ticks"
    write_int = "root.count = 5"
    read_geometry = "root.spot; root.area"
    call_add = "root.add(1, 2)"

    def __init__(self):
        import vela_
        self.vela = vela_
        self.app = vela_.QGuiApplication(["bench"])

    def load(self, path):
        view = self.vela.QQuickView(path)
        return view, view.root_object()

    def namespace(self, root):
        return {"root": root}

    def plain(self, value):
        return value.tolist() if isinstance(value, np.ndarray) else value

    def emit_pings(self, root, count):
        root.pingMany(count)

    def to_image(self, array):
        return self.vela.QImage(array)

    def to_array(self, image):
        return image.get()

    def polygon_maker(self, count):
        return self.vela.QPolygonF

    def polygon_points(self, polygon, indices):
        return polygon.get()[indices].tolist()

    def frame_scene(self, path):
        view, root = self.load(path)

        def show(frame):
            root.image = frame
        return view, show

    def provider_frame_scene(self, path):
        current = {}

        def provide(image_id, requested_size):
            return current["frame"], current["size"]
        view = self.vela.QQuickView()
        view.engine().add_image_provider("frames", provide)
        view.source = path
        root = view.root_object()
        number = [0]

        def show(frame):
            current["frame"], current["size"] = frame, (frame.shape[1], frame.shape[0])
            number[0] += 1
            root.n = number[0]  # a new URL: the Image asks the provider again
        return view, show

    def polyline_scene(self, path, points, painted):
        view, root = self.load(path)

        def paint(painter):
            painter.draw_polyline(points)
            painted.append(len(points))
        root.painter = paint
        return view, root.update

    def backend_scene(self, path):
        import vela

        class Backend(vela.Object):
            count = vela.Property(int, 0)
            progress = vela.Signal(int, arguments=["n"])
            report = vela.Signal(int, str, arguments=["n", "text"])

            @vela.Slot(int, result=int)
            def twice(self, n):
                return 2 * n

        backend = Backend()
        view = self.vela.QQuickView()
        vela.context(view.engine())["backend"] = backend
        view.source = path
        root = view.root_object()
        return view, root, backend, lambda name, n: getattr(root, name)(n)

    def emitter(self, backend, signal="progress"):
        """What the emitting thread calls to emit the signal of backend, fetched on that thread."""
        return getattr(backend, signal)


    def list_model(self, rows):
        import vela
        return vela.ListModel(rows)

    def array_model(self, array):
        import vela
        return vela.ArrayModel(array)

    def model_scene(self, path, model):
        import vela
        view = self.vela.QQuickView()
        vela.context(view.engine())["rows"] = model
        view.engine().quit.connect(self.app.exit)
        view.source = path
        view.show()
        root = view.root_object()
        return view, root, lambda name, n: getattr(root, name)(n)

    def hold(self, root, held, callables):
        for f in callables:
            root.ping.connect(f)
        if held is not None:
            root.held = held

    def read_held(self, root):
        return root.held

    def single_shot(self, msec, callable):
        self.vela.QTimer.single_shot(msec, callable)

    def exec(self):
        self.app.exec()

    def grab_pixels(self, view):
        return view.grab_window()

    frame_qml = "import vela 1.0\nImageView { width: %d; height: %d }\n"
    provider_qml = PROVIDER_QML
    polyline_qml = "import vela 1.0\nCanvasView { width: %d; height: %d }\n"


class _PeerBase:
    """What the peers share: all bind the same Qt classes; enums by their scoped names, which Qt 6's
    bindings require and Qt 5's accept."""
    read_int = "read('count')"
    read_seen = "read('seen')"
    read_heard = "read('heard')"
    read_report = "read('reported'), read('note')"
    read_ticks = "read('ticks')"
    write_int = "write('count', 5)"
    read_geometry = "read('spot'); read('area')"

    def __init__(self):
        self.QtCore, self.QtGui, QtQml, self.QtQuick = (
            importlib.import_module(self.name + "." + module) for module in ("QtCore", "QtGui", "QtQml", "QtQuick"))
        self.qmlRegisterType = QtQml.qmlRegisterType
        self.app = self.QtGui.QGuiApplication(["bench"])
        self.register_painted_item()

    def load(self, path):
        view = self.QtQuick.QQuickView(self.QtCore.QUrl.fromLocalFile(path))
        return view, view.rootObject()

    def namespace(self, root):
        return {"root": root, "read": root.property, "write": root.setProperty}

    def plain(self, value):
        QtCore = self.QtCore
        if isinstance(value, (QtCore.QPointF, QtCore.QPoint)):
            return [value.x(), value.y()]
        if isinstance(value, (QtCore.QRectF, QtCore.QRect)):
            return [value.x(), value.y(), value.width(), value.height()]
        return value

    def to_image(self, array):
        height, width, channels = array.shape
        QImage = self.QtGui.QImage
        return QImage(array.data, width, height, width * channels, QImage.Format.Format_RGBA8888).copy()

    def to_array(self, image):
        return np.frombuffer(self.bits(image), np.uint8).reshape(image.height(), image.width(), 4).copy()

    def polygon_maker(self, count):
        """The peers' fastest route: one memcpy into a polygon of the right size made beforehand."""
        polygon = self.QtGui.QPolygonF()
        polygon.fill(self.QtCore.QPointF(), count)
        target = np.frombuffer(self.polygon_memory(polygon, count), np.float64).reshape(count, 2)

        def make(points):
            target[:] = points
            return polygon
        return make

    def polygon_points(self, polygon, indices):
        return [[polygon.value(i).x(), polygon.value(i).y()] for i in indices]

    def _painted_item_class(self):
        QtQuick, QtGui = self.QtQuick, self.QtGui

        class PaintedItem(QtQuick.QQuickPaintedItem):
            def __init__(self, parent=None):
                super().__init__(parent)
                self.draw = None

            def paint(self, painter):
                if self.draw is not None:
                    self.draw(painter)
        return PaintedItem

    def register_painted_item(self):
        self.painted_item = self._painted_item_class()  # QML keeps no reference to the class
        self.qmlRegisterType(self.painted_item, "Bench", 1, 0, "PaintedItem")

    def frame_scene(self, path):
        view, root = self.load(path)
        QImage = self.QtGui.QImage
        held = {}

        def show(frame):
            height, width, channels = frame.shape
            image = QImage(frame.data, width, height, width * channels, QImage.Format.Format_RGB888)
            held["frame"] = frame  # the image reads the array's memory until the next frame
            root.draw = lambda painter: painter.drawImage(0, 0, image)
            root.update()
        return view, show

    def provider_frame_scene(self, path):
        """The peers' fastest route to a texture: an image provider answering each new URL with a
        QImage over the array's memory, which the scene graph uploads without a copy in Python."""
        QImage = self.QtGui.QImage
        provider = self.image_provider()
        view = self.QtQuick.QQuickView()
        view.engine().addImageProvider("frames", provider)
        view.setSource(self.QtCore.QUrl.fromLocalFile(path))
        root = view.rootObject()
        number = [0]

        def show(frame):
            height, width, channels = frame.shape
            provider.held = frame  # the image reads the array's memory
            provider.image = QImage(frame.data, width, height, width * channels, QImage.Format.Format_RGB888)
            number[0] += 1
            root.setProperty("n", number[0])
        show.provider = provider  # the engine does not keep the Python object alive
        return view, show

    def polyline_scene(self, path, points, painted):
        view, root = self.load(path)
        make = self.polygon_maker(len(points))

        def paint(painter):
            painter.drawPolyline(make(points))
            painted.append(len(points))
        root.draw = paint
        return view, root.update

    def backend_scene(self, path):
        """A Python object with an int property and a slot, the idiomatic way, as a context property."""
        QtCore = self.QtCore
        Property, Signal, Slot = self.property_api

        class Backend(QtCore.QObject):
            countChanged = Signal()
            progress = Signal(int, arguments=["n"])
            report = Signal(int, str, arguments=["n", "text"])

            def __init__(self):
                super().__init__()
                self._count = 0

            def get_count(self):
                return self._count

            def set_count(self, value):
                if value != self._count:
                    self._count = value
                    self.countChanged.emit()

            count = Property(int, get_count, set_count, notify=countChanged)

            @Slot(int, result=int)
            def twice(self, n):
                return 2 * n

        backend = Backend()
        view = self.QtQuick.QQuickView()
        view.rootContext().setContextProperty("backend", backend)
        view.setSource(QtCore.QUrl.fromLocalFile(path))
        root = view.rootObject()
        return view, root, backend, self.qml_caller(root)

    def emitter(self, backend, signal="progress"):
        return getattr(backend, signal).emit

    @functools.cached_property
    def model_classes(self):
        """Python list models, the idiomatic way: dict rows, and rows of a structured numpy array;
        roles are the keys of the first row or the array's fields, from Qt.UserRole on."""
        QtCore = self.QtCore
        UserRole, DisplayRole = QtCore.Qt.ItemDataRole.UserRole, QtCore.Qt.ItemDataRole.DisplayRole

        class RowsModel(QtCore.QAbstractListModel):
            def __init__(self, rows):
                super().__init__()
                self._rows = list(rows)
                self._keys = {UserRole + i: key for i, key in enumerate(self._rows[0] if self._rows else ())}

            def rowCount(self, parent=QtCore.QModelIndex()):
                return 0 if parent.isValid() else len(self._rows)

            def data(self, index, role=DisplayRole):
                key = self._keys.get(role)
                if key is None or not index.isValid():
                    return None
                return self._rows[index.row()].get(key)

            def roleNames(self):
                return {role: key.encode() for role, key in self._keys.items()}

            def append(self, row):
                n = len(self._rows)
                self.beginInsertRows(QtCore.QModelIndex(), n, n)
                self._rows.append(row)
                self.endInsertRows()

        class ArrayRowsModel(QtCore.QAbstractListModel):
            def __init__(self, array):
                super().__init__()
                self._array = array
                self._columns = {UserRole + i: array[name] for i, name in enumerate(array.dtype.names)}

            def rowCount(self, parent=QtCore.QModelIndex()):
                return 0 if parent.isValid() else len(self._array)

            def data(self, index, role=DisplayRole):
                column = self._columns.get(role)
                if column is None or not index.isValid():
                    return None
                return column[index.row()].item()

            def roleNames(self):
                return {UserRole + i: name.encode() for i, name in enumerate(self._array.dtype.names)}

        return RowsModel, ArrayRowsModel

    def list_model(self, rows):
        return self.model_classes[0](rows)

    def array_model(self, array):
        return self.model_classes[1](array)

    def model_scene(self, path, model):
        view = self.QtQuick.QQuickView()
        view.rootContext().setContextProperty("rows", model)
        view.engine().quit.connect(self.app.exit)
        view.setSource(self.QtCore.QUrl.fromLocalFile(path))
        view.show()
        root = view.rootObject()
        return view, root, self.qml_caller(root)

    def hold(self, root, held, callables):
        for f in callables:
            root.ping.connect(f)
        if held is not None:
            root.setProperty("held", held)

    def read_held(self, root):
        return root.property("held")

    def single_shot(self, msec, callable):
        self.QtCore.QTimer.singleShot(msec, callable)

    def exec(self):
        self.app.exec()

    def grab_pixels(self, view):
        # B, G, R, A bytes, as Qt 5 grabs them; Qt 6 grabs R, G, B, A
        return self.to_array(view.grabWindow().convertToFormat(self.QtGui.QImage.Format.Format_RGB32))

    frame_qml = "import Bench 1.0\nPaintedItem { width: %d; height: %d }\n"
    polyline_qml = frame_qml
    provider_qml = PROVIDER_QML


class _PyQt(_PeerBase):
    """What PyQt5 and PyQt6 share: one API over Qt 5 and Qt 6."""
    call_add = "invoke(root, 'add', Q_RETURN_ARG(QVariant), Q_ARG(QVariant, 1), Q_ARG(QVariant, 2))"

    def namespace(self, root):
        QtCore = self.QtCore
        return dict(super().namespace(root), invoke=QtCore.QMetaObject.invokeMethod,
                    Q_ARG=QtCore.Q_ARG, Q_RETURN_ARG=QtCore.Q_RETURN_ARG, QVariant=QtCore.QVariant)

    def emit_pings(self, root, count):
        QtCore = self.QtCore
        QtCore.QMetaObject.invokeMethod(root, "pingMany", QtCore.Q_ARG(QtCore.QVariant, count))

    @property
    def property_api(self):
        return self.QtCore.pyqtProperty, self.QtCore.pyqtSignal, self.QtCore.pyqtSlot

    def qml_caller(self, root):
        QtCore = self.QtCore
        return lambda name, n: QtCore.QMetaObject.invokeMethod(
            root, name, QtCore.Q_RETURN_ARG(QtCore.QVariant), QtCore.Q_ARG(QtCore.QVariant, n))

    def bits(self, image):
        pointer = image.constBits()
        pointer.setsize(image.sizeInBytes())
        return pointer

    def image_provider(self):
        QtQuick = self.QtQuick

        class Provider(QtQuick.QQuickImageProvider):
            def requestImage(self, image_id, requested_size):
                return self.image, self.image.size()
        return Provider(QtQuick.QQuickImageProvider.ImageType.Image)

    def polygon_memory(self, polygon, count):
        pointer = polygon.data()
        pointer.setsize(16 * count)
        return pointer


class PyQt5(_PyQt):
    name = "PyQt5"


class PyQt6(_PyQt):
    name = "PyQt6"


class PySide2(_PeerBase):
    name = "PySide2"
    call_add = "root.add(1, 2)"

    def __init__(self):
        super().__init__()
        import shiboken2
        self.shiboken2 = shiboken2

    def exec(self):
        self.app.exec_()  # PySide2 has no exec

    def emit_pings(self, root, count):
        root.pingMany(count)

    @property
    def property_api(self):
        return self.QtCore.Property, self.QtCore.Signal, self.QtCore.Slot

    def qml_caller(self, root):
        return lambda name, n: getattr(root, name)(n)

    def bits(self, image):
        return image.constBits()

    def image_provider(self):
        QtQuick = self.QtQuick

        class Provider(QtQuick.QQuickImageProvider):
            def requestImage(self, image_id, size, requested_size):
                return self.image
        return Provider(QtQuick.QQuickImageProvider.ImageType.Image)

    def polygon_memory(self, polygon, count):
        return self.shiboken2.VoidPtr(polygon.data(), 16 * count, True)


BACKENDS = {"vela_": Vela, "PyQt5": PyQt5, "PySide2": PySide2, "PyQt6": PyQt6}
