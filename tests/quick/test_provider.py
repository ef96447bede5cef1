import gc
import sys

import numpy as np
import pytest

import vela_
import vela_test as t

GRAY8 = 24


def test_protocol():
    seen = []

    def provide(image_id, size):
        seen.append((image_id, size))
        return (np.full((3, 5), 7, np.uint8), np.array([5, 3]))

    size, image = t.request_image(provide, "a/b", -1, 10)
    assert seen[0][0] == "a/b" and seen[0][1] is None
    assert size == (5, 3) and (image["format"], image["width"], image["height"]) == (GRAY8, 5, 3)
    t.request_image(provide, "x", 64, 32)
    assert seen[1][1].dtype == np.int32 and seen[1][1].tolist() == [64, 32]


def test_any_sequence_and_a_size_other_than_the_images():
    size, image = t.request_image(lambda i, s: [np.zeros((2, 2, 4), np.uint8), (100, 200), "extra"], "x", -1, -1)
    assert size == (100, 200) and image["width"] == 2


@pytest.mark.parametrize("result, message", [
    (None, "TypeError"),
    ((np.zeros((2, 2), np.uint8),), "IndexError"),
    ((np.zeros((2, 2), np.uint8), "ab"), "Not a numeric type."),
    ((np.zeros((2, 2), np.uint8), 5), "Cannot extract values from object."),
    ((np.zeros((2, 2, 2), np.uint8), (2, 2)), "Unsupported image format"),
])
def test_failed_requests_answer_an_empty_image_and_print(result, message, capfd):
    size, image = t.request_image(lambda i, s: result, "x", -1, -1)
    assert image["width"] == 0 and image["height"] == 0
    err = capfd.readouterr().err
    assert message in err and "while providing image://test/x" in err.splitlines()


def test_size_is_stored_before_the_image_is_converted(capfd):
    size, image = t.request_image(lambda i, s: ([1, 2, 3], (4, 5)), "x", -1, -1)
    assert size == (4, 5) and image["width"] == 0


def test_callable_raising_is_printed(capfd):
    def provide(i, s):
        raise KeyError("provider")

    t.request_image(provide, "a/b", -1, -1)
    err = capfd.readouterr().err
    assert "KeyError: 'provider'" in err and "while providing image://test/a/b" in err.splitlines()


def test_add_image_provider_errors_and_references():
    engine = vela_.QQmlEngine()
    with pytest.raises(ValueError, match="^Object not callable$"):
        engine.add_image_provider("p", 42)
    with pytest.raises(TypeError):
        engine.add_image_provider(1, print)
    assert "add_image_provider(self: vela_.QQmlEngine, arg0: QString, arg1: object) -> None" in \
        vela_.QQmlEngine.add_image_provider.__doc__

    def provide(i, s):
        return np.zeros((1, 1), np.uint8), (1, 1)

    before = sys.getrefcount(provide)
    engine.add_image_provider("p", provide)
    assert sys.getrefcount(provide) == before + 1
    del engine
    gc.collect()
    assert sys.getrefcount(provide) == before
