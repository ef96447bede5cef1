"""Interactive use: windows stay live while IPython's prompt or a Jupyter kernel waits ("%gui vela",
registered as vela is imported into IPython or a kernel), and Snapshot, a picture shown inline.
Python's own prompt needs nothing: the native module sets its input hook."""
import sys
import time
from typing import Any

from . import _native


class Snapshot:
    """An image array as a PNG picture, which IPython and Jupyter show inline:
    vela.Snapshot(engine.grab_window()). Shapes and channels as vela takes images (the BGRA of
    grab_window included); png holds the file's bytes."""

    def __init__(self, image: Any) -> None:
        self.png: bytes = _native.encode_png(image)

    def _repr_png_(self) -> bytes:
        return self.png


def _run_events(fd: int | None = None, timeout: float | None = None) -> bool:
    """Qt's events as run_events runs them, but the error that ends them (SystemExit or
    KeyboardInterrupt of a callback, a signal handler's) is printed: IPython ends on any error of
    its input hook, and a kernel stops calling its event loop."""
    try:
        return _native.run_events(fd, timeout)
    except BaseException:
        sys.excepthook(*sys.exc_info())
        return True


def _prompt_hook(context: Any) -> None:
    """IPython's terminal prompt (prompt_toolkit): Qt's events until the prompt has input or work."""
    _run_events(context.fileno())


def _kernel_loop(kernel: Any) -> None:
    """A Jupyter kernel: Qt's events until a message comes to the kernel's shell socket or the
    kernel's poll interval has passed. Its cells and messages run on the kernel's own asyncio loop,
    which calls this again a millisecond after it returns."""
    import zmq

    shell = kernel.shell_stream
    # Messages that came meanwhile go to the kernel's queue first; reading them also lets ZeroMQ's
    # descriptor, which tells of changes only, tell of the next one.
    if shell.flush(zmq.POLLIN):
        return
    if not _run_events(shell.socket.getsockopt(zmq.FD), kernel._poll_interval):
        time.sleep(kernel._poll_interval)  # no application yet: no events, and no busy loop


def register_integrations() -> None:
    """Registers "vela" for %gui with IPython's terminal and with ipykernel, those of the two
    already loaded."""
    if "IPython" in sys.modules:
        from IPython.terminal import pt_inputhooks

        pt_inputhooks.register("vela", _prompt_hook)
    if "ipykernel" in sys.modules:
        from ipykernel.eventloops import register_integration

        register_integration("vela")(_kernel_loop)
