"""Reload on save: a program shows a scene through a view (vela.watch) or an application engine
(Engine.watch), saves QML files, and grabs what the window shows after each save."""
import json

import pytest

from support.colours import BLUE, GREEN, RED, WHITE
from support.process import output_lines, report, run_python, successful
from support.scenes import RENDER_LOOPS

# Shows config["scene"], saves the files of each step and records what the window shows once the
# reloader has answered (reloaded or failed), or after 5 s without an answer.
CHILD = """
    import json, os, sys, traceback, vela
    from support.process import REPORT
    config = json.loads({config!r})
    # An error in a callable the loop runs ends the program rather than waiting for the timeout.
    sys.excepthook = lambda *error: (traceback.print_exception(*error), os._exit(1))
    app = vela.QGuiApplication([])

    class Backend(vela.Object):
        colour = vela.Property(str, "black")

    backend = Backend()
    backend.colour = "#0000ff"
    if config["host"] == "view":
        view = vela.QQuickView()
        engine = view.engine()
    else:
        engine = vela.Engine()
    for folder in config["imports"]:
        engine.add_import_path(folder)
    vela.context(engine).update(side=30, backend=backend)
    if config["host"] == "view":
        view.source = config["scene"]
        view.show()
        reloader = vela.watch(view)
        root, window, grab = view.root_object, (lambda: view), view.grab_window
    else:
        engine.load(config["scene"])
        reloader = engine.watch()
        root = window = lambda: engine.root_objects()[0]
        grab = engine.grab_window
    window().x, window().y, window().width, window().height = 30, 40, 120, 110

    records, answers = [], []
    reloader.reloaded.connect(lambda: answers.append("reloaded"))
    reloader.failed.connect(lambda errors: answers.append(errors))

    def record(previous):
        try:
            previous.objectName
            gone = False
        except RuntimeError:
            gone = True
        shown = window()
        records.append({{"answers": answers[:], "gone": gone, "pixels": [grab()[y, x].tolist() for x, y in config["probes"]],
                        "geometry": [shown.x, shown.y, shown.width, shown.height]}})
        answers.clear()
        step(len(records) - 1)

    def save(path, text, way):
        if way == "renamed":
            with open(path + ".tmp", "w") as file:
                file.write(text)
            os.replace(path + ".tmp", path)
        else:
            with open(path, "w") as file:
                file.write(text)

    def step(index):
        if index == len(config["steps"]):
            print(REPORT + json.dumps(records))
            app.quit()
            return
        previous = root()
        for saved in config["steps"][index]:
            save(*saved)
        def answered(waited=0):
            if answers or waited >= 5000:
                vela.QTimer.single_shot(100, lambda: record(previous))
            else:
                vela.QTimer.single_shot(20, lambda: answered(waited + 20))
        answered()

    vela.QTimer.single_shot(300, lambda: record(root()))
    app.exec()
"""


def scene(host, body, imports=""):
    """A scene of body, its first line the file's fourth (after imports): an Item for a view, a Window
    for an engine."""
    top = "Window { visible: true; width: 100; height: 100" if host == "engine" else "Item { width: 100; height: 100"
    return "import QtQuick 2.15\nimport QtQuick.Window 2.15\n%s%s\n%s\n}\n" % (imports, top, body)


def rectangle(colour):
    return 'Rectangle { anchors.fill: parent; color: "%s" }' % colour


def reload_records(tmp_path, host, loop, first, steps, probes=((50, 50),), imports=()):
    """The records of a child that shows the scene text first and saves steps, each a list of (path,
    text, "in place" or "renamed"), and what it printed to stderr."""
    path = tmp_path / "scene.qml"
    path.write_text(first)
    config = {"host": host, "scene": str(path), "steps": steps, "probes": probes, "imports": [str(p) for p in imports]}
    result = successful(run_python(CHILD.format(config=json.dumps(config)), env={"QSG_RENDER_LOOP": loop}, timeout=120))
    return report(result.stdout.splitlines()), result.stderr


HOSTS = pytest.mark.parametrize("host, loop", [(host, loop) for host in ("view", "engine")
                                               for loop in RENDER_LOOPS])


@HOSTS
def test_saves_show_the_new_scene_in_the_same_window(tmp_path, host, loop):
    modules = tmp_path / "modules"
    (modules / "Swatch").mkdir(parents=True)
    (modules / "Swatch" / "qmldir").write_text("module Swatch\nSwatch 1.0 Swatch.qml\n")
    swatch = modules / "Swatch" / "Swatch.qml"
    swatch.write_text("import QtQuick 2.15\n" + rectangle("red") + "\n")
    (tmp_path / "parts").mkdir()
    path = str(tmp_path / "scene.qml")
    steps = [
        [(str(swatch), "import QtQuick 2.15\n" + rectangle("blue") + "\n", "in place")],  # a module on an import path
        [(path, scene(host, rectangle("#00ff00")), "renamed")],  # written anew and renamed over, as vim does
        # a burst of saves: a new file in a subfolder, and the scene that uses it
        [(str(tmp_path / "parts" / "Part.qml"), "import QtQuick 2.15\n" + rectangle("white") + "\n", "in place"),
         (path, scene(host, "Part { anchors.fill: parent }", 'import "parts"\n'), "renamed")],
    ]
    first = scene(host, "Swatch { anchors.fill: parent }", "import Swatch 1.0\n")
    records, _ = reload_records(tmp_path, host, loop, first, steps, imports=[modules])
    assert [r["pixels"] for r in records] == [[RED], [BLUE], [GREEN], [WHITE]]
    assert [r["answers"] for r in records[1:]] == [["reloaded"]] * 3
    assert all(r["gone"] for r in records[1:])  # the previous root is deleted by the time the new one shows
    assert [r["geometry"] for r in records] == [[30, 40, 120, 110]] * 4


@HOSTS
def test_a_save_with_errors_keeps_the_previous_scene(tmp_path, host, loop):
    path = str(tmp_path / "scene.qml")
    steps = [[(path, scene(host, rectangle("red") + "\nNope {}"), "in place")],
             [(path, scene(host, rectangle("blue")), "in place")]]
    records, printed = reload_records(tmp_path, host, loop, scene(host, rectangle("red")), steps)
    broken, fixed = records[1:]
    error = path + ":5:1: Nope is not a type"
    assert broken["pixels"] == [RED] and not broken["gone"]
    assert broken["answers"] == [[error]]
    assert error + "\nvela: the scene did not reload; the previous one stays\n" in printed
    assert fixed["pixels"] == [BLUE] and fixed["answers"] == ["reloaded"]


@HOSTS
def test_python_state_shows_in_the_new_scene(tmp_path, host, loop):
    # a context property sizes the white strip, a vela.Object Python set colours the rest
    body = 'Rectangle { anchors.fill: parent; color: backend.colour\n Rectangle { width: side; height: 100 } }'
    steps = [[(str(tmp_path / "scene.qml"), scene(host, body), "renamed")]]
    records, _ = reload_records(tmp_path, host, loop, scene(host, rectangle("red")), steps, probes=[(10, 50), (70, 50)])
    assert [r["pixels"] for r in records] == [[RED, RED], [WHITE, BLUE]]


MISUSE = """
    import os, tempfile, vela
    app = vela.QGuiApplication([])
    folder = tempfile.mkdtemp()
    scene = os.path.join(folder, "scene.qml")
    with open(scene, "w") as file:
        file.write("import QtQuick 2.15\\nItem {}\\n")
    view = vela.QQuickView()
    engine = vela.Engine()
    for attempt in (lambda: vela.watch(view), lambda: engine.watch(),
                    lambda: vela.watch(vela.QQuickView(scene), [os.path.join(folder, "missing")])):
        try:
            attempt()
        except ValueError as error:
            print(str(error).replace(folder, "FOLDER"))
    view.source = scene
    first = vela.watch(view)
    print(first is vela.watch(view, [folder]), first.folders == [folder])
"""


def test_watching_what_has_no_files_raises_value_error():
    assert output_lines(MISUSE) == [
        "vela.watch: the view shows no QML file (its source is '')",
        "Engine.watch: the engine has no scene loaded from a file; load one first",
        "vela.watch: FOLDER/missing is not a folder",
        "True True",
    ]
