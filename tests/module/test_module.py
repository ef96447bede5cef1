import sys

import vela_
from support.process import output_lines, run_python


def test_module_identity():
    assert vela_.__doc__ == "Qt QML bindings"
    assert vela_.types.__name__ == "vela_.types"
    assert sys.modules["vela_.types"] is vela_.types
    assert hasattr(vela_.types, "Method") and not hasattr(vela_, "Method")
    assert {"Signal", "SignalConnection"} <= set(dir(vela_.types))


def test_class_hierarchy():
    assert vela_.QApplication.__bases__ == (vela_.QGuiApplication,)
    assert vela_.QGuiApplication.__bases__ == (vela_.QCoreApplication,)
    assert vela_.QCoreApplication.__bases__ == (vela_.QObject,)
    assert vela_.QQuickPaintedItem.__bases__ == (vela_.QQuickItem,)
    for cls in (vela_.QTimer, vela_.QQuickView, vela_.QQmlEngine, vela_.QQuickItem):
        assert cls.__bases__ == (vela_.QObject,)
    for cls in (vela_.QQuickStyle, vela_.QMetaObject, vela_.Variant, vela_.QPen, vela_.QBrush, vela_.QPainter):
        assert cls.__bases__[0].__name__ == "pybind11_object"


def test_factories_in_order():
    names = ["QString", "QUrl", "QByteArray", "QSize", "QSizeF", "QRect", "QRectF", "QPoint", "QPointF",
             "QMatrix", "QMatrix4x4", "QTransform", "QQutaernion", "QVector2D", "QVector3D", "QVector4D",
             "QPolygon", "QPolygonF", "QColor", "QDateTime", "QImage", "QPointVector", "QPointFVector",
             "QVector2DVector", "QVector3DVector", "QVector4DVector", "QStringList_", "QStringList", "QJSValue"]
    for name in names:
        assert getattr(vela_, name).__doc__.startswith(name + "(arg0: object) -> vela_.Variant")
    assert not hasattr(vela_, "QQuaternion")


def test_second_import_runs_nothing_again():
    assert output_lines("""
        import vela_, importlib, sys
        first = vela_.Variant
        import vela_ as again
        assert again is vela_ and again.Variant is first
        print("ok")
    """) == ["ok"]


def test_import_without_numpy_fails_with_numpy_message():
    result = run_python("""
        import sys
        sys.modules["numpy"] = None
        sys.modules["numpy.core"] = None
        sys.modules["numpy.core.multiarray"] = None
        try:
            import vela_
        except ImportError as e:
            print("IMPORT-ERROR:", e)
    """)
    assert "IMPORT-ERROR: numpy.core.multiarray failed to import" in result.stdout
    # numpy's own cause is printed first
    assert "ModuleNotFoundError" in result.stderr or "ImportError" in result.stderr
