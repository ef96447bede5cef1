# mypy: disable-error-code="attr-defined"
# (asyncio's private attributes, which its stubs do not declare)
"""asyncio on Qt's event loop: vela.EventLoop and vela.run.

Qt's exec drives. asyncio keeps its own selector (epoll) with everything it watches; Qt waits on
that selector's descriptor and on a timer set for asyncio's next scheduled callback, and then calls
asyncio's own loop pass, which polls the selector without blocking and runs what is due. So streams,
subprocesses, signal handlers and executors behave exactly as on asyncio's selector loop, while
deleteLater, QML incubation and nested Qt loops behave as in Qt.

The loop runs asyncio's BaseEventLoop._run_once and replaces run_forever's `while` with Qt's exec;
both are private to asyncio, as of CPython 3.11 and 3.12.
"""
import asyncio
import selectors
import sys
import threading
import time
from asyncio import events
import typing

import vela_

from . import _native

# How long one turn of Qt's loop runs asyncio passes back to back while callbacks are ready: short
# enough for frames and timers to keep their pace, long enough that a hop between callbacks costs
# what it costs on asyncio's own loop.
BATCH_SECONDS = 0.002

# An application made for the loop, kept for the rest of the program: the windows of one
# vela.run live on into the next.
_made_application: vela_.QGuiApplication | None = None


def make_application() -> None:
    """Makes the application (a QGuiApplication) if there is none."""
    global _made_application
    if not _native.has_application():
        _made_application = vela_.QGuiApplication([sys.argv[0] if sys.argv and sys.argv[0] else "python"])


class _Selector(selectors.DefaultSelector):
    """asyncio's selector, asked without waiting: the wait happens in Qt."""

    def select(self, timeout: float | None = None) -> list[tuple[selectors.SelectorKey, int]]:
        return super().select(0)


class EventLoop(asyncio.SelectorEventLoop):
    """An asyncio event loop that runs on Qt's: `run_forever` runs the application's exec. Use it
    through vela.run, or as asyncio.Runner(loop_factory=vela.EventLoop)."""

    # Of BaseEventLoop's state, as run_forever sets it.
    _stopping: bool
    _thread_id: int | None

    def __init__(self) -> None:
        super().__init__(_Selector())
        make_application()
        self._wakeup: _native.LoopWakeup | None = None  # while running
        self._ended_by_qt = False

    def run_forever(self) -> None:
        self._check_closed()
        self._check_running()
        self._set_coroutine_origin_tracking(self._debug)
        old_agen_hooks = sys.get_asyncgen_hooks()
        wakeup = self._wakeup = _native.LoopWakeup(self)
        try:
            self._thread_id = threading.get_ident()
            sys.set_asyncgen_hooks(firstiter=self._asyncgen_firstiter_hook,
                                   finalizer=self._asyncgen_finalizer_hook)
            events._set_running_loop(self)
            while True:
                wakeup.wake_soon()
                vela_.QCoreApplication.exec()
                if self._stopping:
                    break
                # Qt's loop ended by itself (the last window closed, exit() called): the program
                # is ending, so every task is cancelled and the loop runs on while they clean up.
                self._ended_by_qt = True
                for task in asyncio.all_tasks(self):
                    task.cancel()
        finally:
            wakeup.close()
            self._wakeup = None
            self._stopping = False
            self._thread_id = None
            events._set_running_loop(None)
            self._set_coroutine_origin_tracking(False)
            sys.set_asyncgen_hooks(*old_agen_hooks)

    def _run_passes(self) -> None:
        run_once, ready, clock = self._run_once, self._ready, time.monotonic
        deadline = clock() + BATCH_SECONDS
        run_once()
        while ready and not self._stopping and clock() < deadline:
            run_once()
        wakeup = self._wakeup
        assert wakeup is not None, "passes run only while the loop runs"
        if self._stopping:
            vela_.QCoreApplication.exit(0)
        elif ready:
            wakeup.wake_soon()
        else:
            wakeup.wake_at(self._scheduled[0]._when if self._scheduled else None)


_Result = typing.TypeVar("_Result")


def run(main: typing.Coroutine[typing.Any, typing.Any, _Result], *, debug: bool | None = None) -> _Result | None:
    """Runs the coroutine main on an asyncio loop driven by Qt's event loop (the application made
    if needed) until it ends, and answers its result or raises its exception, as asyncio.run does.
    Ctrl-C cancels main and raises KeyboardInterrupt. If Qt's loop ends first (the last window
    closed), main is cancelled and may still answer a result; cancelled, run answers None."""
    with asyncio.Runner(debug=debug, loop_factory=EventLoop) as runner:
        try:
            return runner.run(main)
        except asyncio.CancelledError:
            if not runner.get_loop()._ended_by_qt:
                raise
            return None
