"""What a frame costs follows the window, not the item's size or the data's order: each case once
ran out of memory or aborted in the render thread."""
import pytest

from support.process import output_lines, report, with_address_space_limit

FLICKABLE = '''
import QtQuick 2.15
import vela.plot 1.0
Rectangle {
    width: 480; height: 334; color: "white"
    Flickable {
        anchors.fill: parent; contentWidth: plot.width; contentHeight: plot.height
        contentX: (plot.width - width) / 2; contentY: (plot.height - height) / 2
        PlotView { id: plot; objectName: "plot"; width: %s; height: %s }
    }
}
'''

CASES = {
    # One bit per pixel of the item, every frame, was 5 GB.
    "a scatter in an item of 200000 × 200000 pixels": ("200000", "200000", """
        rng = np.random.default_rng(0)
        # Around the middle, which the window shows, and two far corners.
        y, x = rng.normal(0.5, 1e-3, 1_000_000), rng.normal(0.5, 1e-3, 1_000_000)
        vela.plot.scatter(plot, np.append(y, [0, 1]), np.append(x, [0, 1]), color=RED, width=2)
    """),
    # 1.6 million ticks and labels a frame.
    "a line in an item 1e8 pixels wide": ("1e8", "334", """
        vela.plot.line(plot, np.linspace(0, 1, 1_000_000), np.linspace(0, 1, 1_000_000), color=RED, width=2)
    """),
    # 0.55 GiB a million samples, a frame, where no two neighbours fall in one pixel.
    "a line of 3M samples whose x is not sorted": ("480", "334", """
        rng = np.random.default_rng(0)
        vela.plot.line(plot, rng.standard_normal(3_000_000), rng.standard_normal(3_000_000), color=RED)
    """),
}


@pytest.mark.parametrize("case", CASES)
def test_a_frame_fits_in_memory_and_shows_the_data(case):
    width, height, add = CASES[case]
    code = with_address_space_limit(f"""
        import numpy as np
        import vela, vela.plot
        from support.process import REPORT
        from support.plots import RED, INK, spin
        from support.scenes import load
        app = vela.QGuiApplication([])
        view, root = load({FLICKABLE % (width, height)!r}, show=True)
        plot = root.plot
        {add.strip()}
        spin(app, 500)
        for _ in range(3):
            plot.pan(5, 3)
            spin(app, 100)
        print(REPORT + repr(float((view.grab_window() == INK).all(axis=2).mean())))
    """)
    assert report(output_lines(code, timeout=180)) > 0.002
