"""Qt objects deleted while Python holds them: their wrappers and members raise, an object is deleted
once whichever side lets go first, and callbacks may delete what runs them."""
import gc
import sys
import threading

import pytest

from support.process import in_scene, output_lines
from support.scenes import load, qml_path

# (a program, the lines it prints)
PROGRAMS = [
    pytest.param("""
        import vela_
        app = vela_.QGuiApplication()
        a, b = vela_.QObject(), vela_.QObject()
        a.set_property("peer", b)
        print(a.property("peer") is b)
        del b
        print(a.property("peer"))
    """, ["True", "None"], id="object_in_a_dynamic_property_reads_none_once_deleted"),
    # destroyed(QObject*), the overload of lowest index, is delivered with the object in the middle
    # of its destruction: its wrappers have been let go of by then, and no new one is made for it.
    pytest.param("""
        import vela_
        app = vela_.QGuiApplication([])
        owned = vela_.QObject()
        got = []
        owned.destroyed.connect(lambda *args: got.append(args))
        del owned   # the wrapper goes first, then its object
        parent, child = vela_.QObject(), vela_.QObject()
        vela_.QObject.parent.fset(child, parent)
        child.destroyed.connect(lambda *args: got.append(args))
        del parent  # Qt deletes the child, whose wrapper lives on
        print(got, repr(child).split(" at ")[0])
    """, ["[(None,), (None,)] <vela_.QObject deleted"], id="destroyed_delivers_none_for_the_object_being_destroyed"),
    pytest.param(in_scene("types.qml", """
        child = root.child
        engine = view.engine()
        method = root.add
        signal = root.ping
        del view
        for use in (lambda: root.width, lambda: child.width, lambda: engine.add_import_path("x"),
                    lambda: method(1, 2), lambda: signal(1), lambda: signal.connect(print),
                    lambda: root.find_children("", True), lambda: setattr(root, "width", 3)):
            try:
                use()
            except RuntimeError as e:
                print(e)
    """), [
        "QQuickItem: the Qt object has been deleted",
        "QQuickItem: the Qt object has been deleted",
        "QQmlEngine: the Qt object has been deleted",
        "Method: the Qt object has been deleted",
        "Signal: the Qt object has been deleted",
        "Signal: the Qt object has been deleted",
        "QQuickItem: the Qt object has been deleted",
        "QQuickItem: the Qt object has been deleted",
    ], id="wrapper_of_destroyed_object_raises"),
    pytest.param(in_scene("types.qml", """
        engine = view.engine()
        item = root.child
        timer = vela_.QTimer()
        uses = {
            "view": [lambda: view.root_object(), lambda: view.source, lambda: view.size(), lambda: view.engine(),
                     lambda: view.grab_window(), lambda: setattr(view, "source", "x.qml")],
            "engine": [lambda: engine.add_import_path("x"), lambda: engine.add_image_provider("p", print)],
            "item": [lambda: item.meta_object(), lambda: item.parent, lambda: item.property("x"),
                     lambda: item.set_property("x", 1), lambda: item.find_children("", True), lambda: item.width,
                     lambda: setattr(item, "width", 1), lambda: vela_.QObject.parent.fset(item, None)],
            "timer": [lambda: timer.start(), lambda: timer.interval],
        }
        app_objects = [view, engine, item]
        view.deleteLater()
        timer.deleteLater()
        vela_.QTimer.single_shot(20, app.exit)
        app.exec()
        for name, calls in uses.items():
            for call in calls:
                try:
                    call()
                    print(name, "no error")
                except RuntimeError as e:
                    print(name, "RuntimeError")
    """), ["view RuntimeError"] * 6 + ["engine RuntimeError"] * 2 + ["item RuntimeError"] * 8
        + ["timer RuntimeError"] * 2, id="every_member_of_a_destroyed_object_raises"),
    pytest.param("""
        import gc, vela_
        app = vela_.QGuiApplication()
        parent = vela_.QObject()
        child = vela_.QObject()
        vela_.QObject.parent.fset(child, parent)
        del parent          # Qt deletes the child with its parent
        gc.collect()
        try:
            child.find_children("", True)
        except RuntimeError as e:
            print(e)
        del child           # the dead wrapper deletes nothing
        a = vela_.QObject(); b = vela_.QObject()
        vela_.QObject.parent.fset(b, a)
        del b               # Python deletes its own object, which leaves its parent
        print(len(a.find_children("", True)))
        print("done")
    """, ["QObject: the Qt object has been deleted", "0", "done"], id="parented_python_object_is_deleted_once"),
    # Rounds of objects made and deleted together: most of a round's objects take the memory of the
    # previous round's, whose wrappers are still held.
    pytest.param(in_scene("factory.qml", """
        dead = []
        for round in range(3):
            items = [root.make(i) for i in range(30)]
            assert [item.n for item in items] == list(range(30))  # each one alive, and itself
            assert not any(item is old for item in items for old in dead)
            for item in items:
                item.deleteLater()
            dead += items
            vela_.QTimer.single_shot(0, app.exit)
            app.exec()
        print("ok")
    """), ["ok"], id="address_reuse_never_returns_a_dead_wrapper"),
    # Disconnecting every Python connection leaves the one by which the wrappers learn of the
    # object's destruction: they must still learn of it, or a new object at the freed address comes
    # back as the dead wrapper.
    pytest.param(in_scene("factory.qml", """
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
            vela_.QTimer.single_shot(0, app.exit)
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
    """), [str(["QQuickItem: the Qt object has been deleted", "Signal: the Qt object has been deleted"])],
        id="objects_stay_followed_after_disconnecting_everything"),
    pytest.param("""
        import threading, vela
        app = vela.QGuiApplication([])
        class B(vela.Object):
            count = vela.Property(int, 1)
        b = B()
        errors = []
        def other():
            try:
                b.objectName = "b"  # its vela.Property members alone may be used there
            except RuntimeError as e:
                errors.append(str(e))
        t = threading.Thread(target=other); t.start(); t.join()
        print(errors)
        parent = vela.QObject()
        child = B()
        vela.QObject.parent.fset(child, parent)
        del parent   # deletes the Qt object of child too
        try:
            child.count
        except RuntimeError as e:
            print("deleted:", e)
    """, ["[\"B: used on another thread than the object's; from a worker thread, reach the UI through "
          "QTimer.single_shot or the signals and properties of a vela.Object\"]",
          "deleted: B: the Qt object has been deleted"],
        id="vela_object_used_after_deletion_and_from_another_thread"),
]


@pytest.mark.parametrize("code, lines", PROGRAMS)
def test_program_prints(code, lines):
    assert output_lines(code) == lines


SPIN = "quit = app.exit\ndef spin():\n    vela_.QTimer.single_shot(50, quit)\n    vela_.QCoreApplication.exec()\n"


@pytest.mark.parametrize("handler, expected", [
    # The last reference to the view goes in a handler of a signal emitted by a QML function.
    ("def handler(v):\n    global view, root\n    del view, root\n"
     "root.ping.connect(handler)\nroot.emitPing(1)\nspin()\nprint('alive')", "alive"),
    # The application goes in a timer callback: it is deleted once its loop has returned.
    ("def drop():\n    global app\n    del app\n    quit()\n"
     "vela_.QTimer.single_shot(50, drop)\nvela_.QGuiApplication.exec()\nprint('alive')", "alive"),
    # A handler replaces the scene whose function emitted the signal.
    (f"def handler(v):\n    view.source = {qml_path('pictures.qml')!r}\n"
     "root.ping.connect(handler)\nroot.emitPing(1)\nspin()\n"
     "print(view.root_object().live.meta_object().class_name)", "ImageItem"),
])
def test_deleting_from_inside_a_callback(handler, expected):
    assert output_lines(in_scene("types.qml", SPIN + handler)) == [expected]


def test_a_slot_that_qml_calls_replaces_the_scene_running_it(tmp_path):
    scene = tmp_path / "calls.qml"
    scene.write_text("import QtQuick 2.15\nItem { Timer { interval: 10; running: true; onTriggered: backend.reload() } }\n")
    assert output_lines(f"""
        import vela
        app = vela.QGuiApplication([])
        class Backend(vela.Object):
            @vela.Slot()
            def reload(self):
                view.source = {qml_path("pictures.qml")!r}  # the timer calling this goes with its scene
                vela.QTimer.single_shot(50, app.exit)
        backend = Backend()
        view = vela.QQuickView()
        vela.context(view.engine())["backend"] = backend
        view.source = {str(scene)!r}
        app.exec()
        print(view.root_object().live.meta_object().class_name)
    """) == ["ImageItem"]


# The tests below load their scene without the fixture, which would keep the view: its deletion is
# what they look at.

def test_repr_of_a_deleted_object_and_of_another_threads():
    view, root = load("types.qml")
    deep = root.deep
    seen = []
    thread = threading.Thread(target=lambda: seen.append(repr(deep)))
    thread.start()
    thread.join()
    assert seen == ["<vela_.QObject on another thread at 0x%x>" % id(deep)]
    del view  # deletes the scene
    assert repr(deep) == "<vela_.QObject deleted at 0x%x>" % id(deep)


def test_destroying_the_item_releases_the_painter():
    view, root = load("pictures.qml")

    def paint(p):
        pass

    before = sys.getrefcount(paint)
    root.plot.painter = paint
    assert sys.getrefcount(paint) == before + 1
    del view
    gc.collect()
    assert sys.getrefcount(paint) == before
