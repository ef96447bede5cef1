"""A small tour of vela_: a live numpy image, a plot of numpy data, thumbnails from a Python
image provider, and Qt Quick Controls wired to Python.

With a display a window opens; without one (or with --screenshot PATH) it renders a few seconds
and writes a screenshot.
"""
import os
import sys

import numpy as np

import vela_
import vela.plot

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    screenshot = None
    if "--screenshot" in sys.argv:
        screenshot = sys.argv[sys.argv.index("--screenshot") + 1]
    elif not os.environ.get("DISPLAY") or os.environ.get("XAUTHORITY", "").startswith("/tmp/xvfb-run"):
        screenshot = os.path.join(os.getcwd(), "demo.png")

    app = vela_.QGuiApplication(sys.argv[:1])
    view = vela_.QQuickView()
    view.engine().add_image_provider("thumbs", thumbnail)
    view.source = os.path.join(HERE, "demo.qml")
    root = view.root_object()
    print("vela_ offers:", ", ".join(n for n in dir(vela_) if not n.startswith("_")))

    height, width = 240, 320
    y, x = np.mgrid[0:height, 0:width]
    state = {"t": 0.0}

    def frame():
        t = state["t"]
        image = np.empty((height, width, 3), np.uint8)
        image[..., 0] = 128 + 127 * np.sin(x / 20.0 + t)
        image[..., 1] = 128 + 127 * np.sin(y / 15.0 - t)
        image[..., 2] = 128 + 127 * np.sin((x + y) / 30.0 + 2 * t)
        root.live.image = image

    xs = np.linspace(0, 320, 400)
    curve = vela.plot.line(root.plot, np.zeros(len(xs)), xs, color=(0.8, 0.1, 0.1), width=2)

    def plot():
        t = state["t"]
        curve.set_data(np.sin(xs / 25.0 + t) * np.cos(xs / 90.0), xs)
        root.plotCaption.text = "%s   t = %.1f" % (root.caption, t)

    def tick():
        state["t"] += 0.1 * root.speed
        frame()
        plot()
        vela_.QTimer.single_shot(30, tick)

    root.slider.moved.connect(lambda: setattr(root, "speed", root.slider.value))
    root.reset.clicked.connect(lambda: (state.update(t=0.0), setattr(root.status, "text", "reset")))
    root.field.textEdited.connect(lambda: setattr(root, "caption", root.field.text))
    tick()
    view.show()
    if screenshot:
        def shoot():
            from_window = view.grab_window()  # BGRA bytes
            write_png(screenshot, from_window[..., [2, 1, 0, 3]])
            print("screenshot written to", screenshot)
            app.quit()
        vela_.QTimer.single_shot(2000, shoot)
    sys.exit(app.exec())


def thumbnail(image_id, requested_size):
    """Thumbnails for image://thumbs/<n>, served from Python."""
    n = int(image_id)
    y, x = np.mgrid[0:48, 0:48]
    image = np.zeros((48, 48, 3), np.uint8)
    image[..., 0] = (x * 5 + n * 30) % 256
    image[..., 1] = (y * 5) % 256
    image[..., 2] = 255 - n * 30
    return image, (48, 48)


def write_png(path, rgba):
    try:
        from PIL import Image
    except ImportError:
        np.save(path + ".npy", rgba)
        print("Pillow is not installed: saved the pixels as", path + ".npy")
        return
    Image.fromarray(np.ascontiguousarray(rgba), "RGBA").save(path)


if __name__ == "__main__":
    main()
