"""python3 -m vela scene.qml [--style NAME] [--import-path DIR] [--screenshot out.png]

Shows a QML file with the vela types available. A scene that fails to load makes the runner print
its load errors and exit with status 1.
"""
import argparse
import os
import sys

import vela_


def save_png(path, bgra):
    from PIL import Image

    Image.fromarray(bgra[..., [2, 1, 0, 3]].copy(), "RGBA").save(path)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m vela", description="Show a QML file.")
    parser.add_argument("qml", help="the QML file to show")
    parser.add_argument("--style", help="the Qt Quick Controls 2 style")
    parser.add_argument("--import-path", action="append", default=[], help="a folder of QML modules")
    parser.add_argument("--screenshot", help="render for a moment, write a PNG and exit")
    args = parser.parse_args(argv)

    if args.style:
        vela_.QQuickStyle.set_style(args.style)
    app = vela_.QGuiApplication([sys.argv[0]])
    view = vela_.QQuickView()
    for path in args.import_path:
        view.engine().add_import_path(os.path.abspath(path))
    view.source = os.path.abspath(args.qml) if "://" not in args.qml else args.qml
    errors = view.errors()
    if errors or view.root_object() is None:
        for error in errors:
            print(error, file=sys.stderr)
        print("vela: %s failed to load" % args.qml, file=sys.stderr)
        return 1
    view.show()
    if args.screenshot:
        def shoot():
            save_png(args.screenshot, view.grab_window())
            print("screenshot written to", args.screenshot)
            app.quit()
        vela_.QTimer.single_shot(500, shoot)
    return app.exec()


if __name__ == "__main__":
    sys.exit(main())
