"""The value classes: PyPublicKey, PyHash and PySignature (bytes, base58 text, representation, refusals with
their codes), SecretSharingPubkey (reachable only through the RPC client), PyAccountMeta and PyInstruction."""

import pytest

import velmo_py_cdk as v
from helpers import raises_coded, raises_noted
from oracles import base58

ALL_ONES_KEY = "1" * 32


# (class, byte width, base58 parse error texts: wrong size, invalid)
VALUE_CLASSES = [
    pytest.param(v.PyPublicKey, 32, "Invalid public key length: must be 32 bytes, got {}", id="PyPublicKey"),
    pytest.param(v.PyHash, 32, "Invalid hash length: must be 32 bytes, got {}", id="PyHash"),
    pytest.param(v.PySignature, 64, "Invalid signature length: must be 64 bytes, got {}", id="PySignature"),
]

SAMPLE_BYTES = [
    pytest.param(lambda n: bytes(range(1, n + 1)), id="counting"),
    pytest.param(lambda n: b"\xff" * n, id="all-ff"),
    pytest.param(lambda n: bytes(3) + b"\x07" * (n - 3), id="leading-zeros"),
    # The all-zero key is the system program's id, the owner of every wallet account.
    pytest.param(lambda n: bytes(n), id="all-zero"),
]


@pytest.mark.parametrize("make", SAMPLE_BYTES)
@pytest.mark.parametrize(("cls", "width", "_length_text"), VALUE_CLASSES)
def test_bytes_text_and_representation(cls, width, _length_text, make):
    data = make(width)
    text = base58(data)
    for argument in (data, bytearray(data), list(data)):
        value = cls(argument)
        assert value.to_bytes() == data and type(value.to_bytes()) is bytes
        assert str(value) == text
        assert repr(value) == f"{cls.__name__}('{text}')"
    parsed = cls.from_string(text)
    assert parsed.to_bytes() == data and str(parsed) == text


@pytest.mark.parametrize("length_offset", [-1, 1], ids=["one-short", "one-long"])
@pytest.mark.parametrize(("cls", "width", "length_text"), VALUE_CLASSES)
def test_wrong_byte_length_is_code_1002(cls, width, length_text, length_offset):
    length = width + length_offset
    with raises_coded(length_text.format(length), 1002):
        cls(bytes(length))


def test_zero_values():
    assert str(v.PyPublicKey(bytes(32))) == ALL_ONES_KEY
    assert repr(v.PyHash(bytes(32))) == "PyHash('11111111111111111111111111111111')"
    assert str(v.PySignature([0] * 64)) == "1" * 64
    assert v.PyHash.from_string(ALL_ONES_KEY).to_bytes() == bytes(32)
    assert v.PySignature.from_string("1" * 64).to_bytes() == bytes(64)


# (class, text, message, code): every parse failure carries code 1003.
PARSE_FAILURES = [
    pytest.param(v.PyPublicKey, "", "Empty string cannot be parsed as PublicKey", 1003, id="key-empty"),
    pytest.param(v.PyPublicKey, "1", "String is the wrong size", 1003, id="key-one-zero-byte"),
    pytest.param(v.PyPublicKey, "2" * 45, "String is the wrong size", 1003, id="key-45-characters"),
    pytest.param(v.PyPublicKey, "\u20ac" * 15, "String is the wrong size", 1003, id="key-45-bytes-in-15-characters"),
    pytest.param(v.PyPublicKey, "\u20ac" * 14, "Invalid Base58 string", 1003, id="key-non-ascii"),
    pytest.param(v.PyPublicKey, "z" * 44, "Invalid Base58 string", 1003, id="key-value-above-32-bytes"),
    pytest.param(v.PyPublicKey, "0OIl", "Invalid Base58 string", 1003, id="key-outside-alphabet"),
    pytest.param(v.PyPublicKey, "1 1", "Invalid Base58 string", 1003, id="key-blank"),
    pytest.param(v.PyHash, "", "string decoded to wrong size for hash", 1003, id="hash-empty"),
    pytest.param(v.PyHash, "2" * 45, "string decoded to wrong size for hash", 1003, id="hash-45-characters"),
    pytest.param(v.PyHash, "abc0", "failed to decoded string to hash", 1003, id="hash-outside-alphabet"),
    pytest.param(v.PySignature, "", "string decoded to wrong size for signature", 1003, id="signature-empty"),
    pytest.param(v.PySignature, "1" * 89, "string decoded to wrong size for signature", 1003,
                 id="signature-89-characters"),
    pytest.param(v.PySignature, "1" * 32, "string decoded to wrong size for signature", 1003,
                 id="signature-32-bytes"),
    pytest.param(v.PySignature, "I", "failed to decode string to signature", 1003, id="signature-outside-alphabet"),
]


@pytest.mark.parametrize(("cls", "text", "message", "code"), PARSE_FAILURES)
def test_from_string_refusals(cls, text, message, code):
    with raises_coded(message, code):
        cls.from_string(text)


def test_from_string_takes_only_str():
    with raises_noted(TypeError, "'bytes' object cannot be converted to 'str'", "s"):
        v.PyPublicKey.from_string(b"11")


@pytest.mark.parametrize(("cls", "_width", "_length_text"), VALUE_CLASSES)
def test_bytes_argument_must_be_a_byte_sequence(cls, _width, _length_text):
    for argument, message in (("a" * 32, "'str' object cannot be converted to 'bytes'"),
                              (32, "'int' object cannot be converted to 'bytes'")):
        with raises_noted(TypeError, message, "bytes"):
            cls(argument)


def test_identity_comparison_length_and_no_byte_protocol():
    first, second = v.PyPublicKey(bytes(32)), v.PyPublicKey(bytes(32))
    assert first != second and first == first
    assert first.to_bytes() == second.to_bytes()
    assert hash(first) != hash(second)
    signature = v.PySignature(bytes(64))
    assert len(signature) == 64 and bool(signature)
    for value in (first, v.PyHash(bytes(32))):
        with pytest.raises(TypeError):
            len(value)
    for value in (first, v.PyHash(bytes(32)), signature):
        with pytest.raises(TypeError):
            bytes(value)


def test_secret_sharing_pubkey_cannot_be_made_from_python():
    with pytest.raises(TypeError) as raised:
        v.SecretSharingPubkey()
    assert str(raised.value) == "cannot create 'velmo_py_cdk.SecretSharingPubkey' instances"
    assert v.SecretSharingPubkey.public_key.__doc__ == "The compressed 32-byte Ristretto public key, as hex."
    assert v.SecretSharingPubkey.epoch.__doc__ == "The active epoch this threshold key belongs to."


KEY = v.PyPublicKey(bytes(range(32)))

# encrypt_secret refuses every argument of the wrong kind before anything is encrypted.
ENCRYPT_SECRET_REFUSALS = [
    pytest.param((b"secret", KEY, None), "'bytes' object cannot be converted to 'str'", "secret", id="secret-bytes"),
    pytest.param(("secret", KEY.to_bytes(), None), "'bytes' object cannot be converted to 'PyPublicKey'",
                 "creator_pubkey", id="creator-bytes"),
    pytest.param(("secret", KEY, None), "'NoneType' object cannot be converted to 'SecretSharingPubkey'", "sk_pub",
                 id="sk-pub-none"),
    pytest.param(("secret", KEY, "e2f2ae0a6abc4e71a884a961c500515f58e30b6aa582dd8db6a65945e08d2d76"),
                 "'str' object cannot be converted to 'SecretSharingPubkey'", "sk_pub", id="sk-pub-hex-text"),
    pytest.param(("secret", KEY, KEY), "'PyPublicKey' object cannot be converted to 'SecretSharingPubkey'", "sk_pub",
                 id="sk-pub-other-class"),
]


@pytest.mark.parametrize(("arguments", "message", "parameter"), ENCRYPT_SECRET_REFUSALS)
def test_encrypt_secret_argument_checks(arguments, message, parameter):
    with raises_noted(TypeError, message, parameter):
        v.encrypt_secret(*arguments)


OTHER_KEY = v.PyPublicKey(b"\x05" * 32)
OTHER_TEXT = base58(b"\x05" * 32)

ACCOUNT_METAS = [
    pytest.param(v.PyPublicKey(bytes(32)), True, False,
                 "PyAccountMeta(pubkey='11111111111111111111111111111111', is_signer=true, is_writable=false)",
                 id="zero-key-signer-read-only"),
    pytest.param(OTHER_KEY, False, True,
                 f"PyAccountMeta(pubkey='{OTHER_TEXT}', is_signer=false, is_writable=true)",
                 id="writable-non-signer"),
]


@pytest.mark.parametrize(("key", "is_signer", "is_writable", "representation"), ACCOUNT_METAS)
def test_account_meta(key, is_signer, is_writable, representation):
    meta = v.PyAccountMeta(pubkey=key, is_signer=is_signer, is_writable=is_writable)
    assert repr(meta) == representation
    assert (meta.is_signer, meta.is_writable) == (is_signer, is_writable)
    assert meta.pubkey.to_bytes() == key.to_bytes()
    assert meta.pubkey is not key and meta.pubkey is not meta.pubkey


ACCOUNT_META_REFUSALS = [
    pytest.param((KEY, 1, True), "'int' object cannot be converted to 'bool'", "is_signer", id="signer-int"),
    pytest.param((KEY, True, 0), "'int' object cannot be converted to 'bool'", "is_writable", id="writable-int"),
    pytest.param((KEY, True, None), "'NoneType' object cannot be converted to 'bool'", "is_writable",
                 id="writable-none"),
    pytest.param((KEY.to_bytes(), True, True), "'bytes' object cannot be converted to 'PyPublicKey'", "pubkey",
                 id="key-bytes"),
    pytest.param((str(KEY), True, True), "'str' object cannot be converted to 'PyPublicKey'", "pubkey",
                 id="key-text"),
]


@pytest.mark.parametrize(("arguments", "message", "parameter"), ACCOUNT_META_REFUSALS)
def test_account_meta_refusals(arguments, message, parameter):
    with raises_noted(TypeError, message, parameter):
        v.PyAccountMeta(*arguments)


def test_value_classes_are_read_only():
    meta = v.PyAccountMeta(KEY, True, True)
    instruction = v.PyInstruction(KEY, [], b"")
    for obj, name in ((meta, "pubkey"), (meta, "is_signer"), (meta, "is_writable"), (instruction, "program_id"),
                      (instruction, "accounts"), (instruction, "data")):
        with pytest.raises(AttributeError):
            setattr(obj, name, None)


INSTRUCTIONS = [
    pytest.param([], b"", "accounts=0, data_len=0", id="empty"),
    pytest.param((v.PyAccountMeta(KEY, True, True), v.PyAccountMeta(OTHER_KEY, False, False)), bytearray(b"\x01\x02"),
                 "accounts=2, data_len=2", id="tuple-and-bytearray"),
    pytest.param([v.PyAccountMeta(KEY, False, True)] * 3, [0, 255, 7], "accounts=3, data_len=3",
                 id="repeated-meta-and-int-list"),
]


@pytest.mark.parametrize(("accounts", "data", "counts"), INSTRUCTIONS)
def test_instruction(accounts, data, counts):
    instruction = v.PyInstruction(OTHER_KEY, accounts, data)
    assert repr(instruction) == f"PyInstruction(program_id='{OTHER_TEXT}', {counts})"
    assert instruction.program_id.to_bytes() == OTHER_KEY.to_bytes()
    assert instruction.data == bytes(data) and type(instruction.data) is bytes
    read = instruction.accounts
    assert type(read) is list
    assert [(m.pubkey.to_bytes(), m.is_signer, m.is_writable) for m in read] == [
        (m.pubkey.to_bytes(), m.is_signer, m.is_writable) for m in accounts]


def test_instruction_owns_copies():
    meta = v.PyAccountMeta(KEY, True, False)
    accounts = [meta]
    data = bytearray(b"\x01")
    instruction = v.PyInstruction(KEY, accounts, data)
    accounts.append(meta)
    data[0] = 9
    assert repr(instruction) == f"PyInstruction(program_id='{KEY}', accounts=1, data_len=1)"
    assert instruction.data == b"\x01"
    first, second = instruction.accounts, instruction.accounts
    assert first is not second and first[0] is not second[0] and first[0] is not meta
    assert repr(first[0]) == repr(second[0]) == repr(meta)


INSTRUCTION_REFUSALS = [
    pytest.param((KEY, "ab", b""), TypeError, "'str' object cannot be converted to 'Sequence'", "accounts",
                 id="accounts-str"),
    pytest.param((KEY, {v.PyAccountMeta(KEY, True, True)}, b""), TypeError,
                 "'set' object cannot be converted to 'Sequence'", "accounts", id="accounts-set"),
    pytest.param((KEY, iter([]), b""), TypeError, "'list_iterator' object cannot be converted to 'Sequence'",
                 "accounts", id="accounts-iterator"),
    pytest.param((KEY, [v.PyAccountMeta(KEY, True, True), KEY], b""), TypeError,
                 "'PyPublicKey' object cannot be converted to 'PyAccountMeta'", "accounts", id="accounts-wrong-item"),
    pytest.param((KEY, [], "ab"), TypeError, "'str' object cannot be converted to 'bytes'", "data", id="data-str"),
    pytest.param((KEY, [], [1, 256]), OverflowError, "out of range integral type conversion attempted", "data",
                 id="data-item-above-255"),
    pytest.param((KEY.to_bytes(), [], b""), TypeError, "'bytes' object cannot be converted to 'PyPublicKey'",
                 "program_id", id="program-id-bytes"),
]


@pytest.mark.parametrize(("arguments", "error", "message", "parameter"), INSTRUCTION_REFUSALS)
def test_instruction_refusals(arguments, error, message, parameter):
    with raises_noted(error, message, parameter):
        v.PyInstruction(*arguments)


DOCUMENTATION = [
    pytest.param(v.PyPublicKey, "Python-compatible wrapper for PublicKey", id="PyPublicKey"),
    pytest.param(v.PyHash, "Python-compatible wrapper for Hash", id="PyHash"),
    pytest.param(v.PySignature, "Python-compatible wrapper for Signature", id="PySignature"),
    pytest.param(v.PyPublicKey.from_string, "Create a PublicKey from a base58 string", id="PyPublicKey.from_string"),
    pytest.param(v.PyPublicKey.to_bytes, "Get the PublicKey as bytes", id="PyPublicKey.to_bytes"),
    pytest.param(v.PyHash.from_string, "Create a Hash from a base58 string", id="PyHash.from_string"),
    pytest.param(v.PyHash.to_bytes, "Get the Hash as bytes", id="PyHash.to_bytes"),
    pytest.param(v.PySignature.from_string, "Create a Signature from a base58 string", id="PySignature.from_string"),
    pytest.param(v.PySignature.to_bytes, "Get the Signature as bytes", id="PySignature.to_bytes"),
    pytest.param(v.PyAccountMeta, "Python-compatible wrapper for AccountMeta", id="PyAccountMeta"),
    pytest.param(v.PyAccountMeta.pubkey, "Get the public key", id="PyAccountMeta.pubkey"),
    pytest.param(v.PyAccountMeta.is_signer, "Check if this account is a signer", id="PyAccountMeta.is_signer"),
    pytest.param(v.PyAccountMeta.is_writable, "Check if this account is writable", id="PyAccountMeta.is_writable"),
    pytest.param(v.PyInstruction, "Python-compatible wrapper for Instruction", id="PyInstruction"),
    pytest.param(v.PyInstruction.program_id, "Get the program ID", id="PyInstruction.program_id"),
    pytest.param(v.PyInstruction.accounts, "Get the accounts", id="PyInstruction.accounts"),
    pytest.param(v.PyInstruction.data, "Get the instruction data", id="PyInstruction.data"),
]


@pytest.mark.parametrize(("documented", "doc"), DOCUMENTATION)
def test_documentation(documented, doc):
    assert documented.__doc__ == doc
