"""HTTP/1.1 on the loopback address: JSON-RPC 2.0 on POST to any path outside /__control, and the control paths.

One thread per connection, connections kept alive, Nagle off, a listen backlog of 128. The node never gives up
on what it is sent: a request that is not HTTP gets a 400 (a body above MAX_BODY_BYTES a 413) with the JSON-RPC
invalid-request error and the connection is closed; a body that is not JSON gets the parse error, nesting
deeper than MAX_JSON_DEPTH the invalid-request error, anything that fails inside a method the internal error.
An idle connection is closed after IDLE_TIMEOUT_S seconds, so no reader can hold a thread for ever."""

import binascii
import http
import json
import re
import socketserver
import time

import base58
import ledger as ledger_module
import methods as rpc
import threshold
from accounts import MAX_ACCOUNT_SPACE, SYSTEM_PROGRAM_ID, U64_MAX, Account
from control import KnobError, Knobs, RequestLog, http_body

CONTROL_PATH = "/__control"
LISTEN_BACKLOG = 128
IDLE_TIMEOUT_S = 120
MAX_LINE_BYTES = 8192
MAX_HEADERS = 100
MAX_BODY_BYTES = 16 * 1024 * 1024
MAX_JSON_DEPTH = 128
JSON_TYPE = "application/json"


class HttpError(Exception):
    """A request that is not HTTP the node can read: answered with `status` and the JSON-RPC invalid-request
    error, then the connection closes."""

    def __init__(self, status, text):
        super().__init__(text)
        self.status = status
        self.text = text


class Request:
    def __init__(self, method, target, version, headers, body):
        self.method = method
        self.path = target.split("?", 1)[0]
        self.headers = headers
        self.body = body
        connection = self.header("connection").lower()
        self.keep_alive = connection != "close" if version == "HTTP/1.1" else connection == "keep-alive"

    def header(self, name):
        for key, value in reversed(self.headers):
            if key.lower() == name:
                return value
        return ""


def _read_line(rfile, status):
    line = rfile.readline(MAX_LINE_BYTES + 1)
    if len(line) > MAX_LINE_BYTES:
        raise HttpError(status, "line too long")
    return line


def _read_chunked(rfile):
    body = bytearray()
    while True:
        size_line = _read_line(rfile, 400).split(b";", 1)[0].strip()
        try:
            size = int(size_line, 16)
        except ValueError:
            raise HttpError(400, "malformed chunk size") from None
        if len(body) + size > MAX_BODY_BYTES:
            raise HttpError(413, "request body too large")
        if size == 0:
            while _read_line(rfile, 400) not in (b"\r\n", b"\n", b""):
                pass  # trailer fields are read and dropped
            return bytes(body)
        chunk = rfile.read(size)
        if len(chunk) < size:
            raise HttpError(400, "truncated chunk")
        body += chunk
        _read_line(rfile, 400)


def read_request(rfile, wfile):
    """The next request of the connection, or None when the peer has closed it."""
    line = _read_line(rfile, 414)
    if line in (b"\r\n", b"\n"):  # one empty line before a request is tolerated
        line = _read_line(rfile, 414)
    if not line:
        return None
    parts = line.decode("latin-1").rstrip("\r\n").split(" ")
    if len(parts) != 3 or parts[2] not in ("HTTP/1.1", "HTTP/1.0"):
        raise HttpError(400, "malformed request line")
    headers = []
    while True:
        line = _read_line(rfile, 431)
        if not line:
            return None
        if line in (b"\r\n", b"\n"):
            break
        if len(headers) == MAX_HEADERS:
            raise HttpError(431, "too many header fields")
        name, colon, value = line.decode("latin-1").partition(":")
        if not colon or not name or name != name.strip():
            raise HttpError(400, "malformed header field")
        headers.append((name, value.strip()))
    request = Request(parts[0], parts[1], parts[2], headers, b"")
    if request.header("expect").lower() == "100-continue":
        wfile.write(b"HTTP/1.1 100 Continue\r\n\r\n")
    encoding = request.header("transfer-encoding").lower()
    if encoding:
        if encoding != "chunked":
            raise HttpError(501, "unsupported transfer encoding")
        request.body = _read_chunked(rfile)
        return request
    length = request.header("content-length") or "0"
    if not length.isascii() or not length.isdigit():
        raise HttpError(400, "malformed Content-Length")
    if int(length) > MAX_BODY_BYTES:
        raise HttpError(413, "request body too large")
    request.body = rfile.read(int(length))
    return request if len(request.body) == int(length) else None


def _reason(status):
    try:
        return http.HTTPStatus(status).phrase
    except ValueError:  # a status a knob chose that has no registered phrase
        return "Status"


def write_response(wfile, status, body, content_type, keep_alive, body_bytes_sent=None, headers=()):
    """Writes the reply, `headers` ([name, value] pairs) after the node's own; with `body_bytes_sent`, only that
    many bytes of its body, though the head gives them all."""
    reason = _reason(status)
    head = f"HTTP/1.1 {status} {reason}\r\nContent-Type: {content_type}\r\nContent-Length: {len(body)}\r\n"
    head += "".join(f"{name}: {value}\r\n" for name, value in headers)
    if not keep_alive:
        head += "Connection: close\r\n"
    wfile.write(head.encode("latin-1") + b"\r\n" + body[:body_bytes_sent])


# JSON.

_STRUCTURE = re.compile(rb'["\\\[\]{}]')


def nesting_within(body, limit):
    """Whether arrays and objects nest at most `limit` deep, found before any parsing (the parser recurses)."""
    if body.count(b"[") + body.count(b"{") <= limit:
        return True  # the common case, answered without a scan: too few brackets to nest deeper
    depth, in_string, escaped_until = 0, False, -1
    for match in _STRUCTURE.finditer(body):
        position = match.start()
        if position < escaped_until:
            continue
        character = body[position]
        if in_string:
            if character == 0x5C:
                escaped_until = position + 2
            elif character == 0x22:
                in_string = False
        elif character == 0x22:
            in_string = True
        elif character in b"[{":
            depth += 1
            if depth > limit:
                return False
        elif character in b"]}":
            depth -= 1
    return True


def _refuse_constant(name):
    raise ValueError(f"{name} is not JSON")


def _unique_keys(pairs):
    result = dict(pairs)
    if len(result) != len(pairs):
        raise ValueError("duplicate key")
    return result


_DECODER = json.JSONDecoder(parse_constant=_refuse_constant, object_pairs_hook=_unique_keys)


def parse_json(body):
    """Strict JSON: UTF-8, no NaN or Infinity, no key twice in one object."""
    return _DECODER.decode(body.decode("utf-8"))


def dump_json(value):
    return json.dumps(value, separators=(",", ":")).encode()


class Node:
    """Everything a request can reach: the ledger, the methods, the knobs and the request log."""

    def __init__(self, port):
        self.port = port
        self.ledger = ledger_module.Ledger()
        self.methods = rpc.Methods(self.ledger, port)
        self.knobs = Knobs()
        self.log = RequestLog()

    def handle(self, request, wfile):
        """Answers one request; returns whether the connection stays open."""
        if request.path == CONTROL_PATH or request.path.startswith(CONTROL_PATH + "/"):
            status, reply = self._control(request)
            write_response(wfile, status, dump_json(reply), JSON_TYPE, request.keep_alive)
            return request.keep_alive
        if request.method != "POST":
            write_response(wfile, 405, dump_json({"error": "JSON-RPC takes POST"}), JSON_TYPE, request.keep_alive)
            return request.keep_alive
        return self._json_rpc(request, wfile)

    # JSON-RPC.

    def _json_rpc(self, request, wfile):
        envelope, error = self._envelope(request.body)
        method = envelope.get("method") if isinstance(envelope, dict) else None
        request_id = envelope.get("id") if isinstance(envelope, dict) else None
        self.log.add(request.path, request.headers, request.body, method if isinstance(method, str) else None,
                     request_id)
        knob = self.knobs.take(method) if error is None else None
        cut_after = None
        if knob and knob["kind"] == "close":
            if knob["afterBytes"] is None:
                return False
            cut_after, knob = knob["afterBytes"], None
        if knob and knob["kind"] == "http":
            write_response(wfile, knob["status"], http_body(knob), knob["contentType"], request.keep_alive,
                           headers=knob["headers"])
            return request.keep_alive
        if knob and knob["kind"] == "delay":
            time.sleep(knob["ms"] / 1000)
            knob = None
        if error is None and "id" not in envelope:
            self._run(method, envelope, knob)  # a notification: run, answer nothing
            write_response(wfile, 204, b"", JSON_TYPE, request.keep_alive)
            return request.keep_alive
        reply = {"jsonrpc": "2.0", "id": request_id if error is None else None}
        if knob and knob["kind"] == "rpcError":
            reply["error"] = {key: knob[key] for key in ("code", "message", "data") if key in knob}
        elif knob and knob["kind"] == "result":
            reply["result"] = knob["result"]
        else:
            outcome = error or self._run(method, envelope, knob)
            reply.update(outcome)
        if cut_after is not None:
            # The head announces the whole body; the connection closes after part of it.
            write_response(wfile, 200, dump_json(reply), JSON_TYPE, False, cut_after)
            return False
        write_response(wfile, 200, dump_json(reply), JSON_TYPE, request.keep_alive)
        return request.keep_alive

    @staticmethod
    def _envelope(body):
        """(the request object, None) or (whatever parsed, the error member of the reply)."""
        if not nesting_within(body, MAX_JSON_DEPTH):
            return None, _error(rpc.INVALID_REQUEST, f"Invalid Request: nested deeper than {MAX_JSON_DEPTH}")
        try:
            envelope = parse_json(body)
        except (ValueError, RecursionError):
            return None, _error(rpc.PARSE_ERROR, "Parse error")
        if isinstance(envelope, list):
            return None, _error(rpc.INVALID_REQUEST, "Invalid Request: batch requests are not supported")
        if not isinstance(envelope, dict) or envelope.get("jsonrpc") != "2.0":
            return envelope, _error(rpc.INVALID_REQUEST, 'Invalid Request: "jsonrpc" must be "2.0"')
        if not isinstance(envelope.get("method"), str):
            return envelope, _error(rpc.INVALID_REQUEST, 'Invalid Request: "method" must be a string')
        request_id = envelope.get("id")
        if request_id is not None and (type(request_id) is not int and not isinstance(request_id, str)):
            return envelope, _error(rpc.INVALID_REQUEST, 'Invalid Request: "id" must be a number, a string or null')
        if not isinstance(envelope.get("params", []), (list, dict)):
            return envelope, _error(rpc.INVALID_REQUEST, 'Invalid Request: "params" must be an array or an object')
        return envelope, None

    def _run(self, method, envelope, knob):
        try:
            return {"result": self.methods.call(method, envelope.get("params", []), knob)}
        except rpc.RpcError as failure:
            return {"error": failure.error_object()}
        except Exception as failure:  # noqa: BLE001 - a fault of the node must not take the node down
            return _error(rpc.INTERNAL_ERROR, f"Internal error: {type(failure).__name__}: {failure}")

    # Control.

    def _control(self, request):
        route = (request.method, request.path[len(CONTROL_PATH):])
        try:
            if route == ("GET", "/info"):
                return 200, self._info()
            if route == ("GET", "/knobs"):
                return 200, {"knobs": self.knobs.list()}
            if route == ("POST", "/knobs"):
                return 200, {"id": self.knobs.add(parse_json(request.body))}
            if route == ("DELETE", "/knobs"):
                return 200, {"cleared": self.knobs.clear()}
            if route == ("GET", "/requests"):
                return 200, {"requests": self.log.list()}
            if route == ("DELETE", "/requests"):
                return 200, {"cleared": self.log.clear()}
            if route == ("POST", "/accounts"):
                return 200, self._seed(parse_json(request.body))
            if route == ("POST", "/reset"):
                return 200, {"knobs": self.knobs.clear(), "requests": self.log.clear()}
        except (KnobError, ValueError, RecursionError) as failure:
            return 400, {"error": str(failure)}
        return 404, {"error": f"no control path {request.method} {request.path}"}

    def _info(self):
        return {"faucet": {"pubkey": base58.encode(self.ledger.faucet_pubkey),
                           "seed": ledger_module.FAUCET_SEED.hex()},
                "thresholdSecret": threshold.THRESHOLD_SECRET_BYTES.hex(),
                "thresholdPublicKey": threshold.THRESHOLD_PUBLIC_KEY.hex(),
                "configHashPrefix": ledger_module.CONFIG_HASH_PREFIX,
                "feePerSignature": ledger_module.FEE_PER_SIGNATURE,
                "validFromWindowMs": {"past": ledger_module.VALID_FROM_PAST_MS,
                                      "future": ledger_module.VALID_FROM_FUTURE_MS},
                "methods": rpc.served_methods()}

    def _seed(self, body):
        """{"pubkey", "kelvin", "owner"?, "data"? (base64), "executable"?}: sets the account as given."""
        if not isinstance(body, dict) or set(body) - {"pubkey", "kelvin", "owner", "data", "executable"}:
            raise ValueError('an account is {"pubkey", "kelvin", "owner"?, "data"?, "executable"?}')
        key = base58.decode(body.get("pubkey"), 32)
        owner = base58.decode(body["owner"], 32) if "owner" in body else SYSTEM_PROGRAM_ID
        kelvin = body.get("kelvin")
        executable = body.get("executable", False)
        if type(kelvin) is not int or not 0 <= kelvin <= U64_MAX or type(executable) is not bool:
            raise ValueError("`kelvin` must be an unsigned 64-bit integer and `executable` a boolean")
        data = binascii.a2b_base64(body.get("data", "").encode("ascii"), strict_mode=True)
        if len(data) > MAX_ACCOUNT_SPACE:
            raise ValueError(f"`data` holds more than {MAX_ACCOUNT_SPACE} bytes")
        self.ledger.seed_account(key, Account(kelvin, owner, bytearray(data), executable))
        return {"pubkey": base58.encode(key)}


def _error(code, message):
    return {"error": {"code": code, "message": message}}


class _Handler(socketserver.StreamRequestHandler):
    disable_nagle_algorithm = True
    timeout = IDLE_TIMEOUT_S

    def handle(self):
        node = self.server.node
        while True:
            try:
                request = read_request(self.rfile, self.wfile)
                if request is None or not node.handle(request, self.wfile):
                    return
            except HttpError as failure:
                error = _error(rpc.INVALID_REQUEST, f"Invalid Request: {failure.text}")
                reply = {"jsonrpc": "2.0", "id": None, **error}
                write_response(self.wfile, failure.status, dump_json(reply), JSON_TYPE, False)
                return
            except OSError:  # the peer went away or stayed idle too long
                return


class _Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = LISTEN_BACKLOG


def bind(port):
    """A server bound to 127.0.0.1:`port` (0: a free port) and listening, with its node."""
    server = _Server(("127.0.0.1", port), _Handler)
    server.node = Node(server.server_address[1])
    return server
