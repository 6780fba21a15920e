"""Leak checks: many calls through every kind of binding path (conversions, new objects, dicts, tuples, raised
errors with notes and attributes) leave the resident memory where it was after a warm-up, and the network paths
(against the local node) leave no Python object behind. A result made of dicts and lists is made with the cyclic
collector held off, and the caller's setting is back afterwards."""

import gc
import re
import tracemalloc

import pytest

import velmo_py_cdk as v
from helpers import UNDER_ADDRESS_SANITIZER

KEYPAIR = bytes(range(64))
KEY_TEXT = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi"
PAYER_KEYPAIR = v.keypair_from_seed(bytes(32))
KEYRING = v.Keyring("payer", PAYER_KEYPAIR)
ROUNDS = 300


def resident_bytes():
    """The resident memory of this process, counted page by page. Not statm's count: the kernel keeps that per CPU
    and adds each CPU's part to the total in batches of 32 pages, so that a process that moves between CPUs, as it
    does on a busy machine, may read up to a batch more or less than it holds for each CPU it ran on."""
    with open("/proc/self/smaps_rollup") as rollup:
        return int(re.search(r"^Rss:\s+(\d+) kB", rollup.read(), re.MULTILINE).group(1)) * 1024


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


@pytest.mark.skipif(UNDER_ADDRESS_SANITIZER, reason="the address sanitizer's quarantine holds freed memory")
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


def network_round(client, offline, key, missing, signature, folder):
    """One of each network path: records as dicts and lists, the client's own Python forms, the three error
    paths, the argument errors and own checks, and the program objects up to their consumed errors."""
    client.get_transaction(signature), client.get_multiple_accounts([key, missing]), client.get_account_info(key)
    client.get_signature_statuses([str(signature)]), client.get_accounts_by_owner(key), client.get_epoch_info()
    client.get_health(), client.is_blockhash_valid(v.PyHash(bytes(32))), client.get_secret_sharing_pubkey()
    client.confirm_transaction(str(signature)), client.get_blocks(0, 1), v.airdrop_vmo(client, key, 1e-9)
    invocation = v.PyProgramInvocation(key)
    invocation.add_signer_account(missing, True)
    invocation.with_data([1, 2, 3])
    invocation.into_instruction().accounts
    deployment = v.PyProgramDeployment(str(folder / "missing.pvm"))
    deployment.with_program_keypair(PAYER_KEYPAIR)
    for failing in (lambda: client.get_stake_account(key), lambda: client.get_account_info(missing),
                    lambda: offline.get_health(), lambda: offline.get_secret_sharing_pubkey(),
                    lambda: client.get_balance("abc"), lambda: client.request_airdrop(key, -1),
                    lambda: client.get_signature_statuses(["abc"]), lambda: client.send_admin_transaction("{}"),
                    lambda: client.get_workflow_lineage(object()), lambda: invocation.with_data(b"x"),
                    lambda: deployment.deploy_with_keyring(client, KEYRING), lambda: deployment.with_authority(key),
                    lambda: v.PyHttpRpcClient("http://bad.example")):
        try:
            failing()
        except (v.VelmoException, TypeError, OverflowError, AttributeError):
            pass


def test_network_calls_leave_no_python_object_behind(node, tmp_path):
    """The paths of the node client and the program classes, traced: once warmed up, rounds of them leave no
    Python object alive (a leaked reference keeps its object, so the traced memory would grow with every round)."""
    client = v.PyHttpRpcClient(node.url)
    offline = v.PyHttpRpcClient("ftp://127.0.0.1")  # every call fails before a connection, with the error's text
    key = v.public_key_from_keypair(PAYER_KEYPAIR)
    missing = v.PyPublicKey(bytes(range(1, 33)))
    signature = client.request_airdrop(key, 5)
    arguments = (client, offline, key, missing, signature, tmp_path)
    tracemalloc.start()
    try:
        traced = []
        for _ in range(2):
            for _ in range(ROUNDS):
                network_round(*arguments)
            gc.collect()
            traced.append(tracemalloc.get_traced_memory()[0])
    finally:
        tracemalloc.stop()
    # The first rounds fill the interpreter's caches; after them a single leaked object of the smallest kind
    # (32 bytes) per round would grow the traced memory by twice this.
    growth = traced[1] - traced[0]
    assert growth < ROUNDS * 16, f"{growth} more bytes traced after {ROUNDS} more rounds"


@pytest.mark.parametrize("enabled", [pytest.param(True, id="collector-on"), pytest.param(False, id="collector-off")])
def test_a_result_of_dicts_is_made_with_the_collector_held_off(enabled):
    """With the collector on and a threshold of one, every dict made would start a collection; none starts while the
    module makes forty of them, and the collector is as the caller left it."""
    provider = v.InMemoryKeyringProvider()
    provider.create("a", "password")
    for index in range(1, 40):
        provider.derive_keypair("a", index, "password")
    collections = []

    def note(phase, _info):
        collections.append(phase)

    threshold = gc.get_threshold()
    gc.callbacks.append(note)
    gc.set_threshold(1)
    (gc.enable if enabled else gc.disable)()
    try:
        infos = provider.get_keypairs_info("a")
        after = (len(collections), gc.isenabled())
    finally:
        gc.enable()
        gc.set_threshold(*threshold)
        gc.callbacks.remove(note)
    assert (len(infos), after) == (40, (0, enabled))
