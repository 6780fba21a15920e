"""A leak check: many calls through every kind of binding path (conversions, new objects, dicts, tuples, raised
errors with notes and attributes) leave the resident memory where it was after a warm-up."""

import os

import pytest

import velmo_py_cdk as v

PAGE_BYTES = os.sysconf("SC_PAGE_SIZE")
KEYPAIR = bytes(range(64))
KEY_TEXT = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi"


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * PAGE_BYTES


def one_round(keyring, provider):
    key = v.PyPublicKey.from_string(KEY_TEXT)
    str(key), repr(key), key.to_bytes()
    meta = v.PyAccountMeta(key, True, False)
    instruction = v.PyInstruction(key, [meta, meta], [1, 2, 3])
    instruction.accounts, instruction.data, repr(instruction)
    keyring.get_keypairs_info(), keyring.get_keypair(0).pubkey
    provider.list_public_keys(), provider.get_keypair_info("a", 0)
    builder = v.PyTransactionBuilder(key, 1, 2)
    builder.add_instruction(instruction)
    builder.build()
    for failing in (lambda: v.PyPublicKey(b"short"), lambda: keyring.get_keypair(-1),
                    lambda: provider.load("missing", "x"), lambda: v.keypair_from_seed("text")):
        try:
            failing()
        except (v.VelmoException, TypeError, OverflowError):
            pass


def test_repeated_calls_do_not_grow_memory():
    keyring = v.Keyring("k", KEYPAIR)
    provider = v.InMemoryKeyringProvider()
    provider.create("a", "password")
    for _ in range(2_000):
        one_round(keyring, provider)
    before = resident_bytes()
    for _ in range(40_000):
        one_round(keyring, provider)
    growth = resident_bytes() - before
    # A leak of a single small object per round would pass 1 MiB long before 40,000 rounds.
    assert growth < 1024 * 1024, f"resident memory grew by {growth} bytes"
