"""PyHttpRpcClient from Python against plain libcurl, httpx and json.loads, side by side in one run (not a test).

    make bench                       # builds and installs the package, then runs the benchmarks
    python bench/py_rpc_client.py    # this one alone, after one `make install`

1. One round trip: PyHttpRpcClient.get_balance against the canned-reply server of bench/rpc_transport.py, which
   answers every request with the same getBalance reply. The references post the same request over one kept
   connection: the kit's own call from C++ (bench/rpc_transport_driver.cpp), so that the first line shows what
   the binding adds; the C libcurl loop (reply collected, not decoded); and httpx.Client in Python (reply
   decoded with .json()).
2. A large reply: get_multiple_accounts of 10,000 addresses, answered with 10,000 accounts of 64 data bytes by a
   server that sends the same prepared bytes every time. Ours is the whole call (10,000 keys converted, the
   request written, the reply read, checked and turned into dicts); the reference is json.loads of the reply's
   bytes alone, which neither sends nor checks anything.

Each line gives the best time per call of each side and the ratio ours over the reference in throughput
(reference time / our time: above 1.0 means ours is faster)."""

import base64
import json
import os
import pathlib
import socket
import subprocess
import sys

from harness import Measured, compare
from rpc_transport import ADDRESS, build_driver, compile_c, httpx_ns_per_call, ns_per_call

import velmo_py_cdk as velmo

ACCOUNTS = 10_000
ACCOUNT_DATA = base64.b64encode(bytes(range(64))).decode()


def large_reply():
    """The body of a getMultipleAccounts reply with ACCOUNTS accounts, as the node writes it."""
    account = {"kelvin": 2_039_280, "owner": "11111111111111111111111111111111", "data": [ACCOUNT_DATA, "base64"],
               "executable": False, "rentEpoch": 18446744073709551615, "space": 64}
    result = {"context": {"slot": 4242, "api_version": "2.0"}, "value": [account] * ACCOUNTS}
    return json.dumps({"jsonrpc": "2.0", "id": 1, "result": result}, separators=(",", ":")).encode()


def serve(body_file):
    """The large-reply server (run as `py_rpc_client.py --serve FILE`): HTTP/1.1 with keep-alive on 127.0.0.1,
    one connection at a time, the same prepared reply to every request; prints its port."""
    body = pathlib.Path(body_file).read_bytes()
    reply = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
             + str(len(body)).encode() + b"\r\n\r\n" + body)
    listener = socket.create_server(("127.0.0.1", 0))
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with connection, connection.makefile("rb") as reader:
            while True:
                length = 0
                line = reader.readline()
                while line not in (b"\r\n", b""):
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value)
                    line = reader.readline()
                if not line or len(reader.read(length)) != length:
                    break
                connection.sendall(reply)


def start(command):
    """A server process and its URL, from the port it prints first."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
    return process, f"http://127.0.0.1:{process.stdout.readline().strip()}/"


def stop(process):
    process.kill()
    process.wait()


def round_trip():
    import httpx

    server, url = start([str(compile_c("rpc_canned_server", ["-lpthread"]))])
    try:
        curl_loop = compile_c("rpc_curl_loop", ["-lcurl"])
        client = velmo.PyHttpRpcClient(url)
        env = {"client": client, "key": velmo.PyPublicKey.from_string(ADDRESS)}
        assert client.get_balance(env["key"]) == 1_000_000_000
        driver = build_driver()
        compare("PyHttpRpcClient.get_balance", "client.get_balance(key)", "C++ HttpRpcClient::get_balance",
                Measured(lambda number: ns_per_call(driver, url, number) / 1e9), number=4000, env=env,
                target="~1.0: the binding's cost")
        compare("PyHttpRpcClient.get_balance", "client.get_balance(key)", "C libcurl loop",
                Measured(lambda number: ns_per_call(curl_loop, url, number) / 1e9), number=4000, env=env,
                target=">= 0.9")
        with httpx.Client(trust_env=False) as session:
            compare("PyHttpRpcClient.get_balance", "client.get_balance(key)", "httpx.Client + .json()",
                    Measured(lambda number: httpx_ns_per_call(session, url, number) / 1e9), number=1000, env=env,
                    target=">= 3")
    finally:
        stop(server)


def large_decode():
    body = large_reply()
    body_file = pathlib.Path(__file__).resolve().parent.parent / "build" / "bench" / "multiple_accounts.json"
    body_file.parent.mkdir(parents=True, exist_ok=True)
    body_file.write_bytes(body)
    server, url = start([sys.executable, __file__, "--serve", str(body_file)])
    try:
        client = velmo.PyHttpRpcClient(url)
        keys = [velmo.PyPublicKey(index.to_bytes(32, "little")) for index in range(ACCOUNTS)]
        accounts = client.get_multiple_accounts(keys)
        assert len(accounts) == ACCOUNTS and accounts[-1]["space"] == 64
        compare(f"get_multiple_accounts({ACCOUNTS:,}), {len(body) / 2**20:.1f} MB",
                lambda: client.get_multiple_accounts(keys), "json.loads of the reply bytes",
                lambda: json.loads(body), number=3, target="reported")
    finally:
        stop(server)


def main():
    for name in ("http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"):
        os.environ.pop(name, None)
    round_trip()
    large_decode()


if __name__ == "__main__":
    if sys.argv[1:2] == ["--serve"]:
        serve(sys.argv[2])
    else:
        main()
