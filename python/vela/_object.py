"""vela.Object, the base of Python classes whose instances QML uses, and the Slot decorator."""
from typing import TYPE_CHECKING

from . import _native

if TYPE_CHECKING:
    from vela_ import _BindingType  # pybind11's metaclass, as the stubs name it
else:
    _BindingType = type(_native.ObjectBase)


class _ObjectType(_BindingType):
    """The class of vela.Object classes: an __init__ that forgot the base one is named as the user
    wrote it, not as the native base."""

    def __call__(cls, *args, **kwargs):
        try:
            return super().__call__(*args, **kwargs)
        except TypeError as error:
            if "ObjectBase.__init__() must be called" not in str(error):
                raise
            name = cls.__qualname__
            raise TypeError(f"{name}: its __init__ did not call vela.Object.__init__; call super().__init__() first in "
                            f"{name}.__init__") from None


class Object(_native.ObjectBase, metaclass=_ObjectType):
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
