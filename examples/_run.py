"""Shared by the examples: run the loop, or, when VELA_EXAMPLE_MS is set (the tests), only that long."""
import os

import vela_


def run(app):
    ms = os.environ.get("VELA_EXAMPLE_MS")
    if ms:
        vela_.QTimer.single_shot(int(ms), app.quit)
    return app.exec()


def qml_file(name):
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "qml", name)
