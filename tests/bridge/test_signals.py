import gc
import sys

import pytest

import vela_
import vela_test as t
from support.process import in_scene, output_lines, run_python, successful


def test_emit_and_receive(scene):
    root = scene("types.qml")[1]
    got = []
    connection = root.ping.connect(lambda v: got.append(v))
    assert isinstance(connection, vela_.types.SignalConnection)
    assert root.ping(5) is None
    assert root.emitPing(6) == 6.0
    assert got == [5, 6] and root.counter == 2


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
    root = scene("types.qml")[1]
    with pytest.raises(ValueError, match="^Object not callable$"):
        root.ping.connect(5)


@pytest.mark.parametrize("name, count", [("fiveArgs", 5), ("sixArgs", 6)])
def test_every_argument_reaches_the_callable_whatever_the_arity(name, count):
    obj = t.make_test_object()
    got = []
    getattr(obj, name).connect(lambda *a: got.append(a))
    getattr(obj, name)(*range(1, count + 1))
    assert got == [tuple(range(1, count + 1))]


def test_same_callable_twice_and_disconnect_by_identity(scene):
    root = scene("types.qml")[1]
    got = []

    def f(*args):
        got.append(args)

    root.ping.connect(f)
    root.ping.connect(f)
    root.noArgs.connect(f)
    root.ping(1)
    assert got == [(1,), (1,)]
    assert root.noArgs.disconnect(lambda: None) is False
    assert root.noArgs.disconnect(f) is True  # removes all three, over every signal
    root.ping(2)
    root.noArgs()
    assert got == [(1,), (1,)]
    assert root.ping.disconnect(f) is False


def test_bound_methods_compare_by_identity(scene):
    root = scene("types.qml")[1]
    class Receiver:
        def on(self, v):
            pass

    r = Receiver()
    root.ping.connect(r.on)
    assert root.ping.disconnect(r.on) is False


def test_disconnect_all_removes_the_python_connections_only(scene):
    root = scene("types.qml")[1]
    got = []
    for signal in (root.ping, root.noArgs, root.ping):
        signal.connect(lambda *a: got.append(a))
    assert root.ping.disconnect() == 3
    root.ping(1)
    assert got == []
    # the handler declared in QML and the connection QML made stay
    assert root.counter == 1 and root.connectedCount == 1
    assert root.ping.disconnect() == 0
    root.ping.connect(lambda v: got.append(v))
    root.ping(2)
    assert got == [2]


def test_connections_child_is_visible(scene):
    root = scene("types.qml")[1]
    before = len(root.find_children("", False))
    root.noArgs.connect(print)
    root.ping.connect(print)
    children = root.find_children("", False)
    assert len(children) == before + 1
    assert children[-1].meta_object().class_name == "Connections"
    # One receiver per connection, whatever the signal's arity.
    assert [c.meta_object().class_name for c in children[-1].find_children("", False)] == ["Connection"] * 2


def test_signal_connection_disconnect(scene):
    root = scene("types.qml")[1]
    got = []
    connection = root.ping.connect(got.append)
    root.ping(1)
    connection.disconnect()
    connection.disconnect()
    root.ping(2)
    assert got == [1]


def test_dropping_the_handle_keeps_the_connection(scene):
    root = scene("types.qml")[1]
    got = []
    root.ping.connect(got.append)
    gc.collect()
    root.ping(3)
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
    root = scene("types.qml")[1]
    def fail(*args):
        raise KeyError("from callable")

    root.ping.connect(fail)
    root.intValueChanged.connect(fail)
    for call in (lambda: root.ping(1), lambda: root.emitPing(1),  # a QML function emitting the signal
                 lambda: setattr(root, "intValue", 5)):  # a property write whose change signal calls Python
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
    root = scene("types.qml")[1]
    assert root.ping(1) is None and root.counter == 1


def test_exception_from_the_event_loop_is_printed():
    result = successful(run_python(in_scene("types.qml", """
        def fail(v):
            raise KeyError("from loop %d" % v)
        root.ping.connect(fail)
        root.timer.start()
        vela_.QTimer.single_shot(100, app.exit)
        print("exit", app.exec(), root.counter)
    """)))
    assert "Traceback" in result.stderr and "KeyError: 'from loop 42'" in result.stderr
    assert result.stdout.splitlines() in (["exit 0 1.0"], ["exit 0 1"])


# (a program, the lines it prints)
PROGRAMS = [
    pytest.param("""
        import threading, vela_, vela_test
        app = vela_.QGuiApplication()
        obj = vela_test.make_test_object()
        main = threading.get_ident()
        got = []
        obj.typed.connect(lambda s, text, p, v: got.append((s, text, threading.get_ident() == main)))
        vela_test.emit_from_thread(obj)
        vela_.QTimer.single_shot(50, app.exit)
        app.exec()
        print(got)
    """, ["[(7, 'thread', True)]"], id="signal_from_another_thread_is_delivered_on_the_objects_thread"),
    # Qt holds the only reference to the callable: disconnecting inside the call must not free it
    # before it returns.
    pytest.param("""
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
    """, ["[('once', 'a', 1000)]"], id="a_callable_that_disconnects_itself_while_it_runs"),
    pytest.param("""
        import vela_
        from support.scenes import load
        app = vela_.QGuiApplication()
        view, root = load('''
            import QtQuick 2.15
            Item {
                property int level: 0
                signal stepped(int level)
                onLevelChanged: stepped(level)
            }''')
        def step(level):
            root.level = level + 1
        root.stepped.connect(step)
        try:
            root.level = 1
        except RecursionError as e:
            print("RecursionError", root.level > 50)
        root.stepped.disconnect(step)
        root.level = -5   # the scene still works
        print(root.level)
    """, ["RecursionError True", "-5"], id="change_handler_feeding_back_raises_recursion_error"),
]


@pytest.mark.parametrize("code, lines", PROGRAMS)
def test_program_prints(code, lines):
    assert output_lines(code) == lines
