"""The checks of request params: each request record is declared once as a list of (key, kind, required) and
read by one function, which refuses what the node would: a missing required key, an undeclared key, a value of
the wrong kind or out of range, and, for the records sent as params, a first key other than "version" or a
version other than 0. An optional key may be absent or null. Failures are ParamError with a text that names
the key's path."""

import base58


class ParamError(ValueError):
    pass


def _fail(path, text):
    raise ParamError(f"`{path}`: {text}" if path else text)


def unsigned(bits):
    limit = 2**bits - 1

    def read(value, path):
        if type(value) is not int or not 0 <= value <= limit:
            _fail(path, f"expected an integer from 0 to {limit}")
        return value
    return read


U8, U16, U32, U64 = unsigned(8), unsigned(16), unsigned(32), unsigned(64)


def boolean(value, path):
    if type(value) is not bool:
        _fail(path, "expected a boolean")
    return value


def text(value, path):
    if not isinstance(value, str):
        _fail(path, "expected a string")
    return value


def one_of(*texts):
    def read(value, path):
        if value not in texts:
            _fail(path, "expected one of " + ", ".join(f'"{t}"' for t in texts))
        return value
    return read


def _base58(size, what):
    def read(value, path):
        text(value, path)
        try:
            return base58.decode(value, size)
        except ValueError:
            _fail(path, f"expected the base58 text of a {what}")
    return read


PUBKEY = _base58(32, "32-byte public key")
HASH = _base58(32, "32-byte hash")
SIGNATURE = _base58(64, "64-byte signature")


def list_of(kind, limit):
    def read(value, path):
        if not isinstance(value, list):
            _fail(path, "expected an array")
        if len(value) > limit:
            _fail(path, f"at most {limit} elements")
        return [kind(element, f"{path}[{index}]") for index, element in enumerate(value)]
    return read


class Record:
    """A request record: `fields` is a list of (key, kind, required). `versioned` records are the params
    element itself and begin with "version"."""

    def __init__(self, name, fields, versioned=False):
        self.name = name
        self.versioned = versioned
        self.fields = ([("version", U16, True)] if versioned else []) + fields
        self._kinds = {key: (kind, required) for key, kind, required in self.fields}

    def __call__(self, value, path=""):
        if not isinstance(value, dict):
            _fail(path, f"expected an object ({self.name})")
        prefix = f"{path}." if path else ""
        if self.versioned:
            if next(iter(value), None) != "version":
                _fail(path, 'the first key must be "version"')
            if value["version"] != 0 or type(value["version"]) is not int:
                _fail(f"{prefix}version", "only version 0 is known")
        for key in value:
            if key not in self._kinds:
                _fail(path, f"unknown field `{key}`")
        read = {}
        for key, (kind, required) in self._kinds.items():
            item = value.get(key)
            if item is None:
                if required:
                    _fail(path, f"missing field `{key}`")
                read[key] = None
            else:
                read[key] = kind(item, prefix + key)
        return read


def tagged(tag_key, variants):
    """A tagged enumeration: an object whose `tag_key` names the variant, whose other keys are that variant's
    Record."""
    def read(value, path):
        if not isinstance(value, dict):
            _fail(path, "expected an object")
        tag = value.get(tag_key)
        record = variants.get(tag)
        if record is None:
            _fail(f"{path}.{tag_key}", "expected one of " + ", ".join(f'"{t}"' for t in variants))
        fields = record({key: item for key, item in value.items() if key != tag_key}, path)
        return {tag_key: tag, **fields}
    return read


def single(record):
    """Params of one element, that record."""
    def read(params):
        if not isinstance(params, list) or len(params) != 1:
            raise ParamError(f"expected params of one element ({record.name})")
        return record(params[0])
    return read


def null_only(params):
    """Params of one element, null."""
    if params != [None]:
        raise ParamError("expected params [null]")
    return None
