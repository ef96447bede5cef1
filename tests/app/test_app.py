import json
import sys

import pytest

import vela_
from conftest import qml_path, run_python


ARGUMENT_CASES = [
    (None, ["vela"]),
    ([], ["vela"]),
    (["prog", "--opt", "é", "two words", ""], ["prog", "--opt", "é", "two words", ""]),
]


@pytest.mark.parametrize("application", ["QGuiApplication", "QApplication"])
@pytest.mark.parametrize("args, expected", ARGUMENT_CASES)
def test_gui_applications_keep_the_whole_argument_vector_and_show_scenes(application, args, expected):
    call = "vela_.%s()" % application if args is None else "vela_.%s(%r)" % (application, args)
    result = run_python("""
        import json, vela_
        app = %s
        view = vela_.QQuickView(%r)
        root = view.root_object()
        view.show()
        vela_.QTimer.single_shot(300, app.quit)
        code = app.exec()
        print(json.dumps([type(app).__name__, app.meta_object().class_name, json.loads(root.arguments), root.name,
                          app.property("applicationName"), code, view.grab_window()[25, 50].tolist()]))
    """ % (call, qml_path("arguments.qml")))
    assert result.returncode == 0, result.stderr
    assert json.loads(result.stdout) == [application, application, expected, expected[0], expected[0], 0,
                                         [255, 128, 0, 255]]


@pytest.mark.parametrize("args, expected", ARGUMENT_CASES)
def test_core_application_is_named_by_its_first_argument(args, expected):
    call = "vela_.QCoreApplication()" if args is None else "vela_.QCoreApplication(%r)" % (args,)
    result = run_python("""
        import vela_
        app = %s
        engine = vela_.QQmlEngine()
        print(type(app).__name__, app.meta_object().class_name)
        vela_.QTimer.single_shot(0, lambda: app.quit())
        vela_.QTimer.single_shot(0, lambda: print(repr(app.property("applicationName"))))
        print(app.exec())
    """ % call)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["QCoreApplication QCoreApplication", repr(expected[0]), "0"]


def test_application_argument_errors():
    result = run_python("""
        import vela_
        for bad in (("a",), ["a", 1]):
            try:
                vela_.QCoreApplication(bad)
            except TypeError as e:
                print("TypeError")
        app = vela_.QCoreApplication(["ok"])
        print(app.property("applicationName"))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["TypeError", "TypeError", "ok"]


def test_signatures():
    assert vela_.QGuiApplication.__init__.__doc__.startswith("__init__(self: vela_.QGuiApplication, args: list = [])")
    assert vela_.QTimer.single_shot.__doc__.startswith("single_shot(arg0: int, arg1: object) -> None")
    assert vela_.QCoreApplication.add_library_path.__doc__.startswith("add_library_path(arg0: QString) -> None")
    assert vela_.QApplication.exec is not vela_.QCoreApplication.exec
    assert vela_.QGuiApplication.add_library_path is vela_.QCoreApplication.add_library_path


def test_single_shot_keeps_the_callable_until_it_ran():
    result = run_python("""
        import sys, vela_
        app = vela_.QCoreApplication()
        calls = []
        class Once:
            def __call__(self):
                calls.append(1)
        f = Once()
        before = sys.getrefcount(f)
        vela_.QTimer.single_shot(0, f)
        print(sys.getrefcount(f) - before)
        vela_.QTimer.single_shot(20, app.quit)
        app.exec()
        print(len(calls), sys.getrefcount(f) - before)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["1", "1", "0"]


def test_single_shot_not_callable():
    with pytest.raises(ValueError, match="^Object not callable$"):
        vela_.QTimer.single_shot(10, 42)


def test_exception_in_single_shot_is_printed_and_the_loop_goes_on():
    result = run_python("""
        import vela_
        app = vela_.QCoreApplication()
        def fail():
            raise KeyError("boom")
        vela_.QTimer.single_shot(0, fail)
        vela_.QTimer.single_shot(10, lambda: print("still running"))
        vela_.QTimer.single_shot(20, app.quit)
        print("exit", app.exec())
    """)
    assert result.returncode == 0, result.stderr
    assert "Traceback" in result.stderr and "KeyError: 'boom'" in result.stderr
    assert result.stdout.split() == ["still", "running", "exit", "0"]


def test_threads_run_during_exec_and_single_shot_from_a_worker():
    result = run_python("""
        import threading, time, vela_
        app = vela_.QCoreApplication()
        main = threading.get_ident()
        seen = []
        def worker():
            for i in range(5):
                time.sleep(0.01)
                seen.append(i)
            vela_.QTimer.single_shot(10, lambda: (print("on main", threading.get_ident() == main), app.quit()))
        threading.Thread(target=worker).start()
        app.exec()
        print("worker steps", len(seen))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["on", "main", "True", "worker", "steps", "5"]


def test_dropping_the_application_deletes_it():
    result = run_python("""
        import gc, vela_
        app = vela_.QGuiApplication(["x"])
        del app
        gc.collect()
        app = vela_.QGuiApplication(["y"])
        print(app.property("applicationName"))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "y"


@pytest.mark.parametrize("order", ["app, view, item", "view, app, item", "item, view, app"])
def test_any_release_order_shuts_down_cleanly(order):
    result = run_python("""
        import gc, vela_
        app = vela_.QGuiApplication()
        view = vela_.QQuickView()
        item = vela_.QQuickItem()
        view.show()
        vela_.QTimer.single_shot(50, app.quit)
        app.exec()
        del %s
        gc.collect()
        print("done")
    """ % order)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "done"


def test_objects_outliving_the_application_are_dead():
    result = run_python("""
        import vela_
        app = vela_.QGuiApplication()
        view = vela_.QQuickView()
        del app
        try:
            view.root_object()
        except RuntimeError as e:
            print(e)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "QQuickView: the Qt object has been deleted"
