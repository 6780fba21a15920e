"""The ways VelmoException is raised, each end to end: the argument-check form with its attributes, the mapped
form "[{category}:{code}] {message}" (category and code chosen from the kit error's variant and text), and the
plain form of the configuration functions."""

import pytest

import velmo_py_cdk as v
from helpers import raises_coded, raises_text

KEY = v.PyPublicKey(bytes(range(32)))
KEYPAIR = bytes(range(64))


def test_argument_check_form_carries_code_message_and_category():
    with raises_coded("Invalid seed length: must be 32 bytes, got 16", 1001) as raised:
        v.keypair_from_seed(bytes(16))
    assert type(raised.value.code) is int and type(raised.value.message) is str


def provider_with(name):
    provider = v.InMemoryKeyringProvider()
    provider.create(name, "password")
    return provider


def oversized_builder():
    builder = v.PyTransactionBuilder(KEY, 0, 0)
    builder.add_instruction(v.PyInstruction(KEY, [], bytes(32768)))
    return builder


def builder_with_257_keys():
    builder = v.PyTransactionBuilder(KEY, 0, 0)
    for i in range(1, 257):
        other = v.PyPublicKey(i.to_bytes(2, "big") + bytes(30))
        builder.add_instruction(v.PyInstruction(KEY, [v.PyAccountMeta(other, False, False)], b""))
    return builder


# Each row: a kit failure reached from Python, and the text its variant and message map to.
MAPPED = [
    pytest.param(lambda: provider_with("a").load("main", "password"), "[Wallet:3001] Keyring not found: main",
                 id="keyring-not-found"),
    pytest.param(lambda: provider_with("a").create("a", "password"), "[Wallet:3003] Keyring already exists: a",
                 id="keyring-exists"),
    pytest.param(lambda: provider_with("a").create_with_mnemonic("b", 64, "password"),
                 "[Wallet:3006] Invalid mnemonic strength: 64. Must be 128 or 256.", id="keyring-other"),
    pytest.param(lambda: provider_with("a").load("a", "wrong"), "[Internal:9001] Password error: Invalid password",
                 id="password-whole-text"),
    pytest.param(lambda: v.PyTransactionBuilder(KEY, 0, 0).sign_with_keypair(v.Keyring("k", KEYPAIR), 5),
                 "[Wallet:3001] Keypair index 5 not found", id="missing-keypair-index"),
    pytest.param(lambda: oversized_builder().build(), "[Transaction:4001] Array too large (max 32767 items)",
                 id="transaction-too-large"),
    pytest.param(lambda: builder_with_257_keys().build(),
                 "[Transaction:4001] Account key list too large (max 255 signer keys and 256 keys in all)",
                 id="transaction-too-many-keys"),
    pytest.param(lambda: v.recover_keyring_from_mnemonic("k", " ".join(["abandon"] * 12)),
                 "[Wallet:3006] Invalid mnemonic: invalid checksum", id="invalid-mnemonic"),
    pytest.param(lambda: v.FileKeyringProvider("/dev/null/velmo").list(),
                 "[Internal:9001] I/O error: Not a directory (os error 20)", id="io-whole-text"),
]


@pytest.mark.parametrize(("call", "text"), MAPPED)
def test_kit_errors_are_mapped(call, text):
    with raises_text(text):
        call()


def test_configuration_errors_are_plain_text():
    with raises_text("No RPC URL configured for network: devnet"):
        v.get_devnet_url()


def test_failures_leave_objects_usable():
    keyring = v.Keyring("k", KEYPAIR)
    builder = v.PyTransactionBuilder(KEY, 0, 0)
    with pytest.raises(v.VelmoException):
        builder.sign_with_keypair(keyring, 5)
    assert builder.sign_with_keypair(keyring, 0) == builder.sign_with_keyring(keyring)
