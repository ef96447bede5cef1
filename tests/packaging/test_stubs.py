import os
import shutil
import sys

import pytest

from support.process import run, successful

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONFIG = os.path.join(ROOT, "pyproject.toml")
# The stubs of the native module vela_, and the package vela with its stubs beside its modules.
STUBS = os.path.join(ROOT, "stubs", "vela_")
PACKAGE = os.path.join(ROOT, "python", "vela")


def run_tool(args, **env):
    """Runs the module of args[0] (mypy, mypy.stubtest) with the rest of args, from the project's folder."""
    return run(["-m", *args], timeout=300, env=env, cwd=ROOT)


def stubtest(*modules, **env):
    """stubtest of modules against their stubs, found as the project's mypy configuration finds them
    (after the folders of MYPYPATH, when env gives it)."""
    return run_tool(["mypy.stubtest", "--mypy-config-file", CONFIG,
                     "--allowlist", os.path.join(ROOT, "stubs", "allowlist.txt"), *modules], **env)


def test_stubs_match_the_modules():
    successful(stubtest("vela_", "vela"))


@pytest.mark.parametrize("package, stub, edit, error", [
    (STUBS, "__init__.pyi", lambda s: s.replace("    def draw_polyline(", "    def _gone("),
     "vela_.QPainter.draw_polyline is not present in stub"),
    (STUBS, "__init__.pyi", lambda s: s.replace("    def reset_transform(self) -> None: ...",
                                                "    def reset_transform(self) -> None: ...\n    def draw_spline(self) -> None: ..."),
     "vela_.QPainter.draw_spline is not present at runtime"),
    (STUBS, "__init__.pyi", lambda s: s.replace("def QJSValue(", "def _QJSValue("), "vela_.QJSValue is not present in stub"),
    (PACKAGE, "_native.pyi", lambda s: s.replace("    def move(", "    def _gone("),
     "vela._native.ListModel.move is not present in stub"),
    (PACKAGE, "_native.pyi", lambda s: s.replace("    def popitem(self)", "    def popfirst(self)"),
     "vela._native.Context.popfirst is not present at runtime"),
    (PACKAGE, "plot.pyi", lambda s: s.replace("def ticks(", "def marks("), "vela.plot.marks is not present at runtime"),
])
def test_stubtest_catches_drift(tmp_path, package, stub, edit, error):
    copy = tmp_path / os.path.basename(package)
    shutil.copytree(package, copy)
    path = copy / stub
    original = path.read_text()
    path.write_text(edit(original))
    assert path.read_text() != original
    result = stubtest(copy.name, MYPYPATH=str(tmp_path))
    assert result.returncode == 1 and error in result.stdout, result.stdout


def test_examples_and_package_type_check_against_the_stubs():
    successful(run_tool(["mypy", "--python-executable", sys.executable, "examples", "python/vela"]))


def test_type_checker_reports_misuse(tmp_path):
    script = tmp_path / "misuse.py"
    script.write_text("import vela\n"
                      "vela.QTimer.single_shot('10', print)\n"
                      "vela.QQuickView(3)\n"
                      "n: str = vela.QGuiApplication.exec()\n"
                      "vela.QObject().parent = None\n"
                      "vela.QQuickView().root_object().width\n"
                      "vela.QQmlEngine().add_image_provider('p', lambda image_id: None)\n")
    result = run_tool(["mypy", "--python-executable", sys.executable, "--config-file",
                       os.path.join(ROOT, "pyproject.toml"), str(script)])
    assert result.returncode == 1
    for line in ['misuse.py:2: error: Argument 1 to "single_shot" of "QTimer" has incompatible type "str"; expected "int"',
                 'misuse.py:3: error: No overload variant of "QQuickView" matches argument type "int"',
                 'misuse.py:4: error: Incompatible types in assignment (expression has type "int", variable has type "str")',
                 'misuse.py:5: error: Property "parent" defined in "QObject" is read-only',
                 'misuse.py:6: error: Item "None" of "Optional[QQuickItem]" has no attribute "width"',
                 'misuse.py:7: error: Argument 2 to "add_image_provider" of "QQmlEngine" has incompatible type']:
        assert line in result.stdout, result.stdout
