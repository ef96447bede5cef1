import signal
import textwrap

import pytest

from support.process import TIMEOUT, output_lines, run_python, start, successful

# Each prints "ready" once the event loop runs; the test then signals the process. While the loop
# is idle, it waits until no callback runs, so that the signal reaches the loop, not a callback.
ANNOUNCE_ONCE_IDLE = """
def announce_once_idle():
    main = threading.main_thread().ident
    while sys._current_frames()[main].f_code.co_name != "<module>":
        time.sleep(0.001)
    print("ready", flush=True)
vela_.QTimer.single_shot(0, lambda: threading.Thread(target=announce_once_idle).start())
"""
LOOPS = {
    "idle": ANNOUNCE_ONCE_IDLE,
    "busy in a timer callback": """
        def spin():
            end = time.perf_counter() + 0.05
            while time.perf_counter() < end:
                pass
        busy = vela_.QTimer()
        busy.interval = 0
        busy.timeout.connect(spin)
        busy.start()
        vela_.QTimer.single_shot(0, lambda: print("ready", flush=True))
    """,
    "busy in a worker thread": textwrap.dedent("""
        def spin():
            while True:
                sum(range(1000))
        threading.Thread(target=spin, daemon=True).start()
    """) + ANNOUNCE_ONCE_IDLE,
}


def signalled(code, signum, timeout=TIMEOUT):
    """Runs code in a fresh interpreter, sends it signum once it printed "ready", and returns the
    exit status, standard output (after "ready") and standard error."""
    with start(["-c", textwrap.dedent(code)]) as process:
        try:
            assert process.stdout.readline() == "ready\n"
            process.send_signal(signum)
            out, err = process.communicate(timeout=timeout)
        finally:
            process.kill()
    return process.returncode, out, err


def program(loop, application="QGuiApplication", setup=""):
    # Python's own SIGINT handler, which Python leaves out when started with SIGINT ignored (as a
    # test run in the background is).
    return ("import signal, sys, threading, time, vela_\n"
            "signal.signal(signal.SIGINT, signal.default_int_handler)\n"
            f"app = vela_.{application}()\n" + textwrap.dedent(setup) + textwrap.dedent(LOOPS[loop]))


@pytest.mark.parametrize("application", ["QCoreApplication", "QGuiApplication"])
@pytest.mark.parametrize("loop", LOOPS)
def test_ctrl_c_ends_exec_with_keyboard_interrupt(loop, application):
    status, out, err = signalled(program(loop, application) + textwrap.dedent("""
        try:
            app.exec()
        except KeyboardInterrupt:
            print("KeyboardInterrupt from exec")
    """), signal.SIGINT)
    assert (status, out) == (0, "KeyboardInterrupt from exec\n") and "Traceback" not in err, err


@pytest.mark.parametrize("loop", LOOPS)
def test_an_uncaught_ctrl_c_ends_the_program_as_python_does(loop):
    status, out, err = signalled(program(loop) + "app.exec()\nprint('not reached')\n", signal.SIGINT)
    assert (status, out) == (-signal.SIGINT, "") and err.endswith("\nKeyboardInterrupt\n"), err


@pytest.mark.parametrize("setup, signum", [
    ("", signal.SIGTERM),
    ("signal.signal(signal.SIGINT, signal.SIG_DFL)\n", signal.SIGINT),
])
def test_signals_without_a_python_handler_keep_their_default(setup, signum):
    status, out, err = signalled(program("idle", setup=setup) + "app.exec()\nprint('not reached')\n", signum)
    assert (status, out) == (-signum, "") and "Traceback" not in err, err


def test_python_handlers_run_during_exec_and_the_wake_up_descriptor_is_restored():
    status, out, err = signalled(program("idle", setup="""
        def on_usr1(signum, frame):
            print("handler on the main thread", threading.current_thread() is threading.main_thread())
            app.exit()
        signal.signal(signal.SIGUSR1, on_usr1)
        import os
        read, write = os.pipe()
        os.set_blocking(write, False)
        signal.set_wakeup_fd(write)
    """) + textwrap.dedent("""
        print("exec", app.exec())
        print("restored", signal.set_wakeup_fd(-1) == write)
    """), signal.SIGUSR1)
    assert (status, out) == (0, "handler on the main thread True\nexec 0\nrestored True\n"), err


def test_an_error_raised_by_a_signal_handler_leaves_exec():
    status, out, err = signalled(program("idle", setup="""
        def on_usr1(signum, frame):
            raise LookupError("from the handler")
        signal.signal(signal.SIGUSR1, on_usr1)
    """) + textwrap.dedent("""
        try:
            app.exec()
        except LookupError as e:
            print("exec raised", e)
    """), signal.SIGUSR1)
    assert (status, out) == (0, "exec raised from the handler\n") and "Traceback" not in err, err


def test_keyboard_interrupt_raised_in_a_callback_leaves_exec():
    assert output_lines("""
        import vela_
        app = vela_.QCoreApplication()
        def interrupt():
            raise KeyboardInterrupt
        vela_.QTimer.single_shot(0, interrupt)
        vela_.QTimer.single_shot(50, lambda: print("not reached"))
        try:
            app.exec()
        except KeyboardInterrupt:
            print("KeyboardInterrupt from exec")
    """) == ["KeyboardInterrupt from exec"]


def test_a_previous_wake_up_descriptor_closed_during_exec_is_reported_and_none_is_set():
    result = successful(run_python("""
        import os, signal, vela_
        app = vela_.QCoreApplication()
        read, write = os.pipe()
        os.set_blocking(write, False)
        signal.set_wakeup_fd(write)
        vela_.QTimer.single_shot(0, lambda: (os.close(write), app.exit()))
        print("exec", app.exec())
        print("now", signal.set_wakeup_fd(-1))
    """))
    assert result.stdout.splitlines() == ["exec 0", "now -1"]
    assert "Exception ignored in: <built-in function set_wakeup_fd>" in result.stderr
    assert "OSError: [Errno 9] Bad file descriptor" in result.stderr
