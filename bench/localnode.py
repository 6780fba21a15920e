"""Benchmark of the local node (not a test): the time per request of a small method over one keep-alive
connection, so that the kit's benchmarks can tell whether the node limits them.

    python bench/localnode.py

The reference is the least a Python HTTP/1.1 server costs: the standard library's http.server answering a
fixed reply on a keep-alive connection. Both servers run in processes of their own on the benchmarks' CPU (see
harness.py), the client is the same raw-socket loop for both, and rounds alternate. The ratio is the
reference's time over the node's (higher is better)."""

import socket
import subprocess
import sys
import textwrap
import time

from harness import ROOT, Measured, compare

sys.path.insert(0, str(ROOT / "tools"))
from localnode.launcher import LocalNode  # noqa: E402

REQUESTS_PER_ROUND = 2000
BODIES = {
    "getHealth": b'{"jsonrpc":"2.0","id":1,"method":"getHealth","params":[{"version":0}]}',
    "getBalance": b'{"jsonrpc":"2.0","id":1,"method":"getBalance","params":[{"version":0,'
                  b'"address":"11111111111111111111111111111111"}]}',
}

REFERENCE_SERVER = textwrap.dedent("""
    import http.server
    REPLY = b'{"jsonrpc":"2.0","id":1,"result":"ok"}'
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        disable_nagle_algorithm = True
        def do_POST(self):
            self.rfile.read(int(self.headers["Content-Length"]))
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(REPLY)))
            self.end_headers()
            self.wfile.write(REPLY)
        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("PORT", server.server_address[1], flush=True)
    server.serve_forever()
""")


class ReferenceServer(LocalNode):
    """http.server with a canned reply, started and stopped like the node."""

    def start(self):
        self._process = subprocess.Popen([sys.executable, "-c", REFERENCE_SERVER], stdout=subprocess.PIPE,
                                         stdin=subprocess.DEVNULL)
        self.port = self._read_port()
        return self


def seconds_per_request(port, body):
    """A side: `number` requests on one keep-alive connection, each sent after the previous reply was read whole."""
    request = (b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s"
               % (len(body), body))

    def measure(number):
        with socket.create_connection(("127.0.0.1", port), timeout=30) as connection:
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            reader = connection.makefile("rb")
            start = time.perf_counter()
            for _ in range(number):
                connection.sendall(request)
                length = 0
                while (line := reader.readline()) not in (b"\r\n", b""):
                    if line.lower().startswith(b"content-length:"):
                        length = int(line.split(b":", 1)[1])
                reply = reader.read(length)
                assert b'"result"' in reply, reply
            return (time.perf_counter() - start) / number
    return Measured(measure)


def main():
    with LocalNode() as node, ReferenceServer() as reference:
        for name, body in BODIES.items():
            compare(f"local node, {name} (one keep-alive connection)", seconds_per_request(node.port, body),
                    "http.server, canned reply", seconds_per_request(reference.port, BODIES["getHealth"]),
                    number=REQUESTS_PER_ROUND, target="for scale")


if __name__ == "__main__":
    main()
