"""What tests set and read over the control paths: knobs that change the next replies, and the log of the
JSON-RPC requests that arrived.

A knob is a JSON object {"kind": ..., "method": ..., "count": ..., and the kind's own members}. It applies to
the next `count` requests (default 1) whose wire method is `method` (any method when it is absent or null),
and is used up after them. Each request consumes at most one knob: the oldest one that applies to it.

    kind               own members                        effect on a request it applies to
    http               status (200-599), body="" or       answered with that HTTP status and body; not run
                       bodyBase64 (its bytes),
                       contentType="text/plain",
                       headers=[] ([name, value] pairs
                       after the node's own)
    rpcError           code, message, data (optional;     answered with that JSON-RPC error object; not run
                       included whenever given, null too)
    result             result                             answered with that "result"; not run
    delay              ms                                 run and answered ms milliseconds late
    close              afterBytes (optional)              the connection is closed without a reply; not run.
                                                          With afterBytes: run, and closed after the reply's
                                                          head and that many bytes of its body
    pending            -                                  getSignatureStatuses leaves out every status, and
                                                          getTransaction answers null
    notExecuted        -                                  statuses show executed false without err, and
                                                          getTransaction shows block_height 0, no err
    transactionError   error (a transaction error's JSON  the transaction is decoded and recorded with that
                       form, taken as given)              error instead of being run

pending and notExecuted apply only to getSignatureStatuses and getTransaction, transactionError only to
sendTransaction and requestAirdrop (with "method" absent: to both of its methods)."""

import binascii
import collections
import itertools
import re
import threading

from methods import STATUS_KNOB_METHODS, TRANSACTION_KNOB_METHODS

KIND_METHODS = {"pending": STATUS_KNOB_METHODS, "notExecuted": STATUS_KNOB_METHODS,
                "transactionError": TRANSACTION_KNOB_METHODS}
KIND_MEMBERS = {
    "http": {"status": True, "body": False, "bodyBase64": False, "contentType": False, "headers": False},
    "rpcError": {"code": True, "message": True, "data": False},
    "result": {"result": True},
    "delay": {"ms": True},
    "close": {"afterBytes": False},
    "pending": {},
    "notExecuted": {},
    "transactionError": {"error": True},
}
COMMON_MEMBERS = ("kind", "method", "count")
HEADER_NAME = re.compile(r"[!#$%&'*+.^_`|~0-9A-Za-z-]+")
MAX_DELAY_MS = 600_000
# The log keeps the latest requests only, so that a long run (a benchmark) cannot fill the node's memory.
MAX_LOGGED_REQUESTS = 10_000


class KnobError(ValueError):
    pass


def _integer(value, key, low, high):
    if type(value) is not int or not low <= value <= high:
        raise KnobError(f"`{key}` must be an integer from {low} to {high}")
    return value


def validate_knob(knob):
    """The knob with its defaults filled in, or KnobError."""
    if not isinstance(knob, dict):
        raise KnobError("a knob is a JSON object")
    kind = knob.get("kind")
    members = KIND_MEMBERS.get(kind)
    if members is None:
        raise KnobError("`kind` must be one of " + ", ".join(KIND_MEMBERS))
    for key in knob:
        if key not in COMMON_MEMBERS and key not in members:
            raise KnobError(f"unknown member `{key}` for a {kind} knob")
    for key, required in members.items():
        if required and key not in knob:
            raise KnobError(f"a {kind} knob needs `{key}`")
    method = knob.get("method")
    if method is not None and not isinstance(method, str):
        raise KnobError("`method` must be a string or null")
    allowed = KIND_METHODS.get(kind)
    if allowed and method is not None and method not in allowed:
        raise KnobError(f"a {kind} knob applies only to " + " and ".join(allowed))
    checked = {"kind": kind, "method": method, "count": _integer(knob.get("count", 1), "count", 1, 2**31)}
    if kind == "http":
        # Not 1xx: those are interim replies, after which a client would wait for a final one that never comes.
        checked["status"] = _integer(knob["status"], "status", 200, 599)
        checked["body"] = knob.get("body", "")
        checked["contentType"] = knob.get("contentType", "text/plain")
        if not isinstance(checked["body"], str) or not isinstance(checked["contentType"], str):
            raise KnobError("`body` and `contentType` must be strings")
        if "bodyBase64" in knob:
            if "body" in knob:
                raise KnobError("a http knob takes `body` or `bodyBase64`, not both")
            checked["bodyBase64"] = knob["bodyBase64"]
            http_body(checked)  # refused here, not when a request meets it
        checked["headers"] = _headers(knob.get("headers", []))
    elif kind == "rpcError":
        checked["code"] = _integer(knob["code"], "code", -2**63, 2**63 - 1)
        if not isinstance(knob["message"], str):
            raise KnobError("`message` must be a string")
        checked["message"] = knob["message"]
        if "data" in knob:
            checked["data"] = knob["data"]
    elif kind == "close":
        checked["afterBytes"] = _integer(knob["afterBytes"], "afterBytes", 0, 2**31) if "afterBytes" in knob else None
    elif kind == "delay":
        checked["ms"] = _integer(knob["ms"], "ms", 0, MAX_DELAY_MS)
    elif kind in ("result", "transactionError"):
        key = "result" if kind == "result" else "error"
        checked[key] = knob[key]
    return checked


def _headers(value):
    """A http knob's extra header lines: [name, value] pairs of texts, a name of token characters and no line break
    in either (any length: a test may send a header line that a client refuses)."""
    if not isinstance(value, list) or not all(isinstance(pair, list) and len(pair) == 2 and
                                              all(isinstance(part, str) for part in pair) for pair in value):
        raise KnobError("`headers` must be a list of [name, value] pairs of strings")
    for name, text in value:
        if not HEADER_NAME.fullmatch(name) or "\r" in text or "\n" in text or max(text, default="\0") > "\xff":
            raise KnobError("a header name must be a token, and its value Latin-1 text without a line break")
    return [tuple(pair) for pair in value]


def http_body(knob):
    """The bytes a http knob answers with: `bodyBase64` decoded (bytes that no text carries, ill-formed UTF-8 say),
    else `body` in UTF-8."""
    if "bodyBase64" not in knob:
        return knob["body"].encode()
    try:
        return binascii.a2b_base64(knob["bodyBase64"].encode("ascii"), strict_mode=True)
    except (AttributeError, UnicodeEncodeError, binascii.Error):
        raise KnobError("`bodyBase64` must be base64 text") from None


class Knobs:
    def __init__(self):
        self._lock = threading.Lock()
        self._knobs = []
        self._ids = itertools.count(1)

    def add(self, knob):
        knob = {"id": next(self._ids), **validate_knob(knob)}
        with self._lock:
            self._knobs.append(knob)
        return knob["id"]

    def take(self, method):
        """The knob for one request of `method` (a copy), or None; counts it used."""
        with self._lock:
            for knob in self._knobs:
                allowed = KIND_METHODS.get(knob["kind"])
                if (knob["method"] is None or knob["method"] == method) and (allowed is None or method in allowed):
                    knob["count"] -= 1
                    if not knob["count"]:
                        self._knobs.remove(knob)
                    return dict(knob)
        return None

    def list(self):
        with self._lock:
            return [dict(knob) for knob in self._knobs]

    def clear(self):
        with self._lock:
            cleared = len(self._knobs)
            self._knobs.clear()
            return cleared


class RequestLog:
    def __init__(self):
        self._lock = threading.Lock()
        self._entries = collections.deque(maxlen=MAX_LOGGED_REQUESTS)
        self._sequence = itertools.count(1)

    def add(self, path, headers, body, method, request_id):
        entry = {"method": method, "id": request_id, "path": path,
                 "headers": [[name, value] for name, value in headers], "body": body.decode("utf-8", "replace")}
        with self._lock:
            # Numbered under the lock, so that the numbers follow the log's order.
            self._entries.append({"seq": next(self._sequence), **entry})

    def list(self):
        with self._lock:
            return list(self._entries)

    def clear(self):
        with self._lock:
            cleared = len(self._entries)
            self._entries.clear()
            return cleared
