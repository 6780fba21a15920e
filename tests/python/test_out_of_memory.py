"""Huge replies read under an address-space limit: each call runs in a child process whose RLIMIT_AS leaves it a
few hundred MiB above what it uses, and ends in MemoryError or VelmoException, never in an abort. The replies
come from a canned server in this process (the blocking call is the child's), which answers getHealth with "ok"
and every other method with one prepared reply: a flat array of 20,000,000 integers, a list of a million records,
and a block of long strings."""

import http.server
import textwrap
import threading

import pytest

from helpers import UNDER_ADDRESS_SANITIZER, printed_by_subprocess

pytestmark = pytest.mark.skipif(UNDER_ADDRESS_SANITIZER,
                                reason="the address sanitizer reserves terabytes of address space for its shadow")

MIB = 1024 * 1024
HEADROOMS_MIB = [100, 300, 500, 700]
CHILD_TIMEOUT_S = 120
SUMMARY = (b'{"signature":"5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnbJLgp8uirBgmQpjKhoR4tjF3ZpRzrFmBV6UjKdiSZkQUW",'
           b'"slot":8,"blockHeight":7,"blockTime":null,"err":{"InstructionError":[1,{"Custom":7}]},"memo":null,'
           b'"version":"0"}')
LONG_TEXT = b"x" * (60 * MIB)


def envelope(result):
    return b'{"jsonrpc":"2.0","id":1,"result":' + result + b"}"


# Each row: the reply's method, how the child calls it, and a function that makes the result's JSON text.
REPLIES = [
    pytest.param("getBlocks", "client.get_blocks(0, 1)",
                 lambda: b"[" + b"1000000," * (20_000_000 - 1) + b"1000000]", id="flat-array"),
    pytest.param("getTransactions", "client.get_transactions()",
                 lambda: b'{"context":{"slot":9},"value":[' + b",".join([SUMMARY] * 1_000_000) + b"]}",
                 id="list-of-records"),
    pytest.param("getBlock", "client.get_block(1)",
                 lambda: (b'{"blockhash":"' + LONG_TEXT + b'","previousBlockhash":"' + LONG_TEXT +
                          b'","blockHeight":1,"blockTime":2,"signatures":["' + LONG_TEXT + b'"]}'),
                 id="long-strings"),
]

CHILD = textwrap.dedent("""
    import resource, sys
    import velmo_py_cdk as velmo
    client = velmo.PyHttpRpcClient(sys.argv[1])
    client.get_health()  # the shared worker pool and the connection are made before the limit
    with open("/proc/self/status") as status:
        used = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
    resource.setrlimit(resource.RLIMIT_AS, (used + int(sys.argv[2]) * 1024 * 1024, resource.RLIM_INFINITY))
    try:
        {call}
        print("no error")
    except MemoryError:
        print("MemoryError")
    except velmo.VelmoException:
        print("VelmoException")
""")


class CannedReplies(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    body = b""

    def log_message(self, *args):
        pass

    def do_POST(self):
        request = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        body = envelope(b'"ok"') if b'"method":"getHealth"' in request else self.body
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass  # the child gave up on the reply


@pytest.fixture
def canned_server():
    """Serves `CannedReplies` on a free port of 127.0.0.1; yields a function that sets the reply and gives the URL."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), CannedReplies)
    server.daemon_threads = True
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()

    def serve(body):
        CannedReplies.body = body
        return f"http://127.0.0.1:{server.server_address[1]}"

    yield serve
    server.shutdown()
    server.server_close()
    thread.join(timeout=30)
    CannedReplies.body = b""


@pytest.mark.parametrize(("method", "call", "result"), REPLIES)
def test_a_huge_reply_under_an_address_space_limit_raises_and_never_aborts(canned_server, method, call, result):
    url = canned_server(envelope(result()))
    outcomes = [printed_by_subprocess(CHILD.format(call=call), url, str(headroom), timeout=CHILD_TIMEOUT_S)
                for headroom in HEADROOMS_MIB]
    assert all(outcome in ("MemoryError", "VelmoException") for outcome in outcomes), outcomes
