"""Shared by the examples: the root item of a scene, and running the loop, or, when VELA_EXAMPLE_MS is set
(the tests), only that long."""
import os
import sys

import vela_


def run(app):
    ms = os.environ.get("VELA_EXAMPLE_MS")
    if ms:
        vela_.QTimer.single_shot(int(ms), app.quit)
    return app.exec()


def qml_file(name):
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "qml", name)


def root_of(view: vela_.QQuickView) -> vela_.QQuickItem:
    """The root item of the view's scene; a scene that failed to load ends the program with its errors."""
    root = view.root_object()
    if root is None:
        sys.exit("\n".join(view.errors()))
    return root
