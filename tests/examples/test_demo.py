import os

import numpy as np

from support.process import run, successful

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "..", "examples", "demo.py")
BACKGROUND = [0x20, 0x24, 0x28]


def test_demo_renders_and_writes_a_screenshot(tmp_path):
    shot = tmp_path / "demo.png"
    result = successful(run([DEMO, "--screenshot", str(shot)], timeout=120))
    assert "screenshot written to" in result.stdout and "Traceback" not in result.stderr
    from PIL import Image
    a = np.asarray(Image.open(shot).convert("RGB")).astype(int)
    assert a.shape == (420, 680, 3)
    assert a[5, 5].tolist() == BACKGROUND and a[255, 340].tolist() == BACKGROUND and a[415, 675].tolist() == BACKGROUND

    live = a[10:250, 10:330]  # the numpy frame: three colour waves
    assert (live.std(axis=(0, 1)) > 50).all() and np.abs(live[..., 0] - live[..., 1]).mean() > 30

    plot = a[10:250, 350:670]  # the painted plot: white, a red curve across, the caption at the top left
    assert (plot == 255).all(axis=-1).mean() > 0.8
    curve = (plot[..., 0] > 150) & (plot[..., 1] < 100) & (plot[..., 2] < 100)
    assert all(curve[:, x].any() for x in range(5, 320, 30))
    caption = (plot < 80).all(axis=-1)
    assert caption[5:25, 5:120].sum() > 30 and caption.sum() == caption[5:25, 5:120].sum()

    for n in range(8):  # the thumbnails from the Python image provider, each a gradient of its own
        assert a[262 + 24, 10 + 56 * n + 24].tolist() == [(120 + 30 * n) % 256, 120, 255 - 30 * n]

    controls = a[330:380, 10:670]  # slider, button and text field are drawn
    assert (controls != BACKGROUND).any(axis=-1).mean() > 0.2
    assert (a[340:360, 273:373] > 200).all(axis=-1).mean() > 0.4  # the button (Qt 6's default style is Fusion)
    assert (a[337:351, 400:475] == 255).all(axis=-1).mean() > 0.8  # the field, by its placeholder (in each style)
