"""vela: Qt Quick user interfaces from Python. Everything of the native module vela_ is here too."""
from vela_ import *  # noqa: F401,F403
from vela_ import types  # noqa: F401
