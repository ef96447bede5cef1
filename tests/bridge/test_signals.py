import gc
import sys

import numpy as np
import pytest

import vela_
import vela_test as t
from conftest import qml_path, run_python, run_scene


@pytest.fixture
def scene():
    view = vela_.QQuickView(qml_path("types.qml"))
    yield view.root_object()


def test_emit_and_receive(scene):
    got = []
    connection = scene.ping.connect(lambda v: got.append(v))
    assert isinstance(connection, vela_.types.SignalConnection)
    assert scene.ping(5) is None
    assert scene.emitPing(6) == 6.0
    assert got == [5, 6] and scene.counter == 2


def test_arguments_by_declared_type():
    obj = t.make_test_object()
    got = []
    obj.typed.connect(lambda *args: got.append(args))
    t.emit_typed(obj)
    (s, text, point, value), = got
    assert (s, text, value) == (3, "text", 4.25) and point.tolist() == [1.5, 2.5]
    held = []
    obj.variantSignal.connect(lambda v: got.append(v))
    obj.variantSignal(held)
    assert got[-1] is held
    obj.variantSignal(vela_.QSize((1, 2)))
    assert got[-1].tolist() == [1, 2]


def test_connect_errors(scene):
    with pytest.raises(ValueError, match="^Object not callable$"):
        scene.ping.connect(5)


@pytest.mark.parametrize("name, count", [("fiveArgs", 5), ("sixArgs", 6)])
def test_every_argument_reaches_the_callable_whatever_the_arity(name, count):
    obj = t.make_test_object()
    got = []
    getattr(obj, name).connect(lambda *a: got.append(a))
    getattr(obj, name)(*range(1, count + 1))
    assert got == [tuple(range(1, count + 1))]


def test_same_callable_twice_and_disconnect_by_identity(scene):
    got = []

    def f(*args):
        got.append(args)

    scene.ping.connect(f)
    scene.ping.connect(f)
    scene.noArgs.connect(f)
    scene.ping(1)
    assert got == [(1,), (1,)]
    assert scene.noArgs.disconnect(lambda: None) is False
    assert scene.noArgs.disconnect(f) is True  # removes all three, over every signal
    scene.ping(2)
    scene.noArgs()
    assert got == [(1,), (1,)]
    assert scene.ping.disconnect(f) is False


def test_bound_methods_compare_by_identity(scene):
    class Receiver:
        def on(self, v):
            pass

    r = Receiver()
    scene.ping.connect(r.on)
    assert scene.ping.disconnect(r.on) is False


def test_disconnect_all_removes_the_python_connections_only(scene):
    got = []
    for signal in (scene.ping, scene.noArgs, scene.ping):
        signal.connect(lambda *a: got.append(a))
    assert scene.ping.disconnect() == 3
    scene.ping(1)
    assert got == []
    # the handler declared in QML and the connection QML made stay
    assert scene.counter == 1 and scene.connectedCount == 1
    assert scene.ping.disconnect() == 0
    scene.ping.connect(lambda v: got.append(v))
    scene.ping(2)
    assert got == [2]


def test_connections_child_is_visible(scene):
    before = len(scene.find_children("", False))
    scene.noArgs.connect(print)
    scene.ping.connect(print)
    children = scene.find_children("", False)
    assert len(children) == before + 1
    assert children[-1].meta_object().class_name == "Connections"


def test_signal_connection_disconnect(scene):
    got = []
    connection = scene.ping.connect(got.append)
    scene.ping(1)
    connection.disconnect()
    connection.disconnect()
    scene.ping(2)
    assert got == [1]


def test_dropping_the_handle_keeps_the_connection(scene):
    got = []
    scene.ping.connect(got.append)
    gc.collect()
    scene.ping(3)
    assert got == [3]


def test_callable_references_are_released():
    obj = t.make_test_object()

    def f():
        pass

    before = sys.getrefcount(f)
    connection = obj.changed.connect(f)
    obj.changed.connect(f)
    assert sys.getrefcount(f) == before + 2
    connection.disconnect()
    assert sys.getrefcount(f) == before + 1
    del obj  # the sender goes and takes its connections with it
    gc.collect()
    assert sys.getrefcount(f) == before
    connection.disconnect()


def test_exception_reaches_the_emitting_call(scene):
    def fail(*args):
        raise KeyError("from callable")

    scene.ping.connect(fail)
    scene.intValueChanged.connect(fail)
    for call in (lambda: scene.ping(1), lambda: scene.emitPing(1),  # a QML function emitting the signal
                 lambda: setattr(scene, "intValue", 5)):  # a property write whose change signal calls Python
        with pytest.raises(KeyError, match="from callable") as info:
            call()
        assert not hasattr(info.value, "__notes__")  # unchanged


def test_argument_that_does_not_convert_says_which_signal():
    obj = t.make_test_object()
    obj.listSignal.connect(print)
    with pytest.raises(ValueError, match="^Unsupported type$") as info:
        obj.emitList()
    assert info.value.__notes__ == ["while delivering listSignal(QStringList) of TestObject"]


def test_signal_with_no_python_connection(scene):
    assert scene.ping(1) is None and scene.counter == 1


def test_exception_from_the_event_loop_is_printed():
    result = run_scene("types.qml", """
        def fail(v):
            raise KeyError("from loop %d" % v)
        root.ping.connect(fail)
        root.timer.start()
        vela_.QTimer.single_shot(100, app.quit)
        print("exit", app.exec(), root.counter)
    """)
    assert result.returncode == 0, result.stderr
    assert "Traceback" in result.stderr and "KeyError: 'from loop 42'" in result.stderr
    assert result.stdout.split() == ["exit", "0", "1.0"] or result.stdout.split() == ["exit", "0", "1"]


def test_signal_from_another_thread_is_delivered_on_the_objects_thread():
    result = run_python("""
        import threading, vela_, vela_test
        app = vela_.QGuiApplication()
        obj = vela_test.make_test_object()
        main = threading.get_ident()
        got = []
        obj.typed.connect(lambda s, text, p, v: got.append((s, text, threading.get_ident() == main)))
        vela_test.emit_from_thread(obj)
        vela_.QTimer.single_shot(50, app.quit)
        app.exec()
        print(got)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "[(7, 'thread', True)]"



def test_objects_stay_followed_after_disconnecting_everything():
    # Disconnecting every Python connection leaves the one by which the wrappers learn of the
    # object's destruction: they must still learn of it, or a new object at the freed address comes
    # back as the dead wrapper.
    result = run_scene("factory.qml", """
        dead = []
        for round in range(3):
            items = [root.make(i) for i in range(30)]
            for i, item in enumerate(items):
                assert item.n == i
                got = []
                item.nChanged.connect(lambda: got.append("n"))
                item.ping.connect(lambda: got.append("ping"))
                assert item.ping.disconnect() == 2
                item.n = i + 1
                item.ping()
                # cut from Python; the live object, its bindings and its QML handler still work
                assert got == [] and (item.n, item.doubled, item.pings) == (i + 1, 2 * i + 2, 1)
                item.ping.connect(lambda: got.append("again"))
                item.ping()
                assert got == ["again"] and item.pings == 2
                dead.append((item, item.ping))
                item.deleteLater()
            vela_.QTimer.single_shot(0, app.quit)
            app.exec()  # deletes the items, whose memory the next round's items take
        errors = set()
        for item, signal in dead:
            for use in (lambda: item.n, lambda: signal.connect(print)):
                try:
                    use()
                    errors.add("no error")
                except RuntimeError as e:
                    errors.add(str(e))
        print(sorted(errors))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == str(["QQuickItem: the Qt object has been deleted",
                                         "Signal: the Qt object has been deleted"])


def test_a_callable_that_disconnects_itself_while_it_runs():
    # Qt holds the only reference to the callable: disconnecting inside the call must not free it
    # before it returns.
    result = run_python("""
        import functools, gc, vela_
        app = vela_.QGuiApplication([])
        sender = vela_.QObject()
        seen = []
        def handle(tag, name):
            connection.disconnect()
            gc.collect()
            seen.append((tag, name, len([0] * 1000)))
        connection = sender.objectNameChanged.connect(functools.partial(handle, "once"))
        sender.objectName = "a"
        sender.objectName = "b"
        print(seen)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "[('once', 'a', 1000)]"
