"""Shared by the test files: the forms in which VelmoException is raised, the argument error that names its
parameter, and arguments that call back into the module while a method holds its borrow."""

import os
import socket
import subprocess
import sys

import pytest

from velmo_py_cdk import VelmoException

ATTRIBUTES = ("code", "message", "category")

# The sanitizer run preloads the address sanitizer. Its allocator keeps freed memory in quarantine (resident memory
# is no measure of leaks there) and does not hold its locks across fork().
UNDER_ADDRESS_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")

# What a call of a client whose URL has no scheme raises.
NEEDS_SCHEME = 'Network error: invalid URL: no scheme (an endpoint URL starts with "http://" or "https://")'
# A header line over the 100 KiB that the HTTP client takes, as a knob's `headers` member, and what a call meets.
LONG_HEAD_LINE = ["X-Long", "a" * 200_000]
HEAD_REFUSED = ("Network error: Reply head refused: one of its lines is longer than the kit accepts (100 KiB or more, "
                "line end included)")


def raises_coded(message, code):
    """The argument-check form: the bare message, with the attributes code, message and category "Unknown"."""

    def attributes_ok(error):
        return (error.code, error.message, error.category) == (code, message, "Unknown")

    return _Raises(VelmoException, message, attributes_ok)


def raises_text(text):
    """The mapped form ("[{category}:{code}] {message}") and the plain form: the text alone, no attributes."""

    def attributes_ok(error):
        return not any(hasattr(error, name) for name in ATTRIBUTES)

    return _Raises(VelmoException, text, attributes_ok)


def raises_noted(error, message, parameter):
    """An argument that cannot be bound or converted: exactly `error` (TypeError, OverflowError, RuntimeError)
    with the bare message, and the note naming the parameter."""

    def noted(raised):
        return getattr(raised, "__notes__", None) == [f"while processing '{parameter}'"]

    return _Raises(error, message, noted)


class _Raises:
    def __init__(self, error, text, form_ok):
        self._error = error
        self._text = text
        self._form_ok = form_ok
        self._raises = pytest.raises(error)

    def __enter__(self):
        self._info = self._raises.__enter__()
        return self._info

    def __exit__(self, *exc):
        suppressed = self._raises.__exit__(*exc)
        error = self._info.value
        assert type(error) is self._error
        assert error.args == (self._text,)
        assert self._form_ok(error), f"unexpected notes or attributes on {error!r}"
        return suppressed


class ReentrantSequence:
    """A one-item byte sequence whose item calls `callback` while it is converted."""

    def __init__(self, callback):
        self._callback = callback

    def __len__(self):
        return 1

    def __getitem__(self, index):
        if index != 0:
            raise IndexError(index)
        self._callback()
        return 0


class ReentrantIndex:
    """An index (0) whose conversion calls `callback`."""

    def __init__(self, callback):
        self._callback = callback

    def __index__(self):
        self._callback()
        return 0


def closed_port():
    """A port of the loopback address that nobody listens on (bound once, then released)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def printed_by_subprocess(code, *args, timeout=120):
    """Runs `code` in a fresh interpreter, with `args` as its arguments, and returns what it printed. A blocking kit call holds the interpreter
    lock, so a call that may hang or crash is only ever waited on in another process, for at most `timeout`
    seconds (subprocess.run kills it then and raises TimeoutExpired)."""
    done = subprocess.run([sys.executable, "-c", code, *args], capture_output=True, text=True, timeout=timeout)
    assert done.returncode == 0, f"exit status {done.returncode}: {done.stderr}"
    return done.stdout.strip()


# Files that a reader must refuse without reading them: a FIFO that nobody writes to (a plain read would wait for
# ever with the interpreter lock held), an endless device, and a sparse file one byte over the reader's limit.
UNREADABLE_KINDS = ("fifo", "device", "too-large")


def place_unreadable(path, kind, limit):
    """Puts a file of `kind` at `path`; returns the reader's text for it."""
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "device":
        path.symlink_to("/dev/zero")
    else:
        with open(path, "wb") as sparse:
            sparse.truncate(limit + 1)
        return f"file is larger than {limit} bytes"
    return "not a regular file"
