"""Scenes: a file of tests/qml, or QML text, loaded into a QQuickView or a vela.Engine."""
import os
import tempfile
import textwrap

import vela

# The scene graph's render loops that rendering tests run under. The sanitizer pass, slow, takes the
# threaded one alone (VELA_RENDER_LOOPS=threaded): its render thread is where races would show.
RENDER_LOOPS = os.environ.get("VELA_RENDER_LOOPS", "basic threaded").split()

QML = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "qml")


def qml_path(name):
    """The file of tests/qml named name (an absolute path is kept as it is)."""
    return os.path.join(QML, name)


def load(source, folder=None, engine=False, show=False, providers=None, **context):
    """Loads source, a file name ending in .qml or else QML text (written to a new file of folder),
    into a new QQuickView (shown with show=True) or with engine=True into a new vela.Engine; the
    image providers and the context properties are given to its engine first. Answers (view or
    engine, root)."""
    if source.endswith(".qml"):
        path = qml_path(source)
    else:
        handle, path = tempfile.mkstemp(suffix=".qml", dir=folder)
        with os.fdopen(handle, "w") as file:
            file.write(textwrap.dedent(source))
    holder = vela.Engine() if engine else vela.QQuickView()
    qml_engine = holder if engine else holder.engine()
    if context:
        vela.context(qml_engine).update(context)
    for name, provide in (providers or {}).items():
        qml_engine.add_image_provider(name, provide)
    if engine:
        return holder, holder.load(path)
    holder.source = path
    if show:
        holder.show()
    return holder, holder.root_object()


def unload(holder):
    """Deletes the root objects of an engine that load made; a view's go with the view."""
    if isinstance(holder, vela.Engine):
        for root in holder.root_objects():
            root.deleteLater()
