"""Benchmarks of the module against the floors it is built on, side by side in one run (not a test).

    make bench                      # builds and installs the package, then runs every script in bench/
    python bench/run.py             # this one alone, after one `make install`

Each line gives the module's median time per call, the reference's, and the median ratio of ours over the
reference (the reference's time divided by ours: higher is better, 1.0 is as fast as the reference) with the worst
and best round; see harness.py. The C references are bench/sodium_loops.c, compiled here."""

import hashlib
import os
import sys
import tempfile

from harness import compare, compile_c, timed_program

import velmo_py_cdk as velmo

MESSAGE = b"velmo benchmark message of a typical transaction size ................"
KEY_TEXT = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi"
PBKDF2_ITERATIONS = 100_000


def sodium_loop(mode):
    """The C loop as a side of its own: one round of `number` iterations, timed inside the loop program."""
    return timed_program(compile_c("sodium_loops", ["-lsodium"]), mode)


def main():
    keypair = velmo.keypair_from_seed(bytes(range(32)))
    keyring = velmo.Keyring("bench", keypair)
    payer = keyring.get_public_key()
    recipient = velmo.PyPublicKey.from_string(KEY_TEXT)
    env = {"velmo": velmo, "keypair": keypair, "keyring": keyring, "payer": payer, "recipient": recipient,
           "MESSAGE": MESSAGE, "KEY_TEXT": KEY_TEXT, "empty": (), "hex_text": bytes(range(32)).hex()}

    compare("get_default_num_accounts()", "velmo.get_default_num_accounts()", "len(())", "len(empty)",
            number=1_000_000, env=env, target=">= 0.85")
    compare("sign(keypair, message)", "velmo.sign(keypair, MESSAGE)", "C: seed key pair + detached sign",
            sodium_loop("seed-and-sign"), number=5_000, env=env, target=">= 0.95")
    compare("Keyring.sign(message)", "keyring.sign(MESSAGE)", "C: detached sign", sodium_loop("sign"),
            number=5_000, env=env, target=">= 0.95")
    compare("build + sign one transfer",
            "builder = velmo.PyTransactionBuilder(payer, 1_700_000_000_000, 7)\n"
            "builder.add_transfer_instruction(payer, recipient, 1_000)\n"
            "builder.sign_with_keyring(keyring)",
            "C: detached sign alone", sodium_loop("sign"), number=5_000, env=env, target="overhead over signing")
    compare("PyPublicKey.from_string + str()", "str(velmo.PyPublicKey.from_string(KEY_TEXT))",
            "bytes.fromhex + .hex() (32 bytes)", "bytes.fromhex(hex_text).hex()", number=200_000, env=env,
            target="for scale")

    with tempfile.TemporaryDirectory() as folder:
        provider = velmo.FileKeyringProvider(folder)
        provider.create("bench", "password")
        pairs = 4
        for _ in range(1, pairs):
            provider.import_secret_key("bench", os.urandom(32), None, "password")
        env.update(provider=provider, hashlib=hashlib, os=os, pairs=pairs, ITERATIONS=PBKDF2_ITERATIONS)
        compare(f"FileKeyringProvider.load ({pairs} pairs)", "provider.load('bench', 'password')",
                f"OpenSSL PBKDF2 x {pairs} (hashlib)",
                "for _ in range(pairs): hashlib.pbkdf2_hmac('sha256', b'password', os.urandom(16), ITERATIONS)",
                number=1, env=env, target="close to 1.0")


if __name__ == "__main__":
    sys.exit(main())
