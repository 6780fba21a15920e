"""Resolution of a large configuration file against Python's own TOML reader (not a test).

    python bench/config_resolution.py      # after `make install`

For each size, one network-URL call (read the user's config.toml, parse it, resolve it over the defaults, read
the schema) is timed against `tomllib.loads` of the same text alone, rounds alternating (see harness.py). The
ratio is the reference's time over ours (higher is better); it stays level as the file grows when resolution is
linear in the file's size, as it must be."""

import os
import pathlib
import sys
import tempfile
import tomllib

from harness import compare

SIZES = (25_000, 50_000, 100_000, 200_000)


def config_text(keys):
    return '[cdk.rpc_urls]\nlocalnet = "http://bench.example"\n[extra]\n' + "".join(
        f"key_{i} = {i}\n" for i in range(keys))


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
            compare(f"get_localnet_url, {keys:,} keys ({len(text) / 1e6:.1f} MB)", velmo.get_localnet_url,
                    "tomllib.loads of the text", lambda text=text: tomllib.loads(text), number=1,
                    target="level as the file grows")


if __name__ == "__main__":
    sys.exit(main())
