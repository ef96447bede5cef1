"""Qt's events while Python waits for input: at Python's own prompt (the input hook, driven in a
terminal) and through run_events, which IPython's and Jupyter's integrations call."""
import os
import time

import pytest

import vela
from support.livewindow import script
from support.process import environment, output_lines
from support.terminal import terminal

PROMPT = ">>> "
INTERRUPTED = "KeyboardInterrupt\r\n" + PROMPT


@pytest.fixture(params=["readline", "stdio"])
def line_reader(request, tmp_path):
    """The environment of an interpreter whose prompt reads lines through the readline module, or,
    where it cannot import it, through C's stdio."""
    if request.param == "readline":
        return {}
    (tmp_path / "readline.py").write_text("raise ImportError('no readline here')\n")
    return {"PYTHONPATH": os.pathsep.join([str(tmp_path), environment()["PYTHONPATH"]])}


@pytest.fixture
def prompt(line_reader):
    """Python's prompt after a script made the live window (support/livewindow.py), once the window
    has shown its first colour while the prompt waited."""
    with terminal(["-i", "-c", script()], env=line_reader) as shell:
        shell.expect_exact(PROMPT)
        shell.expect_exact("shows #0000ff")
        yield shell


def type_line(shell, line):
    shell.sendline(line)
    shell.expect_exact(PROMPT)


def test_a_property_written_at_the_prompt_shows_while_it_waits(prompt):
    type_line(prompt, "root.fill = 'red'")
    prompt.expect_exact("shows #ff0000")
    # QML's animations run meanwhile.
    type_line(prompt, "root.fadeTo('white')")
    prompt.expect_exact("shows #ffffff")
    # A Python thread runs meanwhile: the wait released the interpreter lock.
    type_line(prompt, "import threading, time")
    type_line(prompt, "threading.Thread(target=lambda: (time.sleep(0.2), vela.QTimer.single_shot(0, "
                      "lambda: setattr(root, 'fill', 'yellow')))).start()")
    prompt.expect_exact("shows #ffff00")


def test_ctrl_c_at_the_prompt_interrupts_it_and_the_window_stays_live(prompt):
    for typed in ["", "", "root.fill = 'gr"]:
        prompt.send(typed)
        prompt.expect_exact(typed)  # Ctrl-C discards what the terminal holds unread
        prompt.sendintr()
        prompt.expect_exact(INTERRUPTED)
    type_line(prompt, "root.fill = 'lime'")
    prompt.expect_exact("shows #00ff00")


@pytest.mark.parametrize("line, interrupt, shown", [
    # An error of a callback is printed, and the prompt goes on waiting.
    ("vela.QTimer.single_shot(10, lambda: 1 / 0)", False, "ZeroDivisionError: division by zero"),
    # KeyboardInterrupt raised in a callback interrupts the prompt, as Ctrl-C does.
    ("vela.QTimer.single_shot(200, lambda: exec('raise KeyboardInterrupt'))", False, INTERRUPTED),
    # Ctrl-C while a callback runs interrupts the callback, then the prompt.
    ("vela.QTimer.single_shot(10, lambda: __import__('time').sleep(30))", True, INTERRUPTED),
])
def test_errors_of_callbacks_while_the_prompt_waits(prompt, line, interrupt, shown):
    type_line(prompt, line)
    if interrupt:
        time.sleep(0.5)
        prompt.sendintr()
    prompt.expect_exact(shown)
    prompt.sendline("root.fill = 'red'")
    prompt.expect_exact("shows #ff0000")


@pytest.mark.parametrize("line", [
    "app.quit()",
    "root.quitApp()",  # QML's Qt.quit()
    "root.close()",  # the last window closed
    "vela.QTimer.single_shot(100, app.quit); app.exec()",  # an event loop that ended
])
def test_the_prompt_keeps_the_window_live_after_a_quit(prompt, line):
    type_line(prompt, line)
    time.sleep(0.2)
    # Qt 6 closes the windows as exec's loop ends.
    type_line(prompt, "root.show(); root.fill = 'red'")
    prompt.expect_exact("shows #ff0000")


def test_the_prompt_waits_as_usual_without_an_application():
    with terminal(["-i", "-c", "import vela"]) as shell:
        shell.expect_exact(PROMPT)
        shell.sendline("6 * 7")
        shell.expect_exact("42")
        shell.expect_exact(PROMPT)


def test_run_events_runs_until_its_descriptor_has_input():
    read, write = os.pipe()
    try:
        ran = []
        vela.QTimer.single_shot(50, lambda: os.write(write, b"x"))
        vela.QTimer.single_shot(20_000, lambda: ran.append("late"))
        assert vela._native.run_events(read, timeout=60) is True
        assert os.read(read, 1) == b"x" and ran == []
    finally:
        os.close(read)
        os.close(write)


def test_run_events_runs_until_its_timeout_and_prints_errors_of_callbacks(capfd):
    ran = []
    vela.QTimer.single_shot(0, lambda: 1 / 0)
    vela.QTimer.single_shot(10, lambda: ran.append("shot"))
    assert vela._native.run_events(timeout=0.3) is True
    assert ran == ["shot"]
    assert "ZeroDivisionError" in capfd.readouterr().err


@pytest.mark.parametrize("error", [SystemExit, KeyboardInterrupt])
def test_run_events_ends_with_a_callbacks_system_exit_or_keyboard_interrupt(error):
    def stop():
        raise error(3)
    vela.QTimer.single_shot(0, stop)
    with pytest.raises(error):
        vela._native.run_events(timeout=60)


def test_run_events_runs_nothing_inside_a_running_loop():
    answers = []
    vela.QTimer.single_shot(0, lambda: answers.append(vela._native.run_events(timeout=60)))
    vela.QTimer.single_shot(50, vela.QGuiApplication.exit)
    vela.QGuiApplication.exec()
    assert answers == [False]


@pytest.mark.parametrize("arguments, error, message", [
    ({}, ValueError, "run_events: give fd, timeout or both"),
    ({"timeout": -1}, ValueError, "run_events: timeout must be a number of seconds, 0 or more"),
    ({"timeout": float("nan")}, ValueError, "run_events: timeout must be a number of seconds, 0 or more"),
    ({"fd": 987654}, OSError, "Bad file descriptor"),
])
def test_run_events_rejects_what_it_cannot_wait_for(arguments, error, message):
    with pytest.raises(error, match=message):
        vela._native.run_events(**arguments)


def test_run_events_runs_nothing_without_an_application():
    assert output_lines("import vela; print(vela._native.run_events(timeout=60))") == ["False"]
