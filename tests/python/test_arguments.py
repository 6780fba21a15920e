"""The binding layer's argument rules, the same for every function and method: binding by position or keyword,
strict conversions by parameter type with the note naming the parameter, and the borrow of objects."""

import pathlib

import pytest

import velmo_py_cdk as v
from helpers import ReentrantIndex, ReentrantSequence, raises_noted

KEY = v.PyPublicKey(bytes(range(32)))
KEYPAIR = bytes(range(64))
KEYRING = v.Keyring("k", KEYPAIR)


class StrSubclass(str):
    pass


class IntLike:
    def __index__(self):
        return 7


# (callable, arguments, exception type, message, parameter named by the note)
CONVERSION_ERRORS = [
    pytest.param(lambda: v.PyAccountMeta(KEY, 1, True), TypeError, "'int' object cannot be converted to 'bool'",
                 "is_signer", id="bool-refuses-int"),
    pytest.param(lambda: v.PyAccountMeta(KEY, True, None), TypeError, "'NoneType' object cannot be converted to 'bool'",
                 "is_writable", id="bool-refuses-none"),
    pytest.param(lambda: v.PyTransactionBuilder(KEY, 2**63, 0), OverflowError, "int too big to convert",
                 "valid_from", id="i64-too-big"),
    pytest.param(lambda: v.PyTransactionBuilder(KEY, 0, -1), OverflowError, "can't convert negative int to unsigned",
                 "config_hash_prefix", id="u64-negative"),
    pytest.param(lambda: v.PyTransactionBuilder(KEY, 0, 2**64), OverflowError, "int too big to convert",
                 "config_hash_prefix", id="u64-too-big"),
    pytest.param(lambda: v.PyTransactionBuilder(KEY, 0, 1.0), TypeError,
                 "'float' object cannot be interpreted as an integer", "config_hash_prefix", id="u64-refuses-float"),
    pytest.param(lambda: KEYRING.get_keypair(2**32), OverflowError, "out of range integral type conversion attempted",
                 "keypair_index", id="u32-too-big"),
    pytest.param(lambda: KEYRING.get_keypair(-1), OverflowError, "out of range integral type conversion attempted",
                 "keypair_index", id="u32-negative"),
    pytest.param(lambda: v.vmo_to_kelvin("1"), TypeError, "must be real number, not str", "vmo", id="float-refuses-str"),
    pytest.param(lambda: v.FileKeyringProvider(pathlib.Path("x")), TypeError,
                 "'PosixPath' object cannot be converted to 'str'", "base_dir", id="str-refuses-path"),
    pytest.param(lambda: v.keypair_from_seed("0" * 32), TypeError, "'str' object cannot be converted to 'bytes'",
                 "seed", id="byte-sequence-refuses-str"),
    pytest.param(lambda: v.keypair_from_seed(32), TypeError, "'int' object cannot be converted to 'bytes'", "seed",
                 id="byte-sequence-refuses-int"),
    pytest.param(lambda: v.keypair_from_seed([0] * 31 + [256]), OverflowError,
                 "out of range integral type conversion attempted", "seed", id="byte-above-255"),
    pytest.param(lambda: v.keypair_from_seed([-1] * 32), OverflowError,
                 "out of range integral type conversion attempted", "seed", id="byte-negative"),
    pytest.param(lambda: v.keypair_from_seed(["a"] * 32), TypeError, "'str' object cannot be interpreted as an integer",
                 "seed", id="byte-not-a-number"),
    pytest.param(lambda: KEYRING.sign_message(bytearray(b"m")), TypeError,
                 "'bytearray' object cannot be converted to 'bytes'", "message", id="bytes-only-refuses-bytearray"),
    pytest.param(lambda: v.verify(v.PyHash(bytes(32)), b"", v.PySignature(bytes(64))), TypeError,
                 "'PyHash' object cannot be converted to 'PyPublicKey'", "public_key", id="class-refuses-other-class"),
    pytest.param(lambda: v.PyInstruction(KEY, "ab", b""), TypeError, "'str' object cannot be converted to 'Sequence'",
                 "accounts", id="sequence-refuses-str"),
    pytest.param(lambda: v.PyInstruction(KEY, [KEY], b""), TypeError,
                 "'PyPublicKey' object cannot be converted to 'PyAccountMeta'", "accounts", id="sequence-item-class"),
    pytest.param(lambda: v.PyConfig.from_dict([]), TypeError, "'list' object cannot be converted to 'dict'", "data",
                 id="dict-refuses-list"),
    pytest.param(lambda: v.keypair_from_mnemonic("abandon", passphrase=5), TypeError,
                 "'int' object cannot be converted to 'str'", "passphrase", id="optional-refuses-other-type"),
]


@pytest.mark.parametrize(("call", "error", "message", "parameter"), CONVERSION_ERRORS)
def test_conversion_errors_name_their_parameter(call, error, message, parameter):
    with raises_noted(error, message, parameter):
        call()


PHRASE = "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"
# A message of one key: its 3 header bytes and the key's count and 32 bytes come before valid_from.
VALID_FROM_OFFSET = 36
META = v.PyAccountMeta(KEY, True, False)

# (call with an argument in an accepted form, the same call in the canonical form)
ACCEPTED = [
    pytest.param(lambda: v.keypair_from_seed(bytearray(32)), lambda: v.keypair_from_seed(bytes(32)),
                 id="bytearray-for-byte-sequence"),
    pytest.param(lambda: v.keypair_from_seed([255] * 32), lambda: v.keypair_from_seed(b"\xff" * 32),
                 id="list-of-ints-for-byte-sequence"),
    pytest.param(lambda: v.keypair_from_seed(memoryview(bytes(range(32))).tolist()),
                 lambda: v.keypair_from_seed(bytes(range(32))), id="any-sequence-of-ints"),
    pytest.param(lambda: v.keypair_from_seed((IntLike(),) * 32), lambda: v.keypair_from_seed(b"\x07" * 32),
                 id="items-through-index"),
    pytest.param(lambda: v.PyTransactionBuilder(KEY, -(2**63), 2**64 - 1).build()[VALID_FROM_OFFSET:][:16],
                 lambda: (-(2**63)).to_bytes(8, "little", signed=True) + (2**64 - 1).to_bytes(8, "little"),
                 id="integer-extremes"),
    pytest.param(lambda: v.transfer_instruction(KEY, KEY, IntLike()).data,
                 lambda: v.transfer_instruction(KEY, KEY, 7).data, id="integer-through-index"),
    pytest.param(lambda: str(v.PyPublicKey.from_string(StrSubclass(str(KEY)))), lambda: str(KEY), id="str-subclass"),
    pytest.param(lambda: repr(v.PyInstruction(KEY, (META,), b"")), lambda: repr(v.PyInstruction(KEY, [META], b"")),
                 id="tuple-for-sequence"),
    pytest.param(lambda: v.vmo_to_kelvin(2), lambda: v.vmo_to_kelvin(2.0), id="int-for-float"),
    pytest.param(lambda: v.keypair_from_mnemonic(PHRASE, None), lambda: v.keypair_from_mnemonic(PHRASE),
                 id="none-for-optional"),
]


@pytest.mark.parametrize(("call", "canonical"), ACCEPTED)
def test_accepted_conversions(call, canonical):
    assert call() == canonical()


def test_a_str_subclass_names_the_same_folder(tmp_path):
    v.FileKeyringProvider(str(tmp_path)).create("k", "password")
    assert v.FileKeyringProvider(StrSubclass(str(tmp_path))).list() == ["k"]


BINDING_ERRORS = [
    pytest.param(lambda: v.keypair_from_seed(), "keypair_from_seed() missing required argument 'seed' (pos 1)",
                 id="missing"),
    pytest.param(lambda: v.generate_keypair(1), "generate_keypair() takes no arguments (1 given)", id="surplus-none"),
    pytest.param(lambda: v.sign(KEYPAIR, b"", b""), "sign() takes exactly 2 arguments (3 given)", id="surplus-exact"),
    pytest.param(lambda: v.Keyring("k", KEYPAIR, None, None, None),
                 "Keyring() takes at most 4 arguments (5 given)", id="surplus-with-defaults"),
    pytest.param(lambda: v.sign(keypair=KEYPAIR, msg=b""), "sign() got an unexpected keyword argument 'msg'",
                 id="unknown-keyword"),
    pytest.param(lambda: v.sign(KEYPAIR, keypair=KEYPAIR), "sign() got multiple values for argument 'keypair'",
                 id="repeated"),
    pytest.param(lambda: KEYRING.sign(), "Keyring.sign() missing required argument 'message' (pos 1)",
                 id="method-missing"),
    pytest.param(lambda: v.InMemoryKeyringProvider(1), "InMemoryKeyringProvider() takes no arguments (1 given)",
                 id="constructor-surplus"),
]


@pytest.mark.parametrize(("call", "message"), BINDING_ERRORS)
def test_binding_errors(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message
    assert not hasattr(raised.value, "__notes__")


def test_keywords_bind_by_name_whatever_the_string_object():
    by_position = v.sign(KEYPAIR, b"message").to_bytes()
    assert v.sign(message=b"message", keypair=KEYPAIR).to_bytes() == by_position
    built_name = "".join(["key", "pair"])  # not interned
    assert v.sign(**{built_name: KEYPAIR, "message": b"message"}).to_bytes() == by_position
    assert v.transfer_instruction(**{"from": KEY, "to": KEY, "kelvin": 1}).data == v.transfer_instruction(KEY, KEY, 1).data


def test_exclusive_borrow_refused_while_shared():
    keyring = v.Keyring("k", KEYPAIR)
    with raises_noted(RuntimeError, "Already borrowed", "message"):
        keyring.sign_with_keypair(ReentrantSequence(lambda: keyring.set_active_keypair(0)), 0)
    keyring.set_active_keypair(0)  # released on the failing exit


def test_shared_borrow_refused_while_exclusive():
    keyring = v.Keyring("k", KEYPAIR)
    with raises_noted(RuntimeError, "Already mutably borrowed", "keypair_index"):
        keyring.set_active_keypair(ReentrantIndex(lambda: keyring.sign(b"m")))
    assert len(keyring.sign(b"m")) == 64


def test_shared_borrows_coexist():
    keyring = v.Keyring("k", KEYPAIR)
    inner = []
    signature = keyring.sign_with_keypair(ReentrantSequence(lambda: inner.append(keyring.sign(b"m"))), 0)
    assert len(signature) == 64 and len(inner[0]) == 64


def test_argument_objects_are_borrowed_too():
    builder = v.PyTransactionBuilder(KEY, 0, 0)
    keyring = v.Keyring("k", KEYPAIR)
    with pytest.raises(RuntimeError) as raised:
        keyring.set_active_keypair(ReentrantIndex(lambda: builder.sign_with_keyring(keyring)))
    assert str(raised.value) == "Already mutably borrowed"
