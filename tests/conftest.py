import os
import tempfile

import pytest

from support.scenes import load, unload

# Qt 6 warns on stderr, which several tests read, when the runtime folder is not set; test
# processes and the ones they start share one private folder.
os.environ.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp(prefix="vela-runtime-"))


@pytest.fixture(scope="session", autouse=True)
def app():
    """The one QGuiApplication of the test process."""
    import vela_

    application = vela_.QGuiApplication(["pytest"])
    yield application


@pytest.fixture
def scene(tmp_path):
    """Loads scenes as support.scenes.load does (a file of tests/qml or QML text, into a view or an
    engine), answering (view or engine, root); they go when the test ends."""
    loaded = []

    def load_scene(source, **options):
        loaded.append(load(source, str(tmp_path), **options))
        return loaded[-1]

    yield load_scene
    for holder, _ in loaded:
        unload(holder)
