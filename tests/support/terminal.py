"""Interpreters in a pseudo-terminal, driven as a person at the prompt would drive them: pexpect
types and reads what the terminal shows, every wait for output has a timeout, and the interpreter is
killed when the test ends."""
import contextlib
import sys

import pexpect

from support.process import TESTS, environment

TIMEOUT = 30


@contextlib.contextmanager
def terminal(args, env=None, timeout=TIMEOUT):
    """The interpreter of the tests, with args and env added to its environment, in a terminal of 50
    lines of 200 columns (prompt toolkit asks it no cursor position, which pexpect would not answer)."""
    child = pexpect.spawn(sys.executable, args, cwd=TESTS, encoding="utf-8", timeout=timeout, dimensions=(50, 200),
                          env=environment(env={"PROMPT_TOOLKIT_NO_CPR": "1", "TERM": "xterm", **(env or {})}))
    try:
        yield child
    finally:
        child.close(force=True)
