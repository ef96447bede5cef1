import os

import pytest

from support.process import run, successful
from support.scenes import RENDER_LOOPS

HERE = os.path.dirname(os.path.abspath(__file__))


@pytest.mark.parametrize("loop", RENDER_LOOPS)
def test_rendering_under_each_render_loop(loop):
    successful(run(["-m", "pytest", "-q", "-p", "no:cacheprovider", os.path.join(HERE, "render_cases.py")],
                   env={"QSG_RENDER_LOOP": loop}, timeout=300))
