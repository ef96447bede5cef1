import os
import subprocess
import sys
import textwrap

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
QML = os.path.join(HERE, "qml")


@pytest.fixture(scope="session", autouse=True)
def app():
    """The one QGuiApplication of the test process."""
    import vela_

    application = vela_.QGuiApplication(["pytest"])
    yield application


def run_python(code, env=None, timeout=60):
    """Runs code in a fresh interpreter (for cases that could crash or hang)."""
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    environment.update(env or {})
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True, text=True, timeout=timeout, env=environment, cwd=HERE,
    )


def run_scene(qml, code, env=None, timeout=60):
    """Runs code in a fresh interpreter where app, view (showing the QML file of tests/qml named
    qml, not yet shown on screen) and root are already made."""
    preamble = (f"import vela_\napp = vela_.QGuiApplication()\nview = vela_.QQuickView({qml_path(qml)!r})\n"
                "root = view.root_object()\n")
    return run_python(preamble + textwrap.dedent(code), env, timeout)


def qml_path(name):
    return os.path.join(QML, name)


@pytest.fixture
def load(tmp_path):
    """Loads QML text into a new vela.Engine whose context holds the given properties; answers
    (engine, root)."""
    import vela

    engines = []

    def load_qml(qml, **context):
        engine = vela.Engine()
        engines.append(engine)
        for name, value in context.items():
            engine.context[name] = value
        path = tmp_path / f"scene{len(engines)}.qml"
        path.write_text(textwrap.dedent(qml))
        return engine, engine.load(str(path))

    yield load_qml
    for engine in engines:
        for root in engine.root_objects():
            root.deleteLater()
