"""The local Velmo node: a JSON-RPC server on 127.0.0.1 with an in-memory ledger, for tests and the demo.

    python3 tools/localnode/node.py [--port N]

The default port is the kit's localnet port (4104); --port 0 takes a free one. Once it listens, the node prints
one line "PORT <n>" and serves until it is stopped (SIGTERM, or SIGINT). See README.md beside this file."""

import argparse
import sys

import server

DEFAULT_PORT = 4104


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=DEFAULT_PORT, help="port on 127.0.0.1 (0: a free port)")
    arguments = parser.parse_args()
    try:
        node = server.bind(arguments.port)
    except (OSError, OverflowError) as error:
        print(f"cannot listen on 127.0.0.1:{arguments.port}: {error}", file=sys.stderr)
        return 1
    print(f"PORT {node.server_address[1]}", flush=True)
    try:
        node.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        node.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
