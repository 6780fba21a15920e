"""Program deployment against the local node, side by side in one run (not a test).

    make bench                # builds and installs the package, then runs the benchmarks
    python bench/deploy.py    # this one alone, after one `make install`

Time: a 1 MiB PVM program deployed to the local node (tools/localnode) through ProgramDeployment::deploy
(bench/deploy_driver.cpp), against the same number of sequential round trips, 2N + 7 for N chunk writes, of a
trivial method (getHealth) to the same node over the same kind of client. The sides alternate round by round; the
best of each is printed with the ratio ours over the reference in speed (reference time / our time: 1.0 or more
meets the target, which the batches of concurrent status polls make possible).

Memory: the peak growth of resident memory while a 64 MiB program file is read and deployed, against twice the
program's size. The local node keeps accounts of at most 10 MiB, so this side runs against a node inside the
driver that answers at once: what it measures is the kit's own memory."""

import math
import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
KIT_BUILD = ROOT / "build" / "py"
sys.path.insert(0, str(ROOT / "tools" / "localnode"))

from launcher import LocalNode  # noqa: E402

ROUNDS = 5
PROGRAM_BYTES = 1024 * 1024
CHUNK_BYTES = 3700
MEMORY_PROGRAM_BYTES = 64 * 1024 * 1024


def build_driver():
    subprocess.run(["cmake", "--build", str(KIT_BUILD), "--target", "deploy_driver"], check=True,
                   stdout=subprocess.DEVNULL)
    return KIT_BUILD / "deploy_driver"


def run(driver, *arguments):
    """The numbers the driver prints."""
    output = subprocess.run([str(driver), *map(str, arguments)], capture_output=True, text=True, check=True).stdout
    return [int(number) for number in output.split()]


def main():
    for name in ("http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"):
        os.environ.pop(name, None)
    driver = build_driver()
    chunks = math.ceil(PROGRAM_BYTES / CHUNK_BYTES)
    round_trips = 2 * chunks + 7
    node = LocalNode().start()
    try:
        best = {"deploy": math.inf, "round trips": math.inf}
        for round_number in range(ROUNDS):
            sides = [("deploy", ("deploy", node.url, PROGRAM_BYTES)),
                     ("round trips", ("round-trips", node.url, round_trips))]
            if round_number % 2:
                sides.reverse()
            for name, arguments in sides:
                best[name] = min(best[name], run(driver, *arguments)[0])
    finally:
        node.stop()
    ours, reference = best["deploy"], best["round trips"]
    print(f"deploy 1 MiB ({chunks} chunks)        {ours / 1e6:8.1f} ms   {round_trips} getHealth round trips "
          f"{reference / 1e6:8.1f} ms   ratio {reference / ours:5.2f}  (target >= 1.0)")
    growth, took = run(driver, "memory", MEMORY_PROGRAM_BYTES)
    limit = 2 * MEMORY_PROGRAM_BYTES
    print(f"deploy 64 MiB, peak RSS growth       {growth / 2**20:8.1f} MiB   limit {limit / 2**20:.0f} MiB   "
          f"ratio {limit / growth:5.2f}  (target >= 1.0)")
    memory_chunks = math.ceil(MEMORY_PROGRAM_BYTES / CHUNK_BYTES)
    print(f"  the kit's own work, in-process node: {took / 1e9:.2f} s for {memory_chunks} chunks, "
          f"{took / memory_chunks / 1e3:.0f} us a chunk (write and status)")


if __name__ == "__main__":
    main()
