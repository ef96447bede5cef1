"""Fresh interpreters, for the cases that could crash or hang: there a crash is an exit status and a
hang a timeout."""
import json
import os
import subprocess
import sys
import textwrap

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIMEOUT = 60


def environment(python=sys.executable, env=None):
    """The environment of a child interpreter python, with env added. The interpreter of the tests
    is given their import path; another one (a virtual environment's) sees only what it has
    installed."""
    environment = dict(os.environ)
    if python == sys.executable:
        environment["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    else:
        environment.pop("PYTHONPATH", None)
    environment.update(env or {})
    return environment


def start(args, python=sys.executable, env=None, cwd=TESTS):
    """Starts the interpreter python with args (see environment), its output read as text."""
    return subprocess.Popen([python, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env=environment(python, env), cwd=cwd)


def run(args, timeout=TIMEOUT, **options):
    """Runs the interpreter with args (see start) to its end; a CompletedProcess."""
    with start(args, **options) as process:
        try:
            out, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            raise
    return subprocess.CompletedProcess(process.args, process.returncode, out, err)


def run_python(code, **options):
    """Runs code in a fresh interpreter (see run)."""
    return run(["-c", textwrap.dedent(code)], **options)


def successful(result):
    """The result, once it is known to have exited with status 0."""
    assert result.returncode == 0, result.stdout + result.stderr
    return result


def with_address_space_limit(code, gib=4):
    """code preceded by a limit of gib GiB on its address space, so that memory growing without bound
    fails at once; not under AddressSanitizer, whose shadow memory takes terabytes of address space
    (there the timeout alone stops it)."""
    if "libasan" in os.environ.get("LD_PRELOAD", ""):
        return textwrap.dedent(code)
    return f"import resource\nresource.setrlimit(resource.RLIMIT_AS, ({gib} << 30, {gib} << 30))\n" + textwrap.dedent(code)


def output_lines(code, **options):
    """The lines code run in a fresh interpreter printed; it must exit with status 0."""
    return successful(run_python(code, **options)).stdout.splitlines()


def in_scene(name, code):
    """code preceded by the making of app, view (of the file of tests/qml named name, not shown)
    and root."""
    return (f"import vela_\nfrom support.scenes import load\napp = vela_.QGuiApplication()\n"
            f"view, root = load({name!r})\n" + textwrap.dedent(code))


# What a child prints as its last line to hand its findings back as JSON.
REPORT = "REPORT "


def report(lines):
    """The findings of the last report line among lines."""
    reports = [line for line in lines if line.startswith(REPORT)]
    assert reports, "\n".join(lines)
    return json.loads(reports[-1][len(REPORT):])
