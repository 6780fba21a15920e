"""A small HTTP/1.1 keep-alive server for the RPC transport tests.

    python3 http_test_server.py [--tls]

Listens on one free port on 127.0.0.1, 127.0.0.2 and ::1 (when the machine has IPv6), prints "PORT <n>" on the
first line of standard output and serves until it is killed. With --tls it serves HTTPS with a self-signed
certificate made at start for localhost, 127.0.0.1, 127.0.0.2 and ::1.

What it answers depends on the request path (the path of an absolute-form target too, as a proxy receives it):
    /echo        200 with a JSON-RPC reply whose "result" describes the request: "requestLine", "headers"
                 (name and value pairs in arrival order), "body" (the raw body as text), "peerPort" (the
                 client's port, which stays the same while a connection is reused), "connections" (how many
                 connections the server has accepted so far) and "requests" (how many requests it has read, this
                 one included). A request whose first JSON-RPC param is {"withoutReply": "close"} is read whole
                 and the connection closed without a byte of reply; "reset" the same, the connection reset. With
                 "reused": true in that param, only a request that is not the first of its connection ends so
                 (the same request sent again on a fresh connection is answered). A first param
                 {"rawReply": name} is answered with the bytes of RAW_REPLIES[name] instead, after which the
                 connection stays open for another request or is closed, as the entry says; with "reused": true,
                 only a request that is not the first of its connection is.
    /redirect    302 to /echo, with the body "moved"
    /drop        closes the connection without answering
    /cut/<n>     status n with a Content-Length of 100, then 10 bytes, then closes the connection
    /cut-head/<n>  the first n bytes of a 200 reply's head, blank line included, with no body (the head announces
                 2 bytes), then closes the connection
    /long-head-line/<n>  a 200 JSON-RPC reply whose head has a header line of n bytes, line end included
"""

import datetime
import http.server
import ipaddress
import json
import os
import socket
import ssl
import struct
import sys
import tempfile
import threading
import urllib.parse

LISTEN = ["127.0.0.1", "127.0.0.2", "::1"]

RESULT_OK = b'{"jsonrpc":"2.0","id":1,"result":"ok"}'
STATUS_OK = b"HTTP/1.1 200 OK\r\n"
CONTINUE_LINE = b"HTTP/1.1 100 Continue\r\n"
CONTINUE = CONTINUE_LINE + b"\r\n"
LENGTH_OK = b"Content-Length: %d\r\n" % len(RESULT_OK)
# Six header lines of 60,000 bytes each, over the 300 KiB that a client takes for a whole head: in one head, or
# three in an interim 100 head and three in the final one.
BIG_LINES = [b"X-Big-%d: %s\r\n" % (i, b"a" * 59_989) for i in range(6)]


def chunked_with_trailer(line_length):
    """A 200 reply whose chunked body ends with one trailer line of `line_length` bytes before its line end."""
    name = b"X-Tail: "
    return (STATUS_OK + b"Transfer-Encoding: chunked\r\n\r\n" + b"%x\r\n" % len(RESULT_OK) + RESULT_OK +
            b"\r\n0\r\n" + name + b"t" * (line_length - len(name)) + b"\r\n\r\n")


# Replies whose head or trailer a client may refuse, or that end inside their head, each with whether the connection
# closes after it.
RAW_REPLIES = {
    "header-without-colon": (STATUS_OK + b"Content-Type: application/json\r\nno colon\r\n" + LENGTH_OK +
                             b"\r\n" + RESULT_OK, False),
    "negative-content-length": (STATUS_OK + b"Content-Length: -5\r\n\r\n" + RESULT_OK, False),
    "text-content-length": (STATUS_OK + b"Content-Length: abc\r\n\r\n" + RESULT_OK, False),
    "nul-byte-in-a-header": (STATUS_OK + b"X-Nul: a\x00b\r\n" + LENGTH_OK + b"\r\n" + RESULT_OK, False),
    "head-over-300-kib": (STATUS_OK + b"".join(BIG_LINES) + LENGTH_OK + b"\r\n" + RESULT_OK, False),
    "continue-then-header-without-colon": (CONTINUE + STATUS_OK + b"no colon\r\n" + LENGTH_OK + b"\r\n" +
                                           RESULT_OK, False),
    "heads-over-300-kib-with-a-continue": (CONTINUE_LINE + b"".join(BIG_LINES[:3]) + b"\r\n" +
                                           STATUS_OK + b"".join(BIG_LINES[3:]) + LENGTH_OK + b"\r\n" + RESULT_OK,
                                           False),
    "continue-then-close": (CONTINUE, True),
    "status-line-cut": (b"HTTP/1.1 20", True),
    # 4,093 bytes before the line end is the most a trailer line may hold.
    "longest-trailer-line": (chunked_with_trailer(4_093), False),
    "trailer-line-too-long": (chunked_with_trailer(4_094), False),
}
connections = 0
requests = 0
connections_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        global connections
        super().setup()
        self.read_on_connection = 0
        with connections_lock:
            connections += 1

    def log_message(self, *args):
        pass

    def reply(self, status, body, extra_headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra_headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def asked(self, request):
        """The request's first param when it is an object that applies to this request (one marked "reused" applies
        only to a request that is not the first of its connection), else {}."""
        params = request.get("params")
        ask = params[0] if isinstance(params, list) and params and isinstance(params[0], dict) else {}
        if ask.get("reused") and self.read_on_connection == 1:
            return {}
        return ask

    def ends_without_reply(self, request):
        """How the request's first param asks the connection to end without a reply, if it does: "close" or
        "reset"."""
        ending = self.asked(request).get("withoutReply")
        return ending if ending in ("close", "reset") else None

    def do_POST(self):
        global requests
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.read_on_connection += 1
        with connections_lock:
            requests += 1
            read = requests
        path = urllib.parse.urlsplit(self.path).path
        if path == "/echo":
            try:
                request = json.loads(body)
            except ValueError:
                request = None
            if not isinstance(request, dict):
                request = {}
            ending = self.ends_without_reply(request)
            if ending is not None:
                self.close_connection = True
                if ending == "reset":
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    self.connection.close()
                else:
                    self.connection.shutdown(socket.SHUT_RDWR)
                return
            raw = RAW_REPLIES.get(self.asked(request).get("rawReply"))
            if raw is not None:
                reply, close = raw
                try:
                    self.wfile.write(reply)
                    self.wfile.flush()
                except OSError:  # a client that refuses the head may drop the connection before it has all
                    self.close_connection = True
                    return
                if close:
                    self.close_connection = True
                    self.connection.shutdown(socket.SHUT_RDWR)
                return
            with connections_lock:
                accepted = connections
            result = {
                "requestLine": self.requestline,
                "headers": [[name, value] for name, value in self.headers.items()],
                "body": body.decode("utf-8", "replace"),
                "peerPort": self.client_address[1],
                "connections": accepted,
                "requests": read,
            }
            request_id = request.get("id")
            reply = {"jsonrpc": "2.0", "id": request_id, "result": result}
            self.reply(200, json.dumps(reply).encode(), [("Content-Type", "application/json")])
        elif path == "/redirect":
            self.reply(302, b"moved", [("Location", "/echo")])
        elif path == "/drop":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif path.startswith("/cut/"):
            self.send_response(int(path[len("/cut/"):]))
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b'{"result":')
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif path.startswith("/cut-head/"):
            head = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n"
            self.wfile.write(head[:int(path[len("/cut-head/"):])])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif path.startswith("/long-head-line/"):
            name = "X-Long"
            value = "a" * (int(path[len("/long-head-line/"):]) - len(name) - len(": \r\n"))
            self.close_connection = True  # a client that refuses the head drops the connection, unread data and all
            try:
                self.reply(200, RESULT_OK, [(name, value)])
            except OSError:
                pass
        else:
            self.reply(404, b"no such test path")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def self_signed_context(folder):
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "velmo transport test")])
    now = datetime.datetime.now(datetime.timezone.utc)
    names = [x509.DNSName("localhost")] + [x509.IPAddress(ipaddress.ip_address(a)) for a in LISTEN]
    certificate = (
        x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=1))
        .add_extension(x509.SubjectAlternativeName(names), critical=False)
        .sign(key, hashes.SHA256())
    )
    cert_path = os.path.join(folder, "cert.pem")
    key_path = os.path.join(folder, "key.pem")
    with open(cert_path, "wb") as f:
        f.write(certificate.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_path, key_path)
    return context


def main():
    context = None
    if "--tls" in sys.argv[1:]:
        with tempfile.TemporaryDirectory() as folder:
            context = self_signed_context(folder)
    servers = []
    port = 0
    for address in LISTEN:
        family = socket.AF_INET6 if ":" in address else socket.AF_INET
        Server.address_family = family
        try:
            server = Server((address, port), Handler)
        except OSError:
            if family == socket.AF_INET6:
                continue  # no IPv6 on this machine
            raise
        port = server.server_address[1]
        if context is not None:
            server.socket = context.wrap_socket(server.socket, server_side=True)
        servers.append(server)
    for server in servers[1:]:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"PORT {port}", flush=True)
    servers[0].serve_forever()


if __name__ == "__main__":
    main()
