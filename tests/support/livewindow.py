"""A window that tells what it shows, for the tests of interactive use: tests/qml/live.qml, filled
with its property fill, and a Python timer that grabs it every 50 ms and reports each new colour at
its centre as "shows #rrggbb". Reports come only while Qt's events run: one that follows a write at a
prompt shows that the prompt, waiting, let the window render it."""
import vela
from support.scenes import load


def show(report=print):
    """The application, the engine, its window and the timer, which calls report with each new
    colour the window shows, as "shows #rrggbb" (a terminal's print shows it at once)."""
    app = vela.QGuiApplication([])
    engine, root = load("live.qml", engine=True)
    shown = []

    def grab():
        try:
            blue, green, red = engine.grab_window()[24, 32, :3]
        except RuntimeError:  # not exposed yet, or closed
            return
        colour = f"shows #{red:02x}{green:02x}{blue:02x}"
        if shown[-1:] != [colour]:
            shown.append(colour)
            report(colour)

    timer = vela.QTimer()
    timer.interval = 50
    timer.timeout.connect(grab)
    timer.start()
    return app, engine, root, timer


def script(report="print"):
    """The line that makes the live window in a child interpreter (app, engine, root and timer),
    handing its reports to report, the name of a callable there."""
    return f"import vela; from support.livewindow import show; app, engine, root, timer = show({report})"
