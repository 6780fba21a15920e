"""Benchmarks of the module against the floors it is built on, side by side in one run (not a test).

    make bench                      # builds and installs the package, then runs this script

Each line gives the module's time per call, the reference's, and their throughput ratio (reference time /
module time: 1.0 means as fast as the reference). The C references are bench/sodium_loops.c, compiled here."""

import hashlib
import os
import pathlib
import subprocess
import sys
import tempfile
import timeit

import velmo_py_cdk as velmo

ROOT = pathlib.Path(__file__).resolve().parent.parent
LOOPS = ROOT / "build" / "bench" / "sodium_loops"
MESSAGE = b"velmo benchmark message of a typical transaction size ................"
KEY_TEXT = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi"
PBKDF2_ITERATIONS = 100_000


def per_call_ns(statement, number):
    """The fastest of five runs of `number` calls, in nanoseconds per call."""
    return min(timeit.repeat(statement, number=number, repeat=5)) / number * 1e9


def sodium_loop_ns(mode, number):
    if not LOOPS.exists() or LOOPS.stat().st_mtime < (ROOT / "bench" / "sodium_loops.c").stat().st_mtime:
        LOOPS.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["cc", "-O2", str(ROOT / "bench" / "sodium_loops.c"), "-lsodium", "-o", str(LOOPS)], check=True)
    return float(subprocess.run([str(LOOPS), mode, str(number)], capture_output=True, text=True, check=True).stdout)


def report(name, module_ns, reference_name, reference_ns, target):
    ratio = reference_ns / module_ns
    print(f"{name:<42} {module_ns:>10.0f} ns   {reference_name:<34} {reference_ns:>10.0f} ns   "
          f"ratio {ratio:5.2f}  (target {target})")


def main():
    keypair = velmo.keypair_from_seed(bytes(range(32)))
    keyring = velmo.Keyring("bench", keypair)
    payer = keyring.get_public_key()
    recipient = velmo.PyPublicKey.from_string(KEY_TEXT)

    # Call overhead: a trivial module function against CPython's builtin len.
    empty = ()
    call_ns = per_call_ns(lambda: velmo.get_default_num_accounts(), 1_000_000)
    len_ns = per_call_ns(lambda: len(empty), 1_000_000)
    print(f"{'get_default_num_accounts()':<42} {call_ns:>10.0f} ns   {'len(())':<34} {len_ns:>10.0f} ns   "
          f"ratio {call_ns / len_ns:5.2f}  (target: within 2x of len)")

    report("sign(keypair, message)", per_call_ns(lambda: velmo.sign(keypair, MESSAGE), 5_000),
           "C: seed key pair + detached sign", sodium_loop_ns("seed-and-sign", 5_000), ">= 0.95")
    report("Keyring.sign(message)", per_call_ns(lambda: keyring.sign(MESSAGE), 5_000),
           "C: detached sign", sodium_loop_ns("sign", 5_000), ">= 0.95")

    def build_and_sign():
        builder = velmo.PyTransactionBuilder(payer, 1_700_000_000_000, 7)
        builder.add_transfer_instruction(payer, recipient, 1_000)
        return builder.sign_with_keyring(keyring)

    report("build + sign one transfer", per_call_ns(build_and_sign, 5_000),
           "C: detached sign alone", sodium_loop_ns("sign", 5_000), "overhead over signing")

    round_trip_ns = per_call_ns(lambda: str(velmo.PyPublicKey.from_string(KEY_TEXT)), 200_000)
    hex_text = bytes(range(32)).hex()
    hex_ns = per_call_ns(lambda: bytes.fromhex(hex_text).hex(), 200_000)
    report("PyPublicKey.from_string + str()", round_trip_ns, "bytes.fromhex + .hex() (32 bytes)", hex_ns,
           "for scale")

    with tempfile.TemporaryDirectory() as folder:
        provider = velmo.FileKeyringProvider(folder)
        provider.create("bench", "password")
        pairs = 4
        for index in range(1, pairs):
            provider.import_secret_key("bench", os.urandom(32), None, "password")
        load_ns = per_call_ns(lambda: provider.load("bench", "password"), 3)
        pbkdf2_ns = per_call_ns(
            lambda: [hashlib.pbkdf2_hmac("sha256", b"password", os.urandom(16), PBKDF2_ITERATIONS) for _ in range(pairs)],
            3)
    report(f"FileKeyringProvider.load ({pairs} pairs)", load_ns, f"OpenSSL PBKDF2 x {pairs} (hashlib)", pbkdf2_ns,
           "close to 1.0")


if __name__ == "__main__":
    sys.exit(main())
