"""The kit's two JSON readers against Python's json module (not a test; `make bench` runs it).

- The located reader, which reads records straight from text, through FileKeyringProvider.get_public_key on
  keyring files of 1,000 and 10,000 pairs (the call reads and checks the whole file), against json.load of the
  same file: time per stored pair, and the peak memory of one call on the larger file.
- The tree reader of node replies (parse_strict), from the C++ program bench_json_readers of the build, on a
  20 MB reply-like text and on one object of 100,000 distinct keys, against json.loads of the same text: time
  per parse and peak memory.
- The same program on an error reply whose 2 MB message is dense with escapes, against a reply of the same length
  whose message holds none: what resolving escapes costs over checking plain text.

Every ratio is ours over the reference (higher is better); see harness.py."""

import json
import pathlib
import random
import subprocess
import sys
import tempfile
import timeit

from harness import KIT_BUILD, Measured, PeakMemory, build_kit_target, compare, compare_memory

import velmo_py_cdk as velmo

TREE_READER = KIT_BUILD / "bench_json_readers"
BASE58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
ENCRYPTED_KEY_BYTES = 76  # salt, nonce, the sealed 32-byte key and its tag
REPLY_BYTES = 20 * 2**20
OBJECT_KEYS = 100_000
MESSAGE_BYTES = 2 * 2**20


def write_keyring_file(folder, pairs):
    """A keyring file as the kit writes it (two-blank indentation); get_public_key decrypts nothing."""
    rng = random.Random(pairs)
    keypairs = [{"pubkey": [rng.randrange(256) for _ in range(32)],
                 "encrypted_keypair": [rng.randrange(256) for _ in range(ENCRYPTED_KEY_BYTES)],
                 "derivation_path": f"m/44'/756'/{index}'/0'", "index": index} for index in range(pairs)]
    path = pathlib.Path(folder) / "bench.keyring"
    path.write_text(json.dumps({"name": "bench", "mnemonic": None, "keypairs": keypairs}, indent=2))
    return path


def base58_text(rng, length):
    return "".join(rng.choice(BASE58) for _ in range(length))


def reply_like_text(size):
    """A block-like reply: signatures and keys as base58 text, balances, log lines, nested instructions."""
    rng = random.Random(7)
    keys = [base58_text(rng, 44) for _ in range(64)]
    transactions = []
    while len(transactions) * 2000 < size:
        accounts = rng.sample(keys, 4)
        transactions.append({
            "signatures": [base58_text(rng, 88)],
            "slot": rng.randrange(2**40), "blockTime": 1_700_000_000 + rng.randrange(10**6),
            "meta": {"err": None, "fee": 5000, "executed": True,
                     "preBalances": [rng.randrange(2**50) for _ in accounts],
                     "postBalances": [rng.randrange(2**50) for _ in accounts],
                     "logMessages": [f"Program {accounts[2]} invoke [1]", "Program log: transfer",
                                     f"Program {accounts[2]} consumed {rng.randrange(10**5)} of 200000 units",
                                     f"Program {accounts[2]} success"]},
            "transaction": {"message": {
                "accountKeys": accounts, "recentBlockhash": base58_text(rng, 44), "validFrom": -1.5,
                "instructions": [{"programIdIndex": 2, "accounts": [0, 1, 3], "data": base58_text(rng, 24)}]}},
        })
    return json.dumps({"jsonrpc": "2.0", "id": 1,
                       "result": {"blockhash": base58_text(rng, 44), "transactions": transactions}})


def error_reply(message):
    return json.dumps({"jsonrpc": "2.0", "id": 1, "error": {"code": -32002, "message": message}})


def escape_dense_message(size):
    """A message of about `size` bytes as JSON text with an escape every few bytes: a line feed, a tab, a quote, a
    backslash or an e with an acute accent (written \\u00e9), after each word."""
    rng = random.Random(11)
    words = ["Program", "log:", "failed", "to", "read", "account", "data", "at"]
    pieces, length = [], 0
    while length < size:
        piece = rng.choice(words) + rng.choice(["\n", "\t", '"', "\\", "\u00e9"])
        pieces.append(piece)
        length += len(json.dumps(piece)) - 2
    return "".join(pieces)


def plain_message(length):
    rng = random.Random(12)
    return "".join(rng.choice("abcdefghijklmnopqrstuvwxyz :") for _ in range(length))


def tree_reader_side(path):
    def measure(number):
        output = subprocess.run([str(TREE_READER), str(path), str(number)], capture_output=True, text=True,
                                check=True).stdout.split()
        return float(output[0])
    return Measured(measure)


def tree_reader_peak(path):
    return int(subprocess.run([str(TREE_READER), str(path), "1"], capture_output=True, text=True,
                              check=True).stdout.split()[1])


def per_pair(call, pairs):
    """A side that times `call` and gives the seconds per stored pair."""
    return Measured(lambda number: timeit.timeit(call, number=number) / number / pairs)


def load_json_file(path):
    with open(path) as file:
        return json.load(file)


def keyring_files(folder):
    for pairs in (1_000, 10_000):
        sub = pathlib.Path(folder) / str(pairs)
        sub.mkdir()
        path = write_keyring_file(sub, pairs)
        provider = velmo.FileKeyringProvider(str(sub))
        compare(f"get_public_key, {pairs:,} pairs (per pair)",
                per_pair(lambda provider=provider: provider.get_public_key("bench"), pairs),
                "json.load of the file (per pair)", per_pair(lambda path=path: load_json_file(path), pairs),
                number=3, target="flat per pair; >= 0.5")
    ours = PeakMemory("provider.get_public_key('bench')",
                      setup=f"import velmo_py_cdk as v\nprovider = v.FileKeyringProvider({str(sub)!r})")
    reference = PeakMemory(f"_json.load(open({str(path)!r}))", setup="import json as _json")
    compare_memory(f"get_public_key, {pairs:,} pairs: peak memory", ours, "json.load of the file", reference,
                   target=">= 0.5 (within twice json.load)")


def tree_reader(folder):
    build_kit_target(TREE_READER.name)
    texts = {"20 MB reply-like text": reply_like_text(REPLY_BYTES),
             f"one object of {OBJECT_KEYS:,} keys": json.dumps({f"key{i}": i for i in range(OBJECT_KEYS)})}
    for name, text in texts.items():
        path = pathlib.Path(folder) / "reply.json"
        path.write_text(text)
        compare(f"parse_strict, {name}", tree_reader_side(path), "json.loads", "json.loads(text)",
                number=3, env={"json": json, "text": text}, target=">= 0.5")
        reference = PeakMemory("_json.loads(text)", setup=f"import json as _json\ntext = open({str(path)!r}).read()")
        compare_memory(f"parse_strict, {name}: peak memory", lambda: tree_reader_peak(path), "json.loads", reference)
    dense = escape_dense_message(MESSAGE_BYTES)
    replies = {"dense": error_reply(dense), "plain": error_reply(plain_message(len(json.dumps(dense)) - 2))}
    paths = {kind: pathlib.Path(folder) / f"{kind}_error.json" for kind in replies}
    for kind, reply in replies.items():
        paths[kind].write_text(reply)
    compare("parse_strict, a 2 MB message dense with escapes", tree_reader_side(paths["dense"]),
            "a plain message of equal length", tree_reader_side(paths["plain"]), number=(20, 400),
            target="for scale")


def main():
    with tempfile.TemporaryDirectory() as folder:
        keyring_files(folder)
        tree_reader(folder)


if __name__ == "__main__":
    sys.exit(main())
