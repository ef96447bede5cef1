import numpy as np
import pytest

import vela_test as t

GRAY8, RGB888, ARGB32, RGB32, RGBX8888, RGBA8888, PREMULTIPLIED, INDEXED8 = 24, 13, 5, 4, 16, 17, 6, 3


def test_gray_round_trip():
    a = np.arange(6, dtype=np.uint8).reshape(2, 3)
    info = t.image_from_array(a)
    assert (info["format"], info["width"], info["height"]) == (GRAY8, 3, 2)
    back = t.array_from_image(GRAY8, 3, 2, info["bits"])
    assert back.dtype == np.uint8 and back.shape == (2, 3) and back.flags.c_contiguous
    assert (back == a).all()


def test_rgb_rows_keep_their_padding_untouched():
    a = np.arange(15, dtype=np.uint8).reshape(1, 5, 3)
    info = t.image_from_array(a)
    assert (info["format"], info["bytes_per_line"]) == (RGB888, 16)
    assert info["bits"][:15] == a.tobytes()
    assert (t.array_from_image(RGB888, 5, 1, info["bits"]) == a).all()


def test_four_channels_are_blue_first():
    a = np.zeros((4, 4, 4), dtype=np.uint8)
    a[...] = (255, 0, 0, 255)
    info = t.image_from_array(a)
    assert info["format"] == ARGB32
    # 0xAARRGGBB little-endian: opaque blue
    assert int.from_bytes(info["bits"][:4], "little") == 0xFF0000FF


@pytest.mark.parametrize("value, fmt", [
    (np.zeros((2, 2, 1), dtype=np.uint8), GRAY8),
    (np.full((2, 2), 1.7), GRAY8),
    ([[1, 2], [3, 4]], GRAY8),
    (np.zeros((3, 2, 3), dtype=np.int64)[:, ::-1], RGB888),
])
def test_formats_and_casts(value, fmt):
    info = t.image_from_array(value)
    assert info["format"] == fmt


def test_float_is_truncated():
    assert t.image_from_array(np.full((2, 2), 1.7))["bits"][0] == 1


@pytest.mark.parametrize("shape", [(3, 0, 4), (0, 3), (0, 0, 3)])
def test_empty_arrays_make_null_images(shape):
    # nothing is copied: a null image has no rows to copy into
    assert t.image_from_array(np.zeros(shape, np.uint8)) == {"format": 0, "width": 0, "height": 0,
                                                            "bytes_per_line": 0, "bits": b""}


def test_image_errors():
    with pytest.raises(ValueError, match="^Unsupported image format$"):
        t.image_from_array(np.zeros((4, 4, 2), dtype=np.uint8))
    with pytest.raises(ValueError):
        t.image_from_array([1, 2, 3, 4])
    assert t.array_from_image(0, 0, 0, b"") is None
    for fmt in (PREMULTIPLIED, INDEXED8):
        with pytest.raises(ValueError) as info:
            t.array_from_image(fmt, 2, 2, b"\0" * 16)
        assert str(info.value) == "Unsupported image format: %d" % fmt


@pytest.mark.parametrize("fmt, channels", [(RGB32, 4), (ARGB32, 4), (RGBX8888, 4), (RGBA8888, 4)])
def test_32_bit_formats_come_back_as_stored(fmt, channels):
    bits = bytes(range(16))
    a = t.array_from_image(fmt, 2, 2, bits)
    assert a.shape == (2, 2, channels) and a.tobytes() == bits


@pytest.mark.parametrize("value, expected", [
    ([[1, 2], [3, 4]], True),
    (np.zeros((2, 2, 3)), True),
    ([1, 2, 3, 4], False),
    (np.zeros((2, 2, 2)), False),
    ("abc", False),
])
def test_is_image_like(value, expected):
    assert t.is_image_like(value) is expected
