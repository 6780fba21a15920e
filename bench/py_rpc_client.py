"""Round trips of the RPC client against a canned node, side by side with plain libcurl and httpx (not a test).

    make bench                       # builds and installs the package, then runs the benchmarks
    python bench/py_rpc_client.py    # this one alone, after one `make install`

Every side talks to bench/rpc_canned_server.c, which answers each method with a fixed reply at a small fraction
of the clients' cost, over one kept connection, on the one CPU of the benchmarks (see harness.py):
    PyHttpRpcClient     get_balance and get_account_info from Python: request written, reply read and decoded
                        into Python objects
    C++ HttpRpcClient   the kit's own get_balance (bench/rpc_transport_driver.cpp), without the binding
    C libcurl loop      the very request bytes our client sent, posted by a plain libcurl loop with the kit's
                        headers, the reply collected but not decoded (bench/rpc_curl_loop.c)
    httpx.Client        the same request from Python, reply decoded with .json()
Each line gives the median time per round trip of each side and the median ratio ours over the reference in
throughput (reference time / our time: above 1.0 means ours is faster), with the worst and best round."""

import base64
import json
import sys
import time

from harness import (REPLY_CONTEXT, CannedNode, Measured, build_folder, build_kit_target, compare, compile_c, envelope,
                     record_requests, timed_program)

import velmo_py_cdk as velmo

ADDRESS = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi"
OWNER = "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA"
# A token account's size: a typical small account.
ACCOUNT_DATA_BYTES = 165
CALLS = 4000
HTTPX_CALLS = 1000


REPLIES = {
    "getBalance": envelope({"context": REPLY_CONTEXT, "value": 1_000_000_000}),
    "getAccountInfo": envelope({"context": REPLY_CONTEXT, "value": {
        "kelvin": 2_039_280, "owner": OWNER,
        "data": [base64.b64encode(bytes(range(ACCOUNT_DATA_BYTES))).decode(), "base64"],
        "executable": False, "rentEpoch": 18446744073709551615, "space": ACCOUNT_DATA_BYTES}}),
}


def request_file(name, call):
    """The one request body that `call(client)` sends, recorded by a canned node and saved alone for the C loop;
    its path."""
    record = build_folder() / f"{name}.record"
    bodies = record_requests(REPLIES, lambda url: call(velmo.PyHttpRpcClient(url)), record)
    record.unlink()
    assert len(bodies) == 1, bodies
    path = build_folder() / f"{name}.request.json"
    path.write_bytes(bodies[0])
    return path


def httpx_side(session, url, payload):
    """Seconds per call of `session.post(...).json()` on one kept connection."""
    def measure(number):
        session.post(url, json=payload).json()  # opens the connection
        start = time.perf_counter()
        for _ in range(number):
            session.post(url, json=payload).json()["result"]
        return (time.perf_counter() - start) / number
    return measure


def main():
    import httpx

    key = velmo.PyPublicKey.from_string(ADDRESS)
    balance_request = request_file("get_balance", lambda client: client.get_balance(key))
    account_request = request_file("get_account_info", lambda client: client.get_account_info(key))
    curl_loop = compile_c("rpc_curl_loop", ["-lcurl"])
    driver = build_kit_target("rpc_transport_driver")
    with CannedNode(REPLIES) as node, httpx.Client(trust_env=False) as session:
        client = velmo.PyHttpRpcClient(node.url)
        env = {"client": client, "key": key}
        assert client.get_balance(key) == 1_000_000_000
        assert client.get_account_info(key)["space"] == ACCOUNT_DATA_BYTES
        cpp_balance = timed_program(driver, node.url)
        compare("PyHttpRpcClient.get_balance", "client.get_balance(key)", "C++ HttpRpcClient::get_balance",
                cpp_balance, number=CALLS, env=env, target="~1.0: the binding's cost")
        compare("PyHttpRpcClient.get_balance", "client.get_balance(key)", "C libcurl loop, same request",
                timed_program(curl_loop, node.url, balance_request), number=CALLS, env=env, target=">= 0.9")
        compare("PyHttpRpcClient.get_account_info", "client.get_account_info(key)", "C libcurl loop, same request",
                timed_program(curl_loop, node.url, account_request), number=CALLS, env=env, target=">= 0.85")
        compare("C++ HttpRpcClient::get_balance", cpp_balance, "C libcurl loop, same request",
                timed_program(curl_loop, node.url, balance_request), number=CALLS, target=">= 0.9")
        payload = json.loads(balance_request.read_bytes())
        httpx_balance = httpx_side(session, node.url, payload)
        compare("PyHttpRpcClient.get_balance", "client.get_balance(key)", "httpx.Client + .json()",
                Measured(httpx_balance), number=(CALLS, HTTPX_CALLS), env=env, target=">= 3")
        compare("C++ HttpRpcClient::get_balance", cpp_balance, "httpx.Client + .json()", Measured(httpx_balance),
                number=(CALLS, HTTPX_CALLS), target=">= 3")


if __name__ == "__main__":
    sys.exit(main())
