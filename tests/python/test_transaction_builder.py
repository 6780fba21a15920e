"""PyTransactionBuilder: the message bytes it builds (written out here field by field from the wire layout),
the signed transaction (one signature slot, checked with PyNaCl), the choice of signing key pair, and its
refusals."""

import pytest
from nacl.exceptions import BadSignatureError
from nacl.signing import SigningKey, VerifyKey

import velmo_py_cdk as v
from helpers import raises_noted, raises_text

PAYER_SEED = bytes.fromhex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")
PAYER = bytes.fromhex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")
SECOND_SEED = bytes.fromhex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb")
SECOND = bytes.fromhex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c")
SYSTEM = bytes(32)
VALID_FROM = 1_700_000_000_123
PREFIX = 0x0102030405060708


def key(byte):
    return bytes([byte]) * 32


def pk(raw):
    return v.PyPublicKey(raw)


def meta(raw, is_signer, is_writable):
    return v.PyAccountMeta(pk(raw), is_signer, is_writable)


def message(header, keys, instructions, valid_from=VALID_FROM, prefix=PREFIX, occ=False):
    """Message bytes: header, key count, keys, valid_from, prefix, occ, instruction count, instructions.
    Every count here is below 128, so its compact-u16 form is the one byte itself."""
    return (bytes(header) + bytes([len(keys)]) + b"".join(keys) + valid_from.to_bytes(8, "little", signed=True)
            + prefix.to_bytes(8, "little") + bytes([occ]) + bytes([len(instructions)]) + b"".join(instructions))


def compiled(program_index, account_indexes, data, data_length=None):
    """One compiled instruction; `data_length` is the compact-u16 length prefix when the data has 128 bytes or more."""
    data_length = bytes([len(data)]) if data_length is None else data_length
    return bytes([program_index, len(account_indexes), *account_indexes]) + data_length + data


def transfer_data(kelvin):
    return bytes.fromhex("02000000") + kelvin.to_bytes(8, "little")


def builder(valid_from=VALID_FROM, prefix=PREFIX):
    return v.PyTransactionBuilder(pk(PAYER), valid_from, prefix)


def payer_keyring():
    return v.Keyring("payer", PAYER_SEED + PAYER)


def instruction(program, accounts, data=b""):
    return v.PyInstruction(pk(program), accounts, data)


def build_empty(b):
    pass


def build_transfer_from_payer(b):
    b.add_transfer_instruction(pk(PAYER), pk(key(0x0B)), 5)


def build_transfer_through_function(b):
    b.add_instruction(v.transfer_instruction(pk(PAYER), pk(key(0x0B)), 5))


def build_transfer_from_other(b):
    b.add_transfer_instruction(pk(key(0x0A)), pk(key(0x0B)), 7)


def build_two_in_order(b):
    b.add_instruction(instruction(key(0xE0), [meta(key(0x05), False, True)], b"\x01"))
    b.add_instruction(instruction(key(0xD0), [meta(key(0x01), True, False)], b"\x02"))


def build_two_reversed(b):
    b.add_instruction(instruction(key(0xD0), [meta(key(0x01), True, False)], b"\x02"))
    b.add_instruction(instruction(key(0xE0), [meta(key(0x05), False, True)], b"\x01"))


def build_groups_in_key_order(b):
    b.add_instruction(instruction(key(0x30), [
        meta(key(0x09), False, False), meta(key(0x05), False, True), meta(key(0x04), True, False),
        meta(key(0x07), True, True), meta(key(0x01), False, True), meta(key(0x02), True, True)]))


def build_payer_named_read_only(b):
    b.add_instruction(instruction(key(0x30), [meta(PAYER, False, False), meta(key(0x01), True, True)]))


def build_program_also_signer(b):
    b.add_instruction(instruction(key(0x02), [meta(key(0x03), True, True), meta(key(0x02), True, True)]))


def build_flags_merge(b):
    b.add_instruction(instruction(key(0x30), [meta(key(0x01), True, False)]))
    b.add_instruction(instruction(key(0x30), [meta(key(0x01), False, True), meta(key(0x01), False, False)]))


def build_with_occ(b):
    b.with_occ(True)


def build_with_occ_cleared(b):
    b.with_occ(True)
    b.with_occ(False)


# (what the builder gets, the expected message bytes)
MESSAGES = [
    pytest.param(build_empty, message([1, 0, 0], [PAYER], []), id="no-instructions"),
    pytest.param(build_transfer_from_payer,
                 message([1, 0, 1], [PAYER, key(0x0B), SYSTEM], [compiled(2, [0, 1], transfer_data(5))]),
                 id="transfer-from-payer"),
    pytest.param(build_transfer_through_function,
                 message([1, 0, 1], [PAYER, key(0x0B), SYSTEM], [compiled(2, [0, 1], transfer_data(5))]),
                 id="transfer-instruction-function"),
    pytest.param(build_transfer_from_other,
                 message([2, 0, 1], [PAYER, key(0x0A), key(0x0B), SYSTEM], [compiled(3, [1, 2], transfer_data(7))]),
                 id="transfer-from-other-signer"),
    pytest.param(build_two_in_order,
                 message([2, 1, 2], [PAYER, key(0x01), key(0x05), key(0xD0), key(0xE0)],
                         [compiled(4, [2], b"\x01"), compiled(3, [1], b"\x02")]),
                 id="instructions-in-order-of-addition"),
    pytest.param(build_two_reversed,
                 message([2, 1, 2], [PAYER, key(0x01), key(0x05), key(0xD0), key(0xE0)],
                         [compiled(3, [1], b"\x02"), compiled(4, [2], b"\x01")]),
                 id="same-keys-in-other-order"),
    pytest.param(build_groups_in_key_order,
                 message([4, 1, 2], [PAYER, key(0x02), key(0x07), key(0x04), key(0x01), key(0x05), key(0x09),
                                     key(0x30)],
                         [compiled(7, [6, 5, 3, 2, 4, 1], b"")]),
                 id="four-groups-each-in-key-order"),
    pytest.param(build_payer_named_read_only,
                 message([2, 0, 1], [PAYER, key(0x01), key(0x30)], [compiled(2, [0, 1], b"")]),
                 id="payer-stays-first-signer-writable"),
    pytest.param(build_program_also_signer,
                 message([3, 0, 0], [PAYER, key(0x02), key(0x03)], [compiled(1, [2, 1], b"")]),
                 id="program-id-among-writable-signers"),
    pytest.param(build_flags_merge,
                 message([2, 0, 1], [PAYER, key(0x01), key(0x30)], [compiled(2, [1], b""), compiled(2, [1, 1], b"")]),
                 id="flags-merge-and-repeated-key"),
    pytest.param(build_with_occ, message([1, 0, 0], [PAYER], [], occ=True), id="occ"),
    pytest.param(build_with_occ_cleared, message([1, 0, 0], [PAYER], []), id="occ-set-then-cleared"),
]


@pytest.mark.parametrize(("setup", "expected"), MESSAGES)
def test_build_and_sign(setup, expected):
    b = builder()
    assert setup(b) is None
    assert b.build() == expected and type(b.build()) is bytes
    signed = b.sign_with_keyring(payer_keyring())
    signature = SigningKey(PAYER_SEED).sign(expected).signature
    assert signed == b"\x01" + signature + expected
    VerifyKey(PAYER).verify(expected, signed[1:65])


def test_empty_builder_sizes():
    b = builder()
    assert len(b.build()) == 54
    assert len(b.sign_with_keyring(payer_keyring())) == 119


@pytest.mark.parametrize(("valid_from", "prefix"), [
    pytest.param(-1, 0, id="negative-valid-from"),
    pytest.param(-(2**63), 2**64 - 1, id="extremes"),
])
def test_integer_fields(valid_from, prefix):
    b = builder(valid_from, prefix)
    assert b.build() == message([1, 0, 0], [PAYER], [], valid_from=valid_from, prefix=prefix)


@pytest.mark.parametrize(("length", "prefix"), [
    pytest.param(127, b"\x7f", id="127"),
    pytest.param(128, b"\x80\x01", id="128"),
    pytest.param(16384, b"\x80\x80\x01", id="16384"),
    pytest.param(32767, b"\xff\xff\x01", id="32767"),
])
def test_data_length_prefix(length, prefix):
    b = builder()
    data = bytes(range(256)) * (length // 256) + bytes(length % 256)
    b.add_instruction(instruction(key(0x30), [], data))
    assert b.build() == message([1, 0, 1], [PAYER, key(0x30)], [compiled(1, [], data, prefix)])


def test_build_leaves_the_builder_unchanged():
    b = builder()
    b.add_transfer_instruction(pk(PAYER), pk(key(0x0B)), 1)
    keyring = payer_keyring()
    first, signed = b.build(), b.sign_with_keyring(keyring)
    assert b.build() == first and b.sign_with_keyring(keyring) == signed
    b.add_transfer_instruction(pk(PAYER), pk(key(0x0B)), 2)
    assert b.build() != first
    assert b.build() == message([1, 0, 1], [PAYER, key(0x0B), SYSTEM],
                                [compiled(2, [0, 1], transfer_data(1)), compiled(2, [0, 1], transfer_data(2))])


def test_added_instruction_is_a_copy():
    b = builder()
    data = bytearray(b"\x01")
    accounts = [meta(key(0x01), False, True)]
    b.add_instruction(v.PyInstruction(pk(key(0x30)), accounts, data))
    accounts.append(meta(key(0x02), True, True))
    data[0] = 9
    assert b.build() == message([1, 0, 1], [PAYER, key(0x01), key(0x30)], [compiled(2, [1], b"\x01")])


def keyring_with_two_pairs():
    """Pair 0 random, pair 1 the second RFC 8032 key; pair 0's public key is read from the keyring."""
    provider = v.InMemoryKeyringProvider()
    provider.create("k", "password")
    provider.import_secret_key("k", SECOND_SEED, None, "password")
    keyring = provider.load("k", "password")
    return keyring, keyring.get_keypair(0).pubkey.to_bytes()


def signer_of(signed, candidates):
    """The one candidate public key under which the transaction's signature verifies."""
    found = []
    for public in candidates:
        try:
            VerifyKey(public).verify(signed[65:], signed[1:65])
            found.append(public)
        except BadSignatureError:
            pass
    assert len(found) == 1
    return found[0]


def test_signing_key_pair_choice():
    keyring, first = keyring_with_two_pairs()
    candidates = (first, SECOND)
    b = builder()
    b.add_transfer_instruction(pk(PAYER), pk(key(0x0B)), 5)
    assert signer_of(b.sign_with_keyring(keyring), candidates) == first
    assert signer_of(b.sign_with_keypair(keyring, 1), candidates) == SECOND
    b.with_account_index(1)
    assert signer_of(b.sign_with_keyring(keyring), candidates) == SECOND
    assert signer_of(b.sign_with_keypair(keyring, 0), candidates) == first
    assert b.sign_with_keypair(keypair_index=1, keyring=keyring) == b.sign_with_keyring(keyring)
    signed = b.sign_with_keyring(keyring)
    assert signed == b"\x01" + SigningKey(SECOND_SEED).sign(b.build()).signature + b.build()


def test_active_pair_signs_when_no_index_is_set():
    keyring, first = keyring_with_two_pairs()
    keyring.set_active_keypair(1)
    assert signer_of(builder().sign_with_keyring(keyring), (first, SECOND)) == SECOND


def test_deprecated_wallet_methods(tmp_path):
    provider = v.FileKeyringProvider(str(tmp_path))
    provider.create("w", "password")
    provider.import_secret_key("w", SECOND_SEED, None, "password")
    first = provider.get_keypair_info("w", 0)["pubkey"]
    wallet = v.FileWalletProvider(str(tmp_path)).load("w", "password")
    b = builder()
    assert signer_of(b.sign(wallet), (first, SECOND)) == first
    # Unlike Wallet's own methods, any index the keyring holds is accepted here.
    assert signer_of(b.sign_with_account(wallet, 1), (first, SECOND)) == SECOND
    b.with_account_index(1)
    assert signer_of(b.sign(wallet), (first, SECOND)) == SECOND


def oversized_data(b):
    b.add_instruction(instruction(key(0x30), [], bytes(32768)))


def oversized_account_list(b):
    b.add_instruction(instruction(key(0x30), [meta(key(0x01), False, False)] * 32768))


def signers(count):
    def add(b):
        b.add_instruction(instruction(key(0x30), [meta(i.to_bytes(2, "big") + bytes(30), True, True)
                                                  for i in range(1, count + 1)]))
    return add


def keys_in_all(count):
    def add(b):
        b.add_instruction(instruction(key(0x30), [meta(i.to_bytes(2, "big") + bytes(30), False, False)
                                                  for i in range(1, count - 1)]))
    return add


TOO_MANY_KEYS = "[Transaction:4001] Account key list too large (max 255 signer keys and 256 keys in all)"

# (what the builder gets, how it is finished, the exact text)
FAILURES = [
    pytest.param(oversized_data, lambda b: b.build(), "[Transaction:4001] Array too large (max 32767 items)",
                 id="data-32768"),
    pytest.param(oversized_account_list, lambda b: b.build(), "[Transaction:4001] Array too large (max 32767 items)",
                 id="account-indexes-32768"),
    pytest.param(signers(255), lambda b: b.build(), TOO_MANY_KEYS, id="256-signers"),
    pytest.param(keys_in_all(257), lambda b: b.build(), TOO_MANY_KEYS, id="257-keys"),
    pytest.param(build_empty, lambda b: b.sign_with_keypair(payer_keyring(), 5),
                 "[Wallet:3001] Keypair index 5 not found", id="missing-keypair-index"),
    pytest.param(lambda b: b.with_account_index(7), lambda b: b.sign_with_keyring(payer_keyring()),
                 "[Wallet:3001] Keypair index 7 not found", id="missing-account-index"),
    pytest.param(lambda b: b.with_account_index(2**32), lambda b: b.sign_with_keyring(payer_keyring()),
                 "[Wallet:3001] Keypair index 4294967296 not found", id="account-index-beyond-u32"),
]


@pytest.mark.parametrize(("setup", "finish", "text"), FAILURES)
def test_failures(setup, finish, text):
    b = builder()
    setup(b)
    with raises_text(text):
        finish(b)


@pytest.mark.parametrize(("setup", "header", "key_count"), [
    pytest.param(signers(254), bytes([255, 0, 1]), b"\x80\x02", id="255-signers"),
    pytest.param(keys_in_all(256), bytes([1, 0, 255]), b"\x80\x02", id="256-keys"),
])
def test_largest_key_lists_are_built(setup, header, key_count):
    b = builder()
    setup(b)
    assert b.build()[:5] == header + key_count


def test_builder_is_usable_after_a_failure():
    b = builder()
    b.add_transfer_instruction(pk(PAYER), pk(key(0x0B)), 5)
    before = b.build()
    with raises_text("[Wallet:3001] Keypair index 5 not found"):
        b.sign_with_keypair(payer_keyring(), 5)
    assert b.build() == before
    VerifyKey(PAYER).verify(before, b.sign_with_keypair(payer_keyring(), 0)[1:65])


ARGUMENT_REFUSALS = [
    pytest.param(lambda b: b.with_occ(1), TypeError, "'int' object cannot be converted to 'bool'", "occ",
                 id="occ-int"),
    pytest.param(lambda b: b.with_account_index(-1), OverflowError, "can't convert negative int to unsigned",
                 "account_index", id="account-index-negative"),
    pytest.param(lambda b: b.add_instruction(v.transfer_instruction(pk(PAYER), pk(PAYER), 1).data), TypeError,
                 "'bytes' object cannot be converted to 'PyInstruction'", "instruction", id="instruction-bytes"),
    pytest.param(lambda b: b.add_transfer_instruction(pk(PAYER), PAYER, 1), TypeError,
                 "'bytes' object cannot be converted to 'PyPublicKey'", "to", id="transfer-to-bytes"),
    pytest.param(lambda b: b.add_transfer_instruction(pk(PAYER), pk(PAYER), -1), OverflowError,
                 "can't convert negative int to unsigned", "kelvin", id="transfer-negative"),
    pytest.param(lambda b: b.sign_with_keyring(v.Wallet("w", PAYER_SEED + PAYER)), TypeError,
                 "'Wallet' object cannot be converted to 'Keyring'", "keyring", id="keyring-given-wallet"),
    pytest.param(lambda b: b.sign(payer_keyring()), TypeError, "'Keyring' object cannot be converted to 'Wallet'",
                 "wallet", id="wallet-given-keyring"),
    pytest.param(lambda b: b.sign_with_keypair(payer_keyring(), 2**32), OverflowError,
                 "out of range integral type conversion attempted", "keypair_index", id="keypair-index-beyond-u32"),
    pytest.param(lambda b: b.sign_with_account(v.Wallet("w", PAYER_SEED + PAYER), -1), OverflowError,
                 "out of range integral type conversion attempted", "account_index", id="account-index-negative-u32"),
]


@pytest.mark.parametrize(("call", "error", "message", "parameter"), ARGUMENT_REFUSALS)
def test_argument_refusals(call, error, message, parameter):
    with raises_noted(error, message, parameter):
        call(builder())


def test_representation_is_fixed():
    b = builder()
    assert repr(b) == "PyTransactionBuilder(instructions=TBD)"
    b.add_transfer_instruction(pk(PAYER), pk(key(0x0B)), 5)
    assert repr(b) == str(b) == "PyTransactionBuilder(instructions=TBD)"


DOCUMENTATION = [
    pytest.param("__doc__", "Python-compatible wrapper for TransactionBuilder", id="class"),
    pytest.param("add_instruction", "Add an instruction to the transaction", id="add_instruction"),
    pytest.param("add_transfer_instruction", "Add a transfer instruction to the transaction",
                 id="add_transfer_instruction"),
    pytest.param("with_occ", "Specifies whether the transaction should be executed with the OCC scheduler.",
                 id="with_occ"),
    pytest.param("with_account_index", "Set the account index to use for signing", id="with_account_index"),
    pytest.param("build", "Build the transaction message without signing it", id="build"),
    pytest.param("sign_with_keyring", "Build and sign the transaction with a keyring", id="sign_with_keyring"),
    pytest.param("sign_with_keypair", "Build and sign the transaction with a specific keypair from the keyring",
                 id="sign_with_keypair"),
    pytest.param("sign", "Deprecated: Use sign_with_keyring instead", id="sign"),
    pytest.param("sign_with_account", "Deprecated: Use sign_with_keypair instead", id="sign_with_account"),
]


@pytest.mark.parametrize(("member", "doc"), DOCUMENTATION)
def test_documentation(member, doc):
    documented = v.PyTransactionBuilder if member == "__doc__" else getattr(v.PyTransactionBuilder, member)
    assert documented.__doc__ == doc
