"""Pixels as grab_window and the painter tests answer them: blue, green, red, alpha bytes."""
RED, GREEN, BLUE, WHITE = [0, 0, 255, 255], [0, 255, 0, 255], [255, 0, 0, 255], [255, 255, 255, 255]
