"""Runs the local node in a process of its own, for tests, the benchmark and `make demo`.

    from localnode.launcher import LocalNode      # with tools/ on sys.path
    with LocalNode() as node:     # python3 node.py --port 0, then waits (bounded) for "PORT <n>"
        node.url                  # http://127.0.0.1:<n>
        node.rpc("getHealth", [{"version": 0}])
        node.add_knob(kind="rpcError", code=-32000, message="busy")
    # stopped by its process id: SIGTERM, then SIGKILL if it has not ended within STOP_TIMEOUT_S

    python3 tools/localnode/launcher.py COMMAND [ARGS...]

runs COMMAND with the node's URL as its last argument and stops the node afterwards, also when COMMAND fails;
it exits with COMMAND's status.

The node never runs in a thread of the caller: a blocking kit call holds the interpreter lock, and a node in
the same interpreter could not answer it. Every wait here is bounded."""

import http.client
import json
import os
import pathlib
import select
import subprocess
import sys
import time

NODE_SCRIPT = pathlib.Path(__file__).resolve().parent / "node.py"
START_TIMEOUT_S = 30
STOP_TIMEOUT_S = 5
REQUEST_TIMEOUT_S = 60


class LocalNode:
    def __init__(self, python=sys.executable):
        self._python = python
        self._process = None
        self.port = None

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}"

    @property
    def pid(self):
        return self._process.pid

    def start(self):
        self._process = subprocess.Popen([self._python, str(NODE_SCRIPT), "--port", "0"], stdout=subprocess.PIPE,
                                         stdin=subprocess.DEVNULL)
        try:
            self.port = self._read_port()
        except BaseException:
            self.stop()
            raise
        return self

    def _read_port(self):
        """The n of the node's first line, "PORT <n>", waiting at most START_TIMEOUT_S."""
        deadline = time.monotonic() + START_TIMEOUT_S
        descriptor = self._process.stdout.fileno()
        line = b""
        while not line.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([descriptor], [], [], remaining)[0]:
                raise RuntimeError(f"the local node printed no PORT line within {START_TIMEOUT_S} s")
            chunk = os.read(descriptor, 64)
            if not chunk:
                raise RuntimeError(f"the local node ended before it listened (status {self._process.wait()})")
            line += chunk
        words = line.split()
        if len(words) != 2 or words[0] != b"PORT" or not words[1].isdigit():
            raise RuntimeError(f"unexpected first line from the local node: {line!r}")
        return int(words[1])

    def stop(self):
        if self._process is None:
            return
        try:
            # Popen signals by the process id and never signals a process it has already reaped.
            self._process.terminate()
            self._process.wait(STOP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait(STOP_TIMEOUT_S)
        finally:
            self._process.stdout.close()
            self._process = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()

    # Talking to the node over plain HTTP (no proxy is ever used here).

    def request(self, method, path, body=b"", headers=None):
        """(status, body bytes) of one request on a connection of its own."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=REQUEST_TIMEOUT_S)
        try:
            connection.request(method, path, body, headers or {"Content-Type": "application/json"})
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def rpc(self, method, params, request_id=1):
        """The parsed reply of one JSON-RPC request."""
        body = json.dumps({"jsonrpc": "2.0", "id": request_id, "method": method, "params": params})
        status, reply = self.request("POST", "/", body.encode())
        if status != 200:
            raise RuntimeError(f"{method}: HTTP {status}: {reply!r}")
        return json.loads(reply)

    def control(self, method, path, body=None):
        status, reply = self.request(method, "/__control" + path, b"" if body is None else json.dumps(body).encode())
        if status != 200:
            raise RuntimeError(f"control {method} {path}: HTTP {status}: {reply!r}")
        return json.loads(reply)

    def add_knob(self, **knob):
        return self.control("POST", "/knobs", knob)["id"]

    def requests(self):
        return self.control("GET", "/requests")["requests"]

    def seed_account(self, **account):
        return self.control("POST", "/accounts", account)

    def info(self):
        return self.control("GET", "/info")

    def reset(self):
        """Clears the knobs and the request log."""
        return self.control("POST", "/reset")


def main(command):
    if not command:
        print("usage: launcher.py COMMAND [ARGS...]", file=sys.stderr)
        return 2
    with LocalNode() as node:
        print(f"local node {node.url} (pid {node.pid})", flush=True)
        return subprocess.call([*command, node.url])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
