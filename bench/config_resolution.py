"""Resolution of a large configuration file against Python's own TOML reader (not a test).

    python bench/config_resolution.py      # after `make install`

For each size, one network-URL call (read the user's config.toml, parse it, resolve it over the defaults, read
the schema) is timed against `tomllib.loads` of the same text alone, rounds alternating, best of each. The ratio
is the reference's time over ours (higher is better); it stays level as the file grows when resolution is linear
in the file's size, as it must be."""

import os
import pathlib
import tempfile
import time
import tomllib

ROUNDS = 5
SIZES = (25_000, 50_000, 100_000, 200_000)


def config_text(keys):
    return '[cdk.rpc_urls]\nlocalnet = "http://bench.example"\n[extra]\n' + "".join(
        f"key_{i} = {i}\n" for i in range(keys))


def best_seconds(call, other):
    """Runs the two side by side, alternating round by round; the fastest time of each."""
    ours, reference = float("inf"), float("inf")
    for _ in range(ROUNDS):
        start = time.perf_counter()
        call()
        ours = min(ours, time.perf_counter() - start)
        start = time.perf_counter()
        other()
        reference = min(reference, time.perf_counter() - start)
    return ours, reference


def main():
    with tempfile.TemporaryDirectory() as home:
        folder = pathlib.Path(home, ".config", "velmo")
        folder.mkdir(parents=True)
        os.environ["HOME"] = home
        os.environ["XDG_CONFIG_HOME"] = str(folder.parent)
        import velmo_py_cdk as velmo  # after HOME is set: every call reads the configuration afresh

        for keys in SIZES:
            text = config_text(keys)
            (folder / "config.toml").write_text(text)
            assert velmo.get_localnet_url() == "http://bench.example"
            ours, reference = best_seconds(velmo.get_localnet_url, lambda: tomllib.loads(text))
            print(f"{keys:>8} keys ({len(text) / 1e6:4.1f} MB)   get_localnet_url {ours * 1e3:8.1f} ms   "
                  f"tomllib.loads {reference * 1e3:8.1f} ms   ratio {reference / ours:5.2f}   "
                  f"ours per key {ours / keys * 1e9:6.0f} ns")


if __name__ == "__main__":
    main()
