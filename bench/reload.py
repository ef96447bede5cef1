"""Reload on save: how long from saving a 1,000-line scene to the new scene on screen, and how much
resident memory 100 reloads add.

python3 bench/reload.py [--host view|engine] [--saves N] [--reloads N] (with build/ and python/ on
PYTHONPATH; QSG_RENDER_LOOP chooses the render loop). A save writes the scene anew and renames it
over the old one; the time runs from the save to the first frame the window swaps after the
reloader announced the new scene, the 50 ms quiet period the watch waits for included.
"""
import argparse
import os
import statistics
import sys
import tempfile
import time
import traceback

import vela

ROW = """    Rectangle {{
        id: row{i}
        width: parent.width; height: 12
        color: index % 2 ? "#eeeeee" : "#dddddd"
        property int index: {i}
        property real share: index / 200
        Text {{ x: 4; text: "row " + row{i}.index + " " + row{i}.share.toFixed(2); font.pixelSize: 9 }}
        MouseArea {{ anchors.fill: parent; onClicked: row{i}.share = 1 - row{i}.share }}
    }}
"""


def scene(version, host):
    """A scene of about 1,000 lines: 120 rows of a few items with bindings, a marker coloured by the
    version's parity."""
    top = "Window { visible: true" if host == "engine" else "Item {"
    rows = "".join(ROW.format(i=i) for i in range(120))
    return ("import QtQuick 2.15\nimport QtQuick.Window 2.15\n// version %d\n%s\n    width: 400; height: 600\n"
            "    Rectangle { objectName: \"marker\"; width: 20; height: 20; z: 1; color: \"%s\" }\n"
            "    Flickable { anchors.fill: parent; contentHeight: rows.height\n"
            "    Column { id: rows; width: parent.width\n%s    }\n    }\n}\n"
            % (version, top, "#ff0000" if version % 2 else "#0000ff", rows))


def rss_mib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", choices=["view", "engine"], default="view")
    parser.add_argument("--saves", type=int, default=30, help="timed saves")
    parser.add_argument("--reloads", type=int, default=100, help="reloads whose memory is measured")
    args = parser.parse_args()

    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "scene.qml")
    with open(path, "w") as file:
        file.write(scene(0, args.host))
    print("scene: %d lines" % scene(0, args.host).count("\n"))

    # An error in a callable the loop runs ends the run, which would otherwise wait for ever.
    sys.excepthook = lambda *error: (traceback.print_exception(*error), os._exit(1))
    app = vela.QGuiApplication([sys.argv[0]])
    if args.host == "view":
        view = vela.QQuickView(path)
        view.show()
        reloader = vela.watch(view)
        window = lambda: view  # noqa: E731
    else:
        engine = vela.Engine()
        engine.load(path)
        reloader = engine.watch()
        window = lambda: engine.root_objects()[0]  # noqa: E731

    state = {"version": 0, "saved": 0.0, "announced": None, "swapped": False}
    latencies, work, memory = [], [], {}

    def save():
        state["version"] += 1
        with open(path + ".tmp", "w") as file:
            file.write(scene(state["version"], args.host))
        state["announced"] = None
        state["saved"] = time.perf_counter()
        os.replace(path + ".tmp", path)

    def announced():
        state["announced"] = time.perf_counter()
        shown = window()
        if state["version"] <= args.saves:
            state["swapped"] = False
            shown.frameSwapped.connect(lambda: swapped(shown))
        else:
            next_reload()

    def swapped(shown):
        if state["swapped"]:
            return
        state["swapped"] = True
        latencies.append((time.perf_counter() - state["saved"]) * 1000)
        work.append((state["announced"] - state["saved"]) * 1000)
        vela.QTimer.single_shot(50, next_reload)

    def finish():
        memory["marker"] = (view.grab_window() if args.host == "view" else engine.grab_window())[10, 10].tolist()
        app.quit()

    def next_reload():
        if state["version"] == args.saves:
            memory["before"] = rss_mib()
        if state["version"] == args.saves + args.reloads:
            memory["after"] = rss_mib()
            vela.QTimer.single_shot(300, finish)
            return
        vela.QTimer.single_shot(20, save)

    reloader.reloaded.connect(announced)
    reloader.failed.connect(lambda errors: (print("\n".join(errors)), app.exit(1)))
    vela.QTimer.single_shot(500, save)
    if app.exec():
        return 1
    # the last version shows: red (blue, green, red, alpha bytes) for an odd one, else blue
    assert memory["marker"] == ([0, 0, 255, 255] if state["version"] % 2 else [255, 0, 0, 255]), memory["marker"]

    print("render loop: %s, host: %s" % (os.environ.get("QSG_RENDER_LOOP", "default"), args.host))
    print("save -> new scene on screen: median %.0f ms, max %.0f ms over %d saves"
          % (statistics.median(latencies), max(latencies), len(latencies)))
    print("  of which save -> reloaded (quiet period, compile, create, swap): median %.0f ms" % statistics.median(work))
    print("resident memory: %.1f MiB before %d reloads, %.1f MiB after: %+.1f MiB"
          % (memory["before"], args.reloads, memory["after"], memory["after"] - memory["before"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
