"""Whole program deployments, side by side with the least the same network work costs (not a test).

    make bench                # builds and installs the package, then runs the benchmarks
    python bench/deploy.py    # this one alone, after one `make install`

Every deployment is PyProgramDeployment.deploy_with_keyring from Python, timed from the deployment's making (the
program file is read at the deploy) to its return, with a new client and a new program key each round.

1. Against a canned node (bench/rpc_canned_server.c) that answers each method at once with a fixed reply, 1 MiB
   and 8 MiB: the program account always exists, owned by the loader, funded, not executable and large enough,
   so the deployment takes the redeploy path, 2N + 8 requests for N chunks: the configuration hash prefix, the
   rent-exempt minimum, the account, the preparation and its status, the buffer's account, then per chunk one
   write, with each batch of 25 writes followed by its 25 status polls side by side, and the deploy and its
   status. The account's reply carries no data, so the buffer wait reads a small reply. The reference is the C
   floor (bench/deploy_floor.c): the very request bodies of one such deployment, recorded by the canned node,
   sent again through libcurl with the same overlap (each batch's polls on a pool of threads, as the kit sends
   them), nothing built, signed or decoded.
2. Against the local node (tools/localnode), 1 MiB on the create path (2N + 7 requests), against as many
   sequential getHealth round trips to the same node from the C libcurl loop (bench/rpc_curl_loop.c): the node's
   own cost is most of both.
3. Memory: the peak growth of resident memory while a 64 MiB program file is read and deployed to a canned node,
   in a fresh interpreter, against twice the program's size.

Ratios are ours over the reference, higher is better (time: the reference's time over ours; memory: the limit
over our peak)."""

import math
import subprocess
import sys

from harness import (REPLY_CONTEXT, ROOT, CannedNode, Measured, PeakMemory, build_folder, compare, compare_memory,
                     compile_c, envelope, record_requests, timed_program)

sys.path.insert(0, str(ROOT / "tools" / "localnode"))
from launcher import LocalNode  # noqa: E402

import velmo_py_cdk as velmo  # noqa: E402

MIB = 2**20
CHUNK_BYTES = 3700
RISC_V_LOADER = "RiscVLoader11111111111111111111111111111111"
PAYER_KELVIN = 10**15
PROGRAM_ACCOUNT_HEADER_BYTES = 48
MEMORY_PROGRAM_BYTES = 64 * MIB
# A 64 MiB deployment takes seconds and its peak varies little.
MEMORY_ROUNDS = 3
def canned_replies(program_bytes):
    """The replies of a node on which every transaction executes at once and the program account is ready."""
    account = {"kelvin": PAYER_KELVIN, "owner": RISC_V_LOADER, "data": [], "executable": False,
               "rentEpoch": 18446744073709551615, "space": program_bytes + PROGRAM_ACCOUNT_HEADER_BYTES}
    signature = velmo.PySignature(bytes(range(1, 65)))
    return {
        "getBlockHeight": envelope(42),
        "getRecentValidatorConfigHash": envelope({"version": 0, "configHashPrefix": 1}),
        "getMinimumBalanceForRentExemption": envelope(7_300_000_000),
        "getAccountInfo": envelope({"context": REPLY_CONTEXT, "value": account}),
        "sendTransaction": envelope(str(signature)),
        "getSignatureStatuses": envelope({"version": 0, "context": REPLY_CONTEXT,
                                          "value": [{"slot": 4242, "err": None, "executed": True}]}),
    }


def program_file(size):
    """A PVM program of `size` bytes, as a program file; its path."""
    path = build_folder() / f"program.{size}.pvm"
    if not path.exists() or path.stat().st_size != size:
        body = (bytes(range(251)) * (size // 251 + 1))[:size - 4]
        path.write_bytes(b"PVM\0" + body)
    return path


def deploy(url, path, payer):
    velmo.PyProgramDeployment(str(path)).deploy_with_keyring(velmo.PyHttpRpcClient(url), payer)


def canned(payer):
    floor = compile_c("deploy_floor", ["-lcurl", "-lpthread"])
    for size in (1 * MIB, 8 * MIB):
        path = program_file(size)
        replies = canned_replies(size)
        record = build_folder() / f"deploy.{size}.requests"
        requests = len(record_requests(replies, lambda url: deploy(url, path, payer), record))
        chunks = math.ceil(size / CHUNK_BYTES)
        assert requests == 2 * chunks + 8, requests
        with CannedNode(replies) as node:
            reference = Measured(lambda number: float(subprocess.run(
                [str(floor), node.url, str(record)], capture_output=True, text=True, check=True).stdout) * 1e-9)
            compare(f"deploy {size // MIB} MiB, canned node ({requests} requests)",
                    lambda: deploy(node.url, path, payer), "C floor: same requests, same overlap", reference,
                    number=1, target=">= 0.85")
        record.unlink()


def local_node(payer):
    size = 1 * MIB
    path = program_file(size)
    round_trips = 2 * math.ceil(size / CHUNK_BYTES) + 7
    health = build_folder() / "get_health.request.json"
    health.write_bytes(b'{"jsonrpc":"2.0","id":1,"method":"getHealth","params":[{"version":0}]}')
    with LocalNode() as node:
        node.seed_account(pubkey=str(payer.get_public_key()), kelvin=PAYER_KELVIN)
        curl_loop = timed_program(compile_c("rpc_curl_loop", ["-lcurl"]), node.url, health)
        compare(f"deploy {size // MIB} MiB, local node ({round_trips} requests)", lambda: deploy(node.url, path, payer),
                f"{round_trips} getHealth round trips, C libcurl",
                Measured(lambda number: curl_loop.measure(number * round_trips) * round_trips), number=1,
                target=">= 1.0")


def memory(payer_seed):
    path = program_file(MEMORY_PROGRAM_BYTES)
    with CannedNode(canned_replies(MEMORY_PROGRAM_BYTES)) as node:
        setup = (f"import velmo_py_cdk as velmo\n"
                 f"payer = velmo.Keyring('payer', velmo.keypair_from_seed({payer_seed!r}))\n"
                 f"client = velmo.PyHttpRpcClient({node.url!r})\nclient.get_block_height()")
        code = f"velmo.PyProgramDeployment({str(path)!r}).deploy_with_keyring(client, payer)"
        compare_memory(f"deploy {MEMORY_PROGRAM_BYTES // MIB} MiB, canned node: peak memory ({MEMORY_ROUNDS} rounds)",
                       PeakMemory(code, setup=setup), "twice the program", 2 * MEMORY_PROGRAM_BYTES,
                       rounds=MEMORY_ROUNDS, target=">= 1.0")
    path.unlink()


def main():
    payer_seed = bytes(range(32))
    payer = velmo.Keyring("payer", velmo.keypair_from_seed(payer_seed))
    canned(payer)
    local_node(payer)
    memory(payer_seed)


if __name__ == "__main__":
    sys.exit(main())
