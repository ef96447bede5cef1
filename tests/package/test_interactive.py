"""Interactive use beyond Python's own prompt: "%gui vela" in IPython's terminal and in a Jupyter
kernel keeps windows live while they wait, and vela.Snapshot shows an image inline."""
import base64
import io
import time

import numpy as np
import pytest
from PIL import Image

import vela
from support.livewindow import script
from support.process import TESTS, environment, output_lines
from support.terminal import terminal

def test_gui_vela_keeps_a_window_live_at_ipythons_prompt(tmp_path):
    with terminal(["-m", "IPython", "--no-banner", "--colors=NoColor", "--no-confirm-exit",
                   "--HistoryManager.hist_file=:memory:"], env={"IPYTHONDIR": str(tmp_path)}) as shell:
        shell.expect_exact("In [1]:")
        shell.sendline(script())
        shell.expect_exact("In [2]:")
        shell.sendline("%gui vela")
        shell.expect_exact("In [3]:")
        shell.expect_exact("shows #0000ff")  # only now: the prompt runs Qt's events as it waits
        shell.sendline("root.fill = 'red'")
        shell.expect_exact("shows #ff0000")


@pytest.fixture
def kernel(tmp_path):
    """A Jupyter kernel of the tests' interpreter and import path, and a function that runs a cell
    there and answers its messages, once it ran without error."""
    from jupyter_client import KernelManager

    manager = KernelManager(kernel_name="python3", connection_file=str(tmp_path / "kernel.json"))
    manager.start_kernel(env=environment(env={"IPYTHONDIR": str(tmp_path), "PYDEVD_DISABLE_FILE_VALIDATION": "1"}),
                         cwd=TESTS)
    client = manager.client()
    client.start_channels()
    try:
        client.wait_for_ready(timeout=60)

        def run(code):
            messages = []
            reply = client.execute_interactive(code, output_hook=messages.append, timeout=60)
            assert reply["content"]["status"] == "ok", reply["content"]
            return messages

        yield run
    finally:
        client.stop_channels()
        manager.shutdown_kernel(now=True)


def printed(messages):
    return "".join(message["content"]["text"] for message in messages if message["msg_type"] == "stream")


def test_gui_vela_keeps_a_window_live_between_a_kernels_cells_and_snapshots_show_inline(kernel):
    kernel("import vela\n%gui vela\nshown = []\n" + script("shown.append"))
    kernel("root.fill = 'red'")
    # Cells run no events: the timer's grab that sees the new colour comes between them.
    deadline = time.monotonic() + 30
    while printed(kernel("print(shown[-1:])")) != "['shows #ff0000']\n" and time.monotonic() < deadline:
        time.sleep(0.05)
    assert printed(kernel("print(shown[-1:])")) == "['shows #ff0000']\n"
    [result] = [message for message in kernel("vela.Snapshot(engine.grab_window())")
                if message["msg_type"] == "execute_result"]
    picture = Image.open(io.BytesIO(base64.b64decode(result["content"]["data"]["image/png"])))
    assert picture.size == (64, 48) and picture.getpixel((32, 24)) == (255, 0, 0, 255)


@pytest.mark.parametrize("image, mode, pixels", [
    (np.array([[0, 128], [255, 7]], np.uint8), "L", [0, 128, 255, 7]),
    (np.array([[[255, 0, 0], [0, 0, 255]]], np.uint8), "RGB", [(255, 0, 0), (0, 0, 255)]),
    # Four channels are BGRA, as grab_window answers them.
    (np.array([[[255, 0, 0, 255], [0, 0, 255, 128]]], np.uint8), "RGBA", [(0, 0, 255, 255), (255, 0, 0, 128)]),
])
def test_a_snapshot_is_the_png_of_its_image(image, mode, pixels):
    snapshot = vela.Snapshot(image)
    assert snapshot._repr_png_() == snapshot.png
    picture = Image.open(io.BytesIO(snapshot.png))
    assert picture.format == "PNG" and picture.mode == mode and list(picture.getdata()) == pixels


@pytest.mark.parametrize("image, error, message", [
    (np.zeros((0, 4, 3), np.uint8), ValueError, "encode_png: the image has no pixels"),
    (np.zeros((2, 2, 2), np.uint8), ValueError, "Unsupported image format"),
    ("picture", ValueError, "object of too small depth"),
])
def test_a_snapshot_of_no_image_raises(image, error, message):
    with pytest.raises(error, match=message):
        vela.Snapshot(image)


@pytest.mark.parametrize("loaded, registered", [
    ("", []),
    ("import IPython.terminal.pt_inputhooks", ["IPython"]),
    ("import ipykernel.eventloops", ["ipykernel"]),
])
def test_vela_registers_gui_vela_with_the_shells_already_loaded(loaded, registered):
    [line] = output_lines(f"""
        import sys
        {loaded}
        import vela
        found = []
        if "IPython" in sys.modules:
            from IPython.terminal import pt_inputhooks
            found += ["IPython"] if "vela" in pt_inputhooks.registered else []
        if "ipykernel" in sys.modules:
            from ipykernel import eventloops
            found += ["ipykernel"] if "vela" in eventloops.loop_map else []
        print(found)
    """)
    assert line == str(registered)
