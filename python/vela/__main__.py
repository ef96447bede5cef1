"""python3 -m vela scene.qml [--style NAME] [--import-path DIR] [--screenshot out.png] [--watch]
python3 -m vela --qmltypes MODULE OUTDIR

Shows a QML file with the vela types available: an Item root in a view, a Window or
ApplicationWindow root as the window it is. A scene that fails to load makes the runner print its
load errors and exit with status 1. With --watch, saving a QML file under the scene's folder or an
import path shows the new scene in the same window. With --qmltypes, imports the Python module
MODULE (a dotted name or a .py file) and writes the QML modules it registered into OUTDIR, for QML
tools.
"""
import argparse
import os
import sys

import vela
import vela_

# What a view says of a root that is a window rather than an item.
WINDOW_ROOT = "QQuickView: invalid root object."


def save_png(path, bgra):
    from PIL import Image

    Image.fromarray(bgra[..., [2, 1, 0, 3]].copy(), "RGBA").save(path)


# Grabs a window's content into a PNG file, through QML's own item grabbing.
GRABBER = """import QtQuick 2.15
QtObject {
    property bool saved: false
    // The topmost item holds everything the window shows, an ApplicationWindow's header included.
    function grab(item, path) {
        while (item.parent)
            item = item.parent
        item.grabToImage(function(result) { saved = result.saveToFile(path) })
    }
}
"""


def show_window(app, source, import_paths, args):
    """Shows a scene whose root is a window, made by an application engine."""
    engine = vela.Engine()
    for path in import_paths:
        engine.add_import_path(path)
    try:
        window = engine.load(source)
    except vela.QmlError as error:
        for line in error.errors:
            print(line, file=sys.stderr)
        print("vela: %s failed to load" % args.qml, file=sys.stderr)
        return 1
    window.visible = True
    if args.watch:
        engine.watch()
    if args.screenshot:
        import tempfile

        with tempfile.NamedTemporaryFile("w", suffix=".qml", delete=False) as helper:
            helper.write(GRABBER)
        grabber = engine.load(helper.name)
        os.unlink(helper.name)

        failed = []

        def shoot():
            grabber.grab(window.contentItem, os.path.abspath(args.screenshot))

        def finish(tries=100):
            if grabber.saved:
                print("screenshot written to", args.screenshot)
                app.quit()
            elif tries:
                vela_.QTimer.single_shot(50, lambda: finish(tries - 1))
            else:
                print("vela: the window could not be grabbed", file=sys.stderr)
                failed.append(True)
                app.quit()

        vela_.QTimer.single_shot(500, shoot)
        vela_.QTimer.single_shot(550, finish)
        return app.exec() or (1 if failed else 0)
    return app.exec()


def write_qmltypes(module, outdir):
    """Imports the module, then writes the QML modules its import registered."""
    import importlib
    import runpy

    from . import _qmltypes

    # The module's own imports are found beside it, as when it runs as a program.
    if module.endswith(".py"):
        sys.path.insert(0, os.path.dirname(os.path.abspath(module)))
        runpy.run_path(module)
    else:
        sys.path.insert(0, os.getcwd())
        importlib.import_module(module)
    folders = _qmltypes.write(outdir)
    if not folders:
        print("vela: importing %s registered no QML types" % module, file=sys.stderr)
        return 1
    for folder in folders:
        print("wrote", folder)
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m vela",
                                     description="Show a QML file, or describe the QML types a Python module registers.")
    parser.add_argument("--version", action="version", version="vela on Qt " + vela.qt_version)
    parser.add_argument("qml", nargs="?", help="the QML file to show")
    parser.add_argument("--style", help="the Qt Quick Controls 2 style")
    parser.add_argument("--import-path", action="append", default=[], help="a folder of QML modules")
    parser.add_argument("--screenshot", help="render for a moment, write a PNG and exit")
    parser.add_argument("--watch", action="store_true",
                        help="show the scene again whenever a QML file under its folder or an import path is saved")
    parser.add_argument("--qmltypes", nargs=2, metavar=("MODULE", "OUTDIR"),
                        help="import the Python module MODULE (a dotted name or a .py file) and write the QML "
                             "modules it registers into OUTDIR: a qmldir and a .qmltypes file each, for qmllint, "
                             "qmlls and Qt Creator")
    args = parser.parse_args(argv)
    if args.qmltypes:
        return write_qmltypes(*args.qmltypes)
    if args.qml is None:
        parser.error("give the QML file to show, or --qmltypes MODULE OUTDIR")

    if args.style:
        vela_.QQuickStyle.set_style(args.style)
    app = vela_.QGuiApplication([sys.argv[0]])
    import_paths = [os.path.abspath(path) for path in args.import_path]
    source = os.path.abspath(args.qml) if "://" not in args.qml else args.qml
    view = vela_.QQuickView()
    for path in import_paths:
        view.engine().add_import_path(path)
    view.source = source
    errors = view.errors()
    if view.root_object() is None and any(error.endswith(WINDOW_ROOT) for error in errors):
        return show_window(app, source, import_paths, args)
    if errors or view.root_object() is None:
        for error in errors:
            print(error, file=sys.stderr)
        print("vela: %s failed to load" % args.qml, file=sys.stderr)
        return 1
    view.show()
    if args.watch:
        vela.watch(view)
    if args.screenshot:
        def shoot():
            save_png(args.screenshot, view.grab_window())
            print("screenshot written to", args.screenshot)
            app.quit()
        vela_.QTimer.single_shot(500, shoot)
    return app.exec()


if __name__ == "__main__":
    sys.exit(main())
