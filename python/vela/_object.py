"""vela.Object, the base of Python classes whose instances QML uses, and the Slot decorator."""
import asyncio
import functools
import inspect
import sys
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
    its return value (None for none). Types are those of vela.Property.

    An async def method becomes a slot that starts it as a task on the running asyncio loop (see
    vela.run) and returns at once; QML gets no result, Python the task. An exception the task raises
    is printed with its traceback."""

    def declare(function):
        names = _parameter_names(function, len(types))
        if inspect.iscoroutinefunction(function):
            if result is not None:
                raise TypeError(f"{function.__qualname__}: an async slot gives QML no result; emit a signal "
                                f"with it when it is ready, and leave out result=")
            function = _starting_task(function)
        function._vela_slot = (types, result, names)
        return function

    return declare


def _parameter_names(function, count):
    """The names of a method's parameters after self, which QML tools show; none where they do not
    match the declared types one to one."""
    try:
        parameters = list(inspect.signature(function).parameters.values())[1:]
    except (TypeError, ValueError):
        return ()
    positional = (inspect.Parameter.POSITIONAL_ONLY, inspect.Parameter.POSITIONAL_OR_KEYWORD)
    if len(parameters) != count or any(parameter.kind not in positional for parameter in parameters):
        return ()
    return tuple(parameter.name for parameter in parameters)


# The tasks of async slots, kept until they end: asyncio holds only weak references to tasks.
_running_slots = set()


def _starting_task(coroutine_function):
    @functools.wraps(coroutine_function)
    def start(*args):
        try:
            loop = asyncio.get_running_loop()
        except RuntimeError:
            raise RuntimeError(f"{coroutine_function.__qualname__} is an async slot: it runs on an asyncio loop; "
                               f"run the program with vela.run(main())") from None
        task = loop.create_task(coroutine_function(*args))
        _running_slots.add(task)
        task.add_done_callback(_slot_ended)
        return task

    return start


def _slot_ended(task):
    _running_slots.discard(task)
    if not task.cancelled() and task.exception() is not None:
        error = task.exception()
        sys.excepthook(type(error), error, error.__traceback__)
