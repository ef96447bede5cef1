"""vela: Qt Quick user interfaces from Python. Everything of the native module vela_ is here too,
with what goes beyond it: Python objects QML uses, the application engine, JavaScript values."""
from pkgutil import extend_path

# A build keeps the package's native module in its own vela folder.
__path__ = extend_path(__path__, __name__)

from vela_ import *  # noqa: E402,F401,F403
from vela_ import types  # noqa: E402,F401

from ._native import (  # noqa: E402,F401
    Context, Engine, ListProperty, Property, QmlError, Signal, context, js, qt_version, register_singleton, register_type)
from ._native import Reloader, watch  # noqa: E402,F401
from ._object import Object, Slot  # noqa: E402,F401
from ._asyncio import EventLoop, run  # noqa: E402,F401
from ._native import ArrayModel, ListModel  # noqa: E402,F401
from ._interactive import Snapshot, register_integrations as _register_integrations  # noqa: E402,F401

_register_integrations()
