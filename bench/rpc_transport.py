"""The RPC client's transport against plain libcurl and httpx, side by side in one run (not a test).

    make bench                      # builds and installs the package, then runs the benchmarks
    python bench/rpc_transport.py   # this one alone, after one `make install`

All three post the same JSON-RPC getBalance request over one kept connection to bench/rpc_canned_server.c,
which answers every request with the same reply at a small fraction of the clients' cost:
    ours     HttpRpcClient::get_balance: request record, params, call, result decoded (bench/rpc_transport_driver.cpp)
    libcurl  a plain C loop over one easy handle, reply collected but not decoded (bench/rpc_curl_loop.c)
    httpx    httpx.Client().post(url, json=...).json()["result"]["value"] in Python
The sides alternate round by round; each line gives the best time per round trip of each side and the ratio
ours over the reference in throughput (reference time / our time: above 1.0 means ours is faster)."""

import json
import os
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "bench"
KIT_BUILD = ROOT / "build" / "py"
ROUNDS = 7
CALLS = 4000
HTTPX_CALLS = 1000
ADDRESS = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi"


def compile_c(name, libraries):
    source = ROOT / "bench" / f"{name}.c"
    binary = BUILD / name
    if not binary.exists() or binary.stat().st_mtime < source.stat().st_mtime:
        BUILD.mkdir(parents=True, exist_ok=True)
        subprocess.run(["cc", "-O2", str(source), *libraries, "-o", str(binary)], check=True)
    return binary


def build_driver():
    subprocess.run(["cmake", "--build", str(KIT_BUILD), "--target", "rpc_transport_driver"], check=True,
                   stdout=subprocess.DEVNULL)
    return KIT_BUILD / "rpc_transport_driver"


def ns_per_call(binary, url, calls):
    return float(subprocess.run([str(binary), url, str(calls)], capture_output=True, text=True, check=True).stdout)


def httpx_ns_per_call(client, url, calls):
    payload = {"jsonrpc": "2.0", "id": 1, "method": "getBalance", "params": [{"version": 0, "address": ADDRESS}]}
    client.post(url, json=payload).json()  # warm-up: opens the connection
    start = time.perf_counter_ns()
    total = 0
    for _ in range(calls):
        total += client.post(url, json=payload).json()["result"]["value"]
    assert total > 0
    return (time.perf_counter_ns() - start) / calls


def report(name, ours_ns, reference_name, reference_ns, target):
    print(f"{name:<34} {ours_ns / 1000:>8.1f} us ({1e9 / ours_ns:>7.0f}/s)   {reference_name:<24} "
          f"{reference_ns / 1000:>8.1f} us ({1e9 / reference_ns:>7.0f}/s)   ratio {reference_ns / ours_ns:5.2f}"
          f"  (target {target})")


def main():
    import httpx

    for name in ("http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"):
        os.environ.pop(name, None)
    server_binary = compile_c("rpc_canned_server", ["-lpthread"])
    curl_loop = compile_c("rpc_curl_loop", ["-lcurl"])
    driver = build_driver()
    server = subprocess.Popen([str(server_binary)], stdout=subprocess.PIPE, text=True)
    try:
        url = f"http://127.0.0.1:{server.stdout.readline().strip()}/"
        best = {"ours": float("inf"), "libcurl": float("inf"), "httpx": float("inf")}
        with httpx.Client(trust_env=False) as client:
            sides = [
                ("ours", lambda: ns_per_call(driver, url, CALLS)),
                ("libcurl", lambda: ns_per_call(curl_loop, url, CALLS)),
                ("httpx", lambda: httpx_ns_per_call(client, url, HTTPX_CALLS)),
            ]
            for round_index in range(ROUNDS):
                # Rotate who goes first, so that no side always runs on a cold or a warm machine.
                shift = round_index % len(sides)
                for name, run in sides[shift:] + sides[:shift]:
                    best[name] = min(best[name], run())
        report("HttpRpcClient::get_balance", best["ours"], "C libcurl loop", best["libcurl"], ">= 0.9")
        report("HttpRpcClient::get_balance", best["ours"], "httpx.Client + json", best["httpx"], ">= 3")
        print(json.dumps({name: round(value, 1) for name, value in best.items()}))
    finally:
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
