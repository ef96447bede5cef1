"""vela.Object, the base of Python classes whose instances QML uses, and the Slot decorator."""
import collections.abc

from . import _native

# The context mapping is native; the rest of the mapping methods come from the abstract class.
for _name in ("get", "keys", "items", "values", "pop", "popitem", "clear", "update", "setdefault", "__eq__"):
    setattr(_native.Context, _name, getattr(collections.abc.MutableMapping, _name))
collections.abc.MutableMapping.register(_native.Context)


class Object(_native.ObjectBase):
    """A QObject whose class body declares what QML sees: vela.Property, vela.Signal and methods
    decorated with vela.Slot. Subclasses that define __init__ call the base __init__ first."""

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        _native.define_class(cls)

    def __init__(self):
        _native.ObjectBase.__init__(self, self)


_native.define_class(Object)


def Slot(*types, result=None):
    """Makes a method callable from QML with parameters of the given types; result is the type of
    its return value (None for none). Types are those of vela.Property."""

    def declare(function):
        function._vela_slot = (types, result)
        return function

    return declare
