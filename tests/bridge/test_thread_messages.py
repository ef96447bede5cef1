import json

import pytest

from support.process import output_lines, report

# (what the worker does, the member the message names); ping and pinged were read on the main
# thread, root's own attributes are read by the worker.
USES = {
    "attribute read": ("root.width", "width"),
    "attribute write": ("root.width = 5", "width"),
    "method call": ("ping(1)", "ping"),
    "method read and call": ("root.ping(1)", "ping"),
    "signal emit": ("root.pinged(2)", "pinged"),
    "signal connect": ("root.pinged.connect(print)", "pinged"),
}

SCENE = """
import QtQuick 2.15
Rectangle {
    objectName: "box"
    width: 100
    signal pinged(int n)
    function ping(n) { pinged(n) }
}
"""


@pytest.fixture(scope="module")
def messages():
    """What each use of a scene object from a worker raised, and the object's width afterwards."""
    return report(output_lines(f"""
        import json, threading
        import vela
        from support.scenes import load
        app = vela.QGuiApplication([])
        view, root = load({SCENE!r})
        ping, pinged = root.ping, root.pinged
        raised = {{}}

        def work():
            for name, (code, _) in {json.dumps(USES)}.items():
                try:
                    exec(code, {{"root": root, "ping": ping, "pinged": pinged}})
                except RuntimeError as error:
                    raised[name] = str(error)

        worker = threading.Thread(target=work)
        worker.start()
        worker.join()
        print("REPORT", json.dumps({{"raised": raised, "width": root.width}}))
    """))


@pytest.mark.parametrize("use", USES)
def test_a_scene_object_used_from_a_worker_names_its_class_and_member_and_the_way_across(messages, use):
    member = USES[use][1]
    assert messages["raised"].get(use) == (
        f"QQuickRectangle.{member}: used on another thread than the object's; from a worker thread, reach the UI "
        "through QTimer.single_shot or the signals and properties of a vela.Object")


def test_a_refused_write_leaves_the_object_unchanged(messages):
    assert messages["width"] == 100
