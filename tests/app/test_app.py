import json

import pytest

import vela_
from support.process import output_lines, run_python, successful
from support.scenes import qml_path

ARGUMENT_CASES = [
    (None, ["vela"]),
    ([], ["vela"]),
    (["prog", "--opt", "é", "two words", ""], ["prog", "--opt", "é", "two words", ""]),
]


@pytest.mark.parametrize("application", ["QGuiApplication", "QApplication"])
@pytest.mark.parametrize("args, expected", ARGUMENT_CASES)
def test_gui_applications_keep_the_whole_argument_vector_and_show_scenes(application, args, expected):
    call = "vela_.%s()" % application if args is None else "vela_.%s(%r)" % (application, args)
    [line] = output_lines("""
        import json, vela_
        app = %s
        view = vela_.QQuickView(%r)
        root = view.root_object()
        view.show()
        vela_.QTimer.single_shot(300, app.exit)
        code = app.exec()
        print(json.dumps([type(app).__name__, app.meta_object().class_name, json.loads(root.arguments), root.name,
                          app.property("applicationName"), code, view.grab_window()[25, 50].tolist()]))
    """ % (call, qml_path("arguments.qml")))
    assert json.loads(line) == [application, application, expected, expected[0], expected[0], 0, [255, 128, 0, 255]]


@pytest.mark.parametrize("args, expected", ARGUMENT_CASES)
def test_core_application_is_named_by_its_first_argument(args, expected):
    call = "vela_.QCoreApplication()" if args is None else "vela_.QCoreApplication(%r)" % (args,)
    assert output_lines("""
        import vela_
        app = %s
        engine = vela_.QQmlEngine()
        print(type(app).__name__, app.meta_object().class_name)
        vela_.QTimer.single_shot(0, lambda: app.exit())
        vela_.QTimer.single_shot(0, lambda: print(repr(app.property("applicationName"))))
        print(app.exec())
    """ % call) == ["QCoreApplication QCoreApplication", repr(expected[0]), "0"]


# (a program, the lines it prints)
PROGRAMS = [
    pytest.param("""
        import vela_
        for bad in (("a",), ["a", 1]):
            try:
                vela_.QCoreApplication(bad)
            except TypeError as e:
                print("TypeError")
        app = vela_.QCoreApplication(["ok"])
        print(app.property("applicationName"))
    """, ["TypeError", "TypeError", "ok"], id="application_argument_errors"),
    pytest.param("""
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
        vela_.QTimer.single_shot(20, app.exit)
        app.exec()
        print(len(calls), sys.getrefcount(f) - before)
    """, ["1", "1 0"], id="single_shot_keeps_the_callable_until_it_ran"),
    pytest.param("""
        import threading, time, vela_
        app = vela_.QCoreApplication()
        main = threading.get_ident()
        seen = []
        def worker():
            for i in range(5):
                time.sleep(0.01)
                seen.append(i)
            vela_.QTimer.single_shot(10, lambda: (print("on main", threading.get_ident() == main), app.exit()))
        threading.Thread(target=worker).start()
        app.exec()
        print("worker steps", len(seen))
    """, ["on main True", "worker steps 5"], id="threads_run_during_exec_and_single_shot_from_a_worker"),
    pytest.param("""
        import threading, vela_
        app = vela_.QCoreApplication()
        def refused(run):
            try:
                run()
            except RuntimeError as e:
                print(e)
        def inside():
            refused(app.exec)
            thread = threading.Thread(target=refused, args=(app.exec,))
            thread.start()
            thread.join()
            app.exit(3)
        vela_.QTimer.single_shot(0, inside)
        print("exit", app.exec())
        vela_.QTimer.single_shot(0, app.exit)
        print("exit", app.exec())
    """, ["QCoreApplication.exec: the event loop is already running",
          "QCoreApplication.exec: call it on the application's thread", "exit 3", "exit 0"],
        id="exit_ends_exec_with_its_code_and_exec_runs_one_loop"),
]


@pytest.mark.parametrize("code, lines", PROGRAMS)
def test_program_prints(code, lines):
    assert output_lines(code) == lines


@pytest.mark.parametrize("code, message", [
    ("app = vela_.QGuiApplication()\nvela_.QGuiApplication()",
     "QGuiApplication: an application already exists; Qt allows one per process"),
    ("vela_.QQuickView()", "QQuickView: create the QGuiApplication first"),
    ("app = vela_.QCoreApplication()\nvela_.QQuickView()", "QQuickView: create the QGuiApplication first"),
    ("vela_.QQmlEngine()", "QQmlEngine: create the application first"),
    ("vela_.QQuickItem()", "QQuickItem: create the application first"),
    ("vela_.QTimer.single_shot(0, print)", "QTimer.single_shot: create the application first"),
    ("vela_.QGuiApplication.exec()", "QGuiApplication.exec: create the application first"),
])
def test_objects_that_need_one_application(code, message):
    *setup, last = code.split("\n")
    assert output_lines("\n".join(["import vela_", *setup, f"try:\n    {last}\nexcept RuntimeError as e:\n    print(e)"])) \
        == [message]


def test_signatures():
    assert vela_.QGuiApplication.__init__.__doc__.startswith("__init__(self: vela_.QGuiApplication, args: list = [])")
    assert vela_.QTimer.single_shot.__doc__.startswith("single_shot(arg0: int, arg1: object) -> None")
    assert vela_.QCoreApplication.add_library_path.__doc__.startswith("add_library_path(arg0: QString) -> None")
    assert vela_.QApplication.exec is not vela_.QCoreApplication.exec
    assert vela_.QGuiApplication.add_library_path is vela_.QCoreApplication.add_library_path


def test_single_shot_not_callable():
    with pytest.raises(ValueError, match="^Object not callable$"):
        vela_.QTimer.single_shot(10, 42)


@pytest.mark.parametrize("thread", ["main", "worker"])
def test_a_negative_delay_runs_the_shot_at_once_in_order(thread):
    result = successful(run_python("""
        import threading, vela_
        app = vela_.QCoreApplication()
        def post():
            vela_.QTimer.single_shot(-5, lambda: print(-5))
            vela_.QTimer.single_shot(0, lambda: print(0))
            vela_.QTimer.single_shot(-1, lambda: print(-1))
        if %r == "worker":
            worker = threading.Thread(target=post)
            worker.start()
            worker.join()
        else:
            post()
        vela_.QTimer.single_shot(50, app.exit)
        app.exec()
    """ % thread))
    assert result.stdout.splitlines() == ["-5", "0", "-1"]
    assert "QTimer" not in result.stderr, result.stderr


def test_exception_in_single_shot_is_printed_and_the_loop_goes_on():
    result = successful(run_python("""
        import vela_
        app = vela_.QCoreApplication()
        def fail():
            raise KeyError("boom")
        vela_.QTimer.single_shot(0, fail)
        vela_.QTimer.single_shot(10, lambda: print("still running"))
        vela_.QTimer.single_shot(20, app.exit)
        print("exit", app.exec())
    """))
    assert "Traceback" in result.stderr and "KeyError: 'boom'" in result.stderr
    assert result.stdout.splitlines() == ["still running", "exit 0"]
