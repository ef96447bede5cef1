"""Helpers shared by the tests: scenes, fresh interpreters, models, pixels."""
