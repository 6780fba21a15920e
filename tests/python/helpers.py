"""Assertions shared by the test files: the forms in which VelmoException is raised."""

import pytest

from velmo_py_cdk import VelmoException

ATTRIBUTES = ("code", "message", "category")


def raises_coded(message, code):
    """The argument-check form: the bare message, with the attributes code, message and category "Unknown"."""

    def attributes_ok(error):
        return (error.code, error.message, error.category) == (code, message, "Unknown")

    return _Raises(message, attributes_ok)


def raises_text(text):
    """The mapped form ("[{category}:{code}] {message}") and the plain form: the text alone, no attributes."""

    def attributes_ok(error):
        return not any(hasattr(error, name) for name in ATTRIBUTES)

    return _Raises(text, attributes_ok)


class _Raises:
    def __init__(self, text, attributes_ok):
        self._text = text
        self._attributes_ok = attributes_ok
        self._raises = pytest.raises(VelmoException)

    def __enter__(self):
        self._info = self._raises.__enter__()
        return self._info

    def __exit__(self, *exc):
        suppressed = self._raises.__exit__(*exc)
        error = self._info.value
        assert error.args == (self._text,)
        assert self._attributes_ok(error), f"unexpected attributes on {error!r}"
        return suppressed
