"""Large node replies read by the RPC client, against json.loads of the same bytes (not a test).

    make bench                     # builds and installs the package, then runs the benchmarks
    python bench/rpc_replies.py    # this one alone, after one `make install`

A canned node (bench/rpc_canned_server.c) answers with replies of about 2 MB and 20 MB, prepared once:
    get_multiple_accounts   8,000 and 80,000 accounts of 64 data bytes, asked for by as many keys
    get_block               transfers and program calls, each with its signatures, message and metadata (log
                            lines, fees, compute units, some with inner instructions or a failure), as the local
                            node writes them and the kit's block reader reads them
Ours is the whole Python call, the request written and sent, the reply received, checked and turned into Python
objects; the reference is json.loads of the reply's bytes alone, which neither sends, receives nor checks
anything, timed in an interpreter of its own (harness.ProcessSide), so that memory ours gives back to the system
costs no page faults on the reference's side. Each size gives two time lines, with the cyclic collector off (as
timeit times) and on (as programs run), and a peak-memory line (growth of resident memory in a fresh interpreter,
see harness.py). Last, error bodies, whose peak memory is set against the body's size: calls of several methods
answered with HTTP 500 and a 20 MB text body, then get_balance answered with 20 MB bodies that are not UTF-8, one
that starts like an object and is none and an error object whose message holds ill-formed bytes.

Ratios are ours over the reference, higher is better: time as the reference's time over ours, memory as the
reference's bytes over ours."""

import base64
import json
import random
import struct
import sys

from harness import (REPLY_CONTEXT, ROOT, CannedNode, PeakMemory, ProcessSide, build_folder, compare, compare_memory,
                     envelope)

sys.path.insert(0, str(ROOT / "tools" / "localnode"))
import base58  # noqa: E402  (the local node's own encoder: the replies are written as the node writes them)

import velmo_py_cdk as velmo  # noqa: E402

SYSTEM_PROGRAM = "11111111111111111111111111111111"
KEY_POOL = 4096
PROGRAM_POOL = 16
ACCOUNT_DATA_BYTES = 64
ERROR_BODY_BYTES = 20 * 2**20
ROUND_BYTES = 10 * 2**20
# A small call that every canned node answers, made before a memory measurement so that the client's first-use
# costs (libcurl, the connection) are not counted as the call's.
WARM_UP = {"getBlockHeight": b'{"jsonrpc":"2.0","id":1,"result":42}'}
# The methods whose error body is measured, one for each way the error's text is made: the bracketed text, the
# error's own text, and the bracketed text after the exception type's name.
ERROR_CALLS = {"get_balance": "client.get_balance(key)", "get_health": "client.get_health()",
               "get_secret_sharing_pubkey": "client.get_secret_sharing_pubkey()"}


def multiple_accounts_reply(count):
    rng = random.Random(count)
    owners = [base58.encode(rng.randbytes(32)) for _ in range(PROGRAM_POOL)]
    accounts = [{"kelvin": rng.randrange(10**6, 10**12), "owner": rng.choice(owners),
                 "data": [base64.b64encode(rng.randbytes(ACCOUNT_DATA_BYTES)).decode(), "base64"],
                 "executable": False, "rentEpoch": 18446744073709551615, "space": ACCOUNT_DATA_BYTES}
                for _ in range(count)]
    return envelope({"context": REPLY_CONTEXT, "value": accounts})


class BlockWriter:
    """Transactions of a busy block, drawn from a seeded generator."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.keys = [base58.encode(self.rng.randbytes(32)) for _ in range(KEY_POOL)]
        self.programs = [base58.encode(self.rng.randbytes(32)) for _ in range(PROGRAM_POOL)]
        self.valid_from = 1_700_000_000_000

    def signatures(self, count):
        return [base58.encode(self.rng.randbytes(64)) for _ in range(count)]

    def transaction(self, signatures, keys, header, instructions, meta):
        self.valid_from += self.rng.randrange(1, 50)
        return {"transaction": {"signatures": signatures,
                                "message": {"accountKeys": keys,
                                            "header": {"numRequiredSignatures": header[0],
                                                       "numReadonlySignedAccounts": header[1],
                                                       "numReadonlyUnsignedAccounts": header[2]},
                                            "instructions": instructions},
                                "validFrom": self.valid_from},
                "meta": meta}

    def transfer(self):
        keys = [*self.rng.sample(self.keys, 2), SYSTEM_PROGRAM]
        data = struct.pack("<IQ", 2, self.rng.randrange(1, 10**12))
        instruction = {"accounts": [0, 1], "data": base58.encode(data), "programIdIndex": 2}
        meta = {"err": None, "fee": 5000,
                "logMessages": [f"Program {SYSTEM_PROGRAM} invoke [1]", f"Program {SYSTEM_PROGRAM} success"],
                "innerInstructions": [], "computeUnitsConsumed": 150}
        return self.transaction(self.signatures(1), keys, (1, 0, 1), [instruction], meta)

    def program_call(self):
        """Two signers, three accounts and a program; two instructions, the first with an inner one; now and then
        a failure."""
        program = self.rng.choice(self.programs)
        keys = [*self.rng.sample(self.keys, 5), program]
        instructions = [{"accounts": self.rng.sample(range(5), 4),
                         "data": base58.encode(self.rng.randbytes(self.rng.randrange(8, 64))), "programIdIndex": 5}
                        for _ in range(2)]
        inner = [{"instructionIndex": 0, "instruction": {"accounts": [1, 2], "data": base58.encode(
            struct.pack("<IQ", 2, self.rng.randrange(1, 10**9))), "programIdIndex": 5}}]
        failed = self.rng.random() < 0.1
        logs = [f"Program {program} invoke [1]", "Program log: Instruction: Swap",
                f"Program log: amount in {self.rng.randrange(10**9)}, out {self.rng.randrange(10**9)}",
                f"Program {program} consumed {self.rng.randrange(1000, 200_000)} of 200000 compute units"]
        logs.append(f"Program {program} failed: Custom(6001)" if failed else f"Program {program} success")
        meta = {"err": {"InstructionError": [0, {"Custom": 6001}]} if failed else None, "fee": 10000,
                "logMessages": logs, "innerInstructions": inner, "computeUnitsConsumed": 300}
        return self.transaction(self.signatures(2), keys, (2, 0, 1), instructions, meta)


def block_reply(size):
    """A getBlock reply of at least `size` bytes: 70 % transfers, 30 % program calls."""
    writer = BlockWriter(size)
    transactions, written = [], 0
    while written < size:
        transaction = writer.transfer() if writer.rng.random() < 0.7 else writer.program_call()
        transactions.append(transaction)
        written += len(json.dumps(transaction, separators=(",", ":"))) + 1
    return envelope({"blockhash": base58.encode(writer.rng.randbytes(32)),
                     "previousBlockhash": base58.encode(writer.rng.randbytes(32)), "blockHeight": 123_456,
                     "blockTime": 1_700_000_000, "transactions": transactions})


def error_body():
    """A proxy's or a crashed node's text, not JSON: the whole of it becomes the error's message."""
    line = b"upstream node failed: connection reset while reading the reply of getBalance; retrying later\n"
    return (line * (ERROR_BODY_BYTES // len(line) + 1))[:ERROR_BODY_BYTES]


def not_utf_8_bodies():
    """Failure bodies that are not UTF-8, as {form: (body, a small body of the same form, the least length of the
    message)}: one that starts like an object and is none, and an error object whose message holds ill-formed
    bytes next to escapes. Python holds their text at two bytes a character."""
    line = b"upstream node failed: connection reset \xff while reading the reply of \xe2\x82getBalance; retrying"
    like_an_object = b'{"jsonrpc":"2.0","error":' + line * (ERROR_BODY_BYTES // len(line))
    escaped = line + b"\\n"
    head, tail = b'{"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"', b'"}}'
    error_object = head + escaped * (ERROR_BODY_BYTES // len(escaped)) + tail
    return {"like an object": (like_an_object, b"{" + line, len(like_an_object) * 9 // 10),
            "error object": (error_object, head + escaped + tail, len(error_object) * 9 // 10)}


def client_memory(url, code, setup=""):
    """A PeakMemory side: `code` after `setup`, with `velmo` and a warmed-up client of the node at `url` in
    `client`."""
    return PeakMemory(code, setup=f"import velmo_py_cdk as velmo\nclient = velmo.PyHttpRpcClient({url!r})\n"
                                  f"client.get_block_height()\n{setup}")


def json_loads_memory(path):
    return PeakMemory("result = _json.loads(body)",
                      setup=f"import json as _json\nbody = open({str(path)!r}, 'rb').read()")


def reply_lines(name, method, body, call, setup=""):
    """The time and memory lines of one large reply: the statement `call` (after `setup`, both with `velmo` and
    `client` at hand) against json.loads of `body` in an interpreter of its own."""
    path = build_folder() / f"{method}.{len(body)}.json"
    path.write_bytes(body)
    label = f"{name}, {len(body) / 2**20:.1f} MB"
    with CannedNode({**WARM_UP, method: body}) as node:
        env = {"velmo": velmo, "client": velmo.PyHttpRpcClient(node.url)}
        exec(setup, env)
        # Rounds of about 10 MB: a 2 MB reply's round is then long enough to leave the timer's noise behind.
        number = max(1, ROUND_BYTES // len(body))
        for collector in (False, True):
            state = "on" if collector else "off"
            with ProcessSide("json.loads(body)", setup=f"import json\nbody = open({str(path)!r}, 'rb').read()",
                             collector=collector) as reference:
                compare(f"{label}, collector {state}", call, "json.loads of the bytes, own process", reference,
                        number=number, env=env, collector=collector, target=">= 1.0")
        compare_memory(f"{label}: peak memory", client_memory(node.url, f"result = {call}", setup),
                       "json.loads of the reply bytes", json_loads_memory(path),
                       target=">= 0.77 (peak <= 1.3x json.loads)")
    path.unlink()


def error_body_lines(body, warm_up, calls, message_length, *, kind="body", target):
    """A peak-memory line, named with `kind`, for each of `calls` ({name: statement}) that a node answers with HTTP 500
    and `body`, set against the body's size. A client of a node that fails with `warm_up`, a small body of the same
    form, first makes the same call: the code of the failure's path is then loaded, and the pages it takes are not
    counted as the large body's. The error's message must be at least `message_length` long."""
    with CannedNode({**WARM_UP, "*": (500, body)}) as node, CannedNode({"*": (500, warm_up)}) as small:
        for name, call in calls.items():
            failing = f"try:\n    {call}\nexcept Exception as error:\n    message = str(error)"
            setup = (f"key = velmo.PyPublicKey(bytes(32))\nwarm = velmo.PyHttpRpcClient({small.url!r})\n"
                     + failing.replace("client.", "warm."))
            checked = {"velmo": velmo, "client": velmo.PyHttpRpcClient(node.url)}
            exec(f"{setup}\n{failing}", checked)
            assert len(checked["message"]) >= message_length, "the error's message holds the body's text"
            compare_memory(f"peak, HTTP 500 + {len(body) / 2**20:.0f} MB {kind}: {name}",
                           client_memory(node.url, failing, setup), "the body's size", len(body), target=target)


def main():
    for count in (8_000, 80_000):
        reply_lines(f"get_multiple_accounts({count:,})", "getMultipleAccounts", multiple_accounts_reply(count),
                    "client.get_multiple_accounts(keys)",
                    f"keys = [velmo.PyPublicKey(i.to_bytes(32, 'little')) for i in range({count})]")
    for size in (2 * 2**20, 20 * 2**20):
        body = block_reply(size)
        transactions = len(json.loads(body)["result"]["transactions"])
        reply_lines(f"get_block ({transactions:,} transactions)", "getBlock", body, "client.get_block(123456)")

    body = error_body()
    error_body_lines(body, b"warm-up", ERROR_CALLS, len(body), target=">= 0.5 (peak <= 2x the body)")
    for form, (body, warm_up, message_length) in not_utf_8_bodies().items():
        error_body_lines(body, warm_up, {form: ERROR_CALLS["get_balance"]}, message_length, kind="body not UTF-8",
                         target=">= 0.32 (peak <= 3.1x the body)")


if __name__ == "__main__":
    sys.exit(main())
