import os

import pytest

from support.process import output_lines, report, run, successful
from support.scenes import RENDER_LOOPS

HERE = os.path.dirname(os.path.abspath(__file__))


@pytest.mark.parametrize("cases", ["plot_cases.py", "gesture_cases.py"])
@pytest.mark.parametrize("loop", RENDER_LOOPS)
def test_rendering_under_each_render_loop(loop, cases):
    successful(run(["-m", "pytest", "-q", "-p", "no:cacheprovider", os.path.join(HERE, cases)],
                   env={"QSG_RENDER_LOOP": loop}, timeout=600))


WORKER = """
import threading
import numpy as np
import vela
import vela.plot
from support.process import REPORT
from support.scenes import load
from support.plots import RED, SCENE, inked, spin

app = vela.QGuiApplication([])
view, root = load(SCENE, show=True)
plot = root.plot
series = vela.plot.line(plot, np.zeros(1000), color=RED, width=1)
plot.xMin, plot.xMax, plot.yMin, plot.yMax = 0, 999, 0, 1000

def work():
    for i in range(1000):
        series.set_data(np.full(1000, float(i)) if i % 2 else np.linspace(0.0, i, 1000, dtype=np.float32))
        if i % 3 == 0:
            series.append(np.full(10, float(i)))
    series.set_data(np.full(1000, 250.0))

worker = threading.Thread(target=work)
worker.start()
while worker.is_alive():
    spin(app, 20)
worker.join()
spin(app)
rows = sorted(set(np.nonzero(inked(view, plot))[0].tolist()))
print(REPORT + repr(rows).replace("'", '"'))
"""


@pytest.mark.parametrize("loop", RENDER_LOOPS)
def test_a_worker_thread_replaces_the_data_while_frames_render(loop):
    rows = report(output_lines(WORKER, env={"QSG_RENDER_LOOP": loop}, timeout=300))
    # 250 of 0…1000 over 300 rows: the row 225 from the top, and nothing else.
    assert rows and all(224 <= row <= 226 for row in rows)
