"""Keyring and its deprecated twin Wallet, the key pairs that Keyring.get_keypair hands out, and the four mnemonic
functions. Oracles (oracles.py): RFC 8032 vectors and PyNaCl for Ed25519, PyPI `mnemonic` for BIP-39, and SLIP-10
for Ed25519 written out from its description."""

import pytest

import velmo_py_cdk as v
from helpers import ReentrantIndex, raises_coded, raises_noted, raises_text
from oracles import (BIP39, ED25519_GROUP_ORDER, RFC8032, ZERO_PHRASE, base58, identity_r_signature, kit_secret,
                     public_key, verifies)

OUT_OF_RANGE = "out of range integral type conversion attempted"

RFC_SECRET = bytes.fromhex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")
RFC_PUBLIC = bytes.fromhex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")
RFC_KEYPAIR = RFC_SECRET + RFC_PUBLIC


@pytest.mark.parametrize(("secret", "public", "message", "signature"), RFC8032)
def test_every_signing_member_gives_the_rfc8032_signature(secret, public, message, signature):
    keypair = bytes.fromhex(secret) + bytes.fromhex(public)
    message, signature = bytes.fromhex(message), bytes.fromhex(signature)
    keyring, wallet = v.Keyring("k", keypair), v.Wallet("w", keypair)
    assert keyring.pubkey() == bytes.fromhex(public)
    assert keyring.sign(message) == signature
    assert keyring.sign_message(message).to_bytes() == signature
    assert keyring.sign_with_keypair(message, 0) == signature
    assert keyring.get_keypair(0).sign(message).to_bytes() == signature
    assert keyring.verify(message, signature) is True
    assert wallet.sign(message) == signature
    assert wallet.sign_message(message).to_bytes() == signature
    assert wallet.sign_with_account(message, 0) == signature


# Only the first 32 bytes are read; the public key is always the one computed from them.
CONSTRUCTIONS = [
    pytest.param(lambda cls: cls("main", RFC_KEYPAIR), id="bytes"),
    pytest.param(lambda cls: cls("main", bytearray(RFC_KEYPAIR)), id="bytearray"),
    pytest.param(lambda cls: cls("main", list(RFC_KEYPAIR)), id="list-of-ints"),
    pytest.param(lambda cls: cls("main", RFC_SECRET + bytes(32)), id="zero-second-half"),
    pytest.param(lambda cls: cls("main", RFC_SECRET + bytes(range(32))), id="unrelated-second-half"),
    pytest.param(lambda cls: cls(keypair=RFC_KEYPAIR, name="main", mnemonic=None, derivation_path=None), id="keywords"),
]


@pytest.mark.parametrize("cls", [v.Keyring, v.Wallet], ids=["Keyring", "Wallet"])
@pytest.mark.parametrize("construct", CONSTRUCTIONS)
def test_constructors_derive_the_public_key_from_the_secret_half(cls, construct):
    made = construct(cls)
    assert type(made) is cls
    assert made.name == "main"
    assert made.get_public_key().to_bytes() == RFC_PUBLIC
    assert made.get_public_key_string() == base58(RFC_PUBLIC)
    assert made.get_mnemonic() is None


CONSTRUCTOR_REFUSALS = [
    pytest.param(lambda cls: cls("k", bytes(63)), "Keypair must be 64 bytes, got 63", 1002, id="63-bytes"),
    pytest.param(lambda cls: cls("k", bytes(65)), "Keypair must be 64 bytes, got 65", 1002, id="65-bytes"),
    pytest.param(lambda cls: cls("k", b""), "Keypair must be 64 bytes, got 0", 1002, id="empty"),
    pytest.param(lambda cls: cls("k", [0] * 32), "Keypair must be 64 bytes, got 32", 1002,
                 id="secret-half-only"),
]


@pytest.mark.parametrize("cls", [v.Keyring, v.Wallet], ids=["Keyring", "Wallet"])
@pytest.mark.parametrize(("construct", "message", "code"), CONSTRUCTOR_REFUSALS)
def test_constructors_refuse_a_keypair_of_another_length(cls, construct, message, code):
    with raises_coded(message, code):
        construct(cls)


# (call, exception type, message, parameter named by the note); the conversion refuses before any length check.
CONVERSION_REFUSALS = [
    pytest.param(lambda: v.Keyring("k", "x" * 64), TypeError, "'str' object cannot be converted to 'bytes'",
                 "keypair", id="keyring-keypair-str"),
    pytest.param(lambda: v.Wallet("k", "x" * 64), TypeError, "'str' object cannot be converted to 'bytes'",
                 "keypair", id="wallet-keypair-str"),
    pytest.param(lambda: v.Keyring(b"k", RFC_KEYPAIR), TypeError, "'bytes' object cannot be converted to 'str'",
                 "name", id="name-bytes"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR, b"phrase"), TypeError,
                 "'bytes' object cannot be converted to 'str'", "mnemonic", id="mnemonic-bytes"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR, None, 0), TypeError, "'int' object cannot be converted to 'str'",
                 "derivation_path", id="derivation-path-int"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR).sign("text"), TypeError,
                 "'str' object cannot be converted to 'bytes'", "message", id="sign-str"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR).sign_message(bytearray(b"m")), TypeError,
                 "'bytearray' object cannot be converted to 'bytes'", "message", id="sign-message-bytearray"),
    pytest.param(lambda: v.Wallet("k", RFC_KEYPAIR).sign_message([1]), TypeError,
                 "'list' object cannot be converted to 'bytes'", "message", id="wallet-sign-message-list"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR).verify(b"", "s" * 64), TypeError,
                 "'str' object cannot be converted to 'bytes'", "sig", id="verify-sig-str"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR).get_keypair_info(-1), OverflowError, OUT_OF_RANGE, "index",
                 id="info-index-negative"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR).get_keypair(2**32), OverflowError, OUT_OF_RANGE,
                 "keypair_index", id="get-keypair-too-big"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR).set_active_keypair(-1), OverflowError, OUT_OF_RANGE,
                 "keypair_index", id="set-active-negative"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR).sign_with_keypair(b"", 2**32), OverflowError, OUT_OF_RANGE,
                 "keypair_index", id="sign-with-keypair-too-big"),
    pytest.param(lambda: v.Keyring("k", RFC_KEYPAIR).sign_with_keypair(b"", "0"), TypeError,
                 "'str' object cannot be interpreted as an integer", "keypair_index", id="index-str"),
    pytest.param(lambda: v.Wallet("k", RFC_KEYPAIR).set_active_account(-1), OverflowError, OUT_OF_RANGE,
                 "account_index", id="set-active-account-negative"),
    pytest.param(lambda: v.Wallet("k", RFC_KEYPAIR).sign_with_account(b"", 2**32), OverflowError, OUT_OF_RANGE,
                 "account_index", id="sign-with-account-too-big"),
    pytest.param(lambda: v.Wallet("k", RFC_KEYPAIR).get_account(2**32), OverflowError, OUT_OF_RANGE,
                 "account_index", id="get-account-too-big"),
    pytest.param(lambda: v.create_keyring_with_mnemonic(None), TypeError,
                 "'NoneType' object cannot be converted to 'str'", "name", id="create-name-none"),
    pytest.param(lambda: v.recover_wallet_from_mnemonic("w", ZERO_PHRASE.split()), TypeError,
                 "'list' object cannot be converted to 'str'", "mnemonic", id="recover-mnemonic-list"),
]


@pytest.mark.parametrize(("call", "error", "message", "parameter"), CONVERSION_REFUSALS)
def test_conversions_refuse_before_the_operation(call, error, message, parameter):
    with raises_noted(error, message, parameter):
        call()


def test_fresh_keyring_holds_one_pair_at_index_0():
    keyring = v.Keyring("main", RFC_KEYPAIR, "some phrase", "m/custom")
    assert keyring.list_keypairs() == [0]
    assert keyring.list_accounts() == [0]
    assert keyring.get_keypairs() == [keyring.get_public_key_string()]
    assert keyring.get_accounts() == [keyring.get_public_key_string()]
    assert keyring.pubkey_string() == keyring.get_public_key_string()
    assert keyring.get_mnemonic() == "some phrase"  # not checked against the key
    assert keyring.get_keypair(1) is None
    assert keyring.get_keypair_info(1) is None
    info = keyring.get_keypair_info(0)
    assert list(info) == ["index", "pubkey", "pubkeyString", "derivationPath"]
    assert info == {"index": 0, "pubkey": RFC_PUBLIC, "pubkeyString": base58(RFC_PUBLIC),
                    "derivationPath": "m/custom"}
    assert keyring.get_keypairs_info() == [info]
    assert v.Keyring("main", RFC_KEYPAIR).get_keypair_info(0)["derivationPath"] is None


def test_derived_keypair_is_a_copy_of_one_pair():
    keyring = v.Keyring("main", RFC_KEYPAIR, None, "m/custom")
    pair = keyring.get_keypair(0)
    assert type(pair) is v.DerivedKeypair
    assert pair.index == 0
    assert pair.pubkey.to_bytes() == RFC_PUBLIC
    assert pair.pubkey_string() == keyring.get_public_key_string()
    assert pair.derivation_path() == "m/custom"
    assert v.Keyring("main", RFC_KEYPAIR).get_keypair(0).derivation_path() is None
    assert pair.sign(bytearray(b"m")).to_bytes() == pair.sign([ord("m")]).to_bytes() == keyring.sign(b"m")
    assert keyring.get_keypair(0) is not pair
    assert not any(hasattr(pair, name) for name in ("secret_key", "keypair_bytes", "to_bytes", "signing_key"))


def test_sign_takes_any_byte_sequence_and_sign_message_only_bytes():
    keyring = v.Keyring("k", RFC_KEYPAIR)
    assert keyring.sign(bytearray(b"\x72")) == keyring.sign([0x72]) == keyring.sign(b"\x72")
    assert keyring.sign_message(b"\x72").to_bytes() == keyring.sign(b"\x72")


def test_verify_is_strict_and_never_raises_on_64_bytes():
    keyring = v.Keyring("k", RFC_KEYPAIR)
    message = b"the message"
    signature = keyring.sign(message)
    r, s = signature[:32], int.from_bytes(signature[32:], "little")
    unreduced_s = (s + ED25519_GROUP_ORDER).to_bytes(32, "little")
    other_key = v.Keyring("o", bytes(range(64)))
    assert verifies(RFC_PUBLIC, message, signature)
    cases = {
        "valid": (message, signature, True),
        "valid-as-bytearray": (bytearray(message), bytearray(signature), True),
        "other-message": (b"another message", signature, False),
        "flipped-r-bit": (message, bytes([signature[0] ^ 1]) + signature[1:], False),
        "flipped-s-bit": (message, signature[:32] + bytes([signature[32] ^ 1]) + signature[33:], False),
        "s-not-reduced": (message, r + unreduced_s, False),
        "r-identity-s-k-times-a": (message, identity_r_signature(RFC_SECRET, message), False),
        "zeros": (message, bytes(64), False),
        "other-keys-signature": (message, other_key.sign(message), False),
    }
    for name, (signed, sig, expected) in cases.items():
        assert keyring.verify(signed, sig) is expected, name
    assert verifies(RFC_PUBLIC, message, r + unreduced_s) is False  # the oracle agrees on the malleated form


@pytest.mark.parametrize(("length", "message", "code"), [
    pytest.param(63, "Invalid signature length: expected 64 bytes, got 63", 2000, id="63"),
    pytest.param(65, "Invalid signature length: expected 64 bytes, got 65", 2000, id="65"),
    pytest.param(0, "Invalid signature length: expected 64 bytes, got 0", 2000, id="empty"),
])
def test_verify_refuses_a_signature_of_another_length(length, message, code):
    with raises_coded(message, code):
        v.Keyring("k", RFC_KEYPAIR).verify(b"", bytes(length))


INDEX_REFUSALS = [
    pytest.param(lambda k, w: k.set_active_keypair(5), "Keyring error: Keypair not found", 2001,
                 id="set-active-keypair"),
    pytest.param(lambda k, w: k.sign_with_keypair(b"m", 7), "Keyring error: Keypair index 7 not found", 2001,
                 id="sign-with-keypair"),
    pytest.param(lambda k, w: k.sign_with_keypair(b"m", 4294967295),
                 "Keyring error: Keypair index 4294967295 not found", 2001, id="sign-with-keypair-max"),
    pytest.param(lambda k, w: w.set_active_account(1), "Account index 1 not found", 2001,
                 id="set-active-account"),
    pytest.param(lambda k, w: w.sign_with_account(b"m", 3), "Account index 3 not found", 2001,
                 id="sign-with-account"),
    pytest.param(lambda k, w: w.sign_with_account(b"m", 4294967295),
                 "Account index 4294967295 not found", 2001, id="sign-with-account-max"),
]


@pytest.mark.parametrize(("call", "message", "code"), INDEX_REFUSALS)
def test_absent_indexes_raise_code_2001_and_change_nothing(call, message, code):
    keyring, wallet = v.Keyring("k", RFC_KEYPAIR), v.Wallet("w", RFC_KEYPAIR)
    with raises_coded(message, code):
        call(keyring, wallet)
    assert keyring.get_public_key_string() == wallet.get_public_key_string() == base58(RFC_PUBLIC)
    assert keyring.sign(b"m") == wallet.sign(b"m")


def test_active_keypair_moves_every_active_member():
    provider = v.InMemoryKeyringProvider()
    _, phrase = provider.create_with_mnemonic("main", 128, "pw")
    provider.derive_keypair("main", 1, "pw")
    keyring = provider.load("main", "pw")
    public_0, public_1 = public_key(kit_secret(phrase, 0)), public_key(kit_secret(phrase, 1))
    assert keyring.pubkey() == public_0
    assert keyring.set_active_keypair(1) is None
    message = b"signed by pair 1"
    assert keyring.pubkey() == public_1
    assert keyring.get_public_key().to_bytes() == public_1
    assert keyring.get_public_key_string() == keyring.pubkey_string() == keyring.get_keypair(1).pubkey_string()
    assert verifies(public_1, message, keyring.sign(message))
    assert verifies(public_1, message, keyring.sign_message(message).to_bytes())
    assert keyring.verify(message, keyring.sign(message)) is True
    assert keyring.verify(message, keyring.sign_with_keypair(message, 0)) is False
    assert verifies(public_0, message, keyring.sign_with_keypair(message, 0))
    assert keyring.list_keypairs() == [0, 1]
    assert sorted(keyring.get_keypairs()) == sorted([keyring.get_keypair(0).pubkey_string(), keyring.pubkey_string()])
    assert [info["index"] for info in keyring.get_keypairs_info()] == [0, 1]
    assert provider.get_public_key("main").to_bytes() == public_0  # the object is detached from the store


def test_wallet_accounts():
    wallet = v.Wallet("w", RFC_KEYPAIR)
    assert wallet.name == "w"
    assert wallet.get_account(0) is None
    assert wallet.get_account(4294967295) is None
    assert wallet.set_active_account(0) is None
    assert wallet.sign_with_account(b"\x72", 0) == wallet.sign(b"\x72")
    assert wallet.get_accounts() == [wallet.get_public_key_string()]
    assert wallet.list_accounts() == [0]


def test_set_active_account_borrows_the_wallet_exclusively():
    wallet = v.Wallet("w", RFC_KEYPAIR)
    with raises_noted(RuntimeError, "Already mutably borrowed", "account_index"):
        wallet.set_active_account(ReentrantIndex(lambda: wallet.sign(b"m")))
    with pytest.raises(RuntimeError) as raised:
        wallet.sign_with_account(b"m", ReentrantIndex(lambda: wallet.set_active_account(0)))
    assert raised.value.args == ("Already borrowed",)
    assert wallet.set_active_account(0) is None  # every borrow was released


WALLET_LACKS = ["pubkey", "pubkey_string", "verify", "get_keypairs", "list_keypairs", "get_keypair", "get_keypair_info",
                "get_keypairs_info", "set_active_keypair", "sign_with_keypair"]


def test_keyring_and_wallet_are_unrelated_types():
    assert not issubclass(v.Wallet, v.Keyring) and not issubclass(v.Keyring, v.Wallet)
    assert [name for name in WALLET_LACKS if hasattr(v.Wallet, name)] == []
    assert not any(hasattr(v.Keyring, name) for name in ("set_active_account", "sign_with_account", "get_account"))
    builder = v.PyTransactionBuilder(v.PyPublicKey(bytes(32)), 0, 0)
    with pytest.raises(TypeError) as raised:
        builder.sign_with_keyring(v.Wallet("w", RFC_KEYPAIR))
    assert str(raised.value) == "'Wallet' object cannot be converted to 'Keyring'"


# The BIP-39 vector of 128 zero bits, key pair 0 on the kit's path (public key by the oracles above).
@pytest.mark.parametrize(("create", "recover", "cls"), [
    pytest.param(v.create_keyring_with_mnemonic, v.recover_keyring_from_mnemonic, v.Keyring, id="keyring"),
    pytest.param(v.create_wallet_with_mnemonic, v.recover_wallet_from_mnemonic, v.Wallet, id="wallet"),
])
def test_mnemonic_functions(create, recover, cls):
    created, phrase = create("first")
    assert type(created) is cls and type(phrase) is str
    assert BIP39.check(phrase) and len(phrase.split(" ")) == 12
    assert created.name == "first"
    assert created.get_mnemonic() == phrase
    assert created.get_public_key().to_bytes() == public_key(kit_secret(phrase, 0))
    recovered = recover("any other name", phrase)
    assert type(recovered) is cls
    assert recovered.name == "any other name"
    assert recovered.get_public_key_string() == created.get_public_key_string()
    assert recovered.sign(b"m") == created.sign(b"m")
    second, second_phrase = create("second")
    assert second_phrase != phrase and second.get_public_key_string() != created.get_public_key_string()

    zero = recover("zero", ZERO_PHRASE)
    assert zero.get_public_key().to_bytes() == public_key(kit_secret(ZERO_PHRASE, 0))
    spaced = "  " + ZERO_PHRASE.replace(" ", " \t ") + "\n"
    assert recover("spaced", spaced).get_mnemonic() == spaced  # kept exactly as given
    assert recover("spaced", spaced).get_public_key_string() == zero.get_public_key_string()


def test_mnemonic_keyrings_record_no_derivation_path():
    created, phrase = v.create_keyring_with_mnemonic("k")
    recovered = v.recover_keyring_from_mnemonic("k", phrase)
    assert created.get_keypair_info(0)["derivationPath"] is None
    assert recovered.get_keypair_info(0)["derivationPath"] is None
    assert recovered.get_keypair(0).derivation_path() is None
    assert recovered.list_keypairs() == [0]


def words_with_wrong_checksum():
    """12 list words whose checksum does not hold."""
    words = ZERO_PHRASE.split()
    words[-1] = "abandon"
    phrase = " ".join(words)
    assert not BIP39.check(phrase)
    return phrase


MNEMONIC_REFUSALS = [
    pytest.param(words_with_wrong_checksum(), "[Wallet:3006] Invalid mnemonic: invalid checksum", id="checksum"),
    pytest.param("abandon " * 10 + "abandn about",
                 "[Wallet:3006] Invalid mnemonic: invalid word in phrase with index 10", id="misspelt-word"),
    pytest.param(ZERO_PHRASE.upper(), "[Wallet:3006] Invalid mnemonic: invalid word in phrase with index 0",
                 id="capitals"),
    pytest.param("abandon " * 10 + "about", "[Wallet:3006] Invalid mnemonic: invalid number of words in phrase: 11",
                 id="eleven-words"),
    pytest.param("", "[Wallet:3006] Invalid mnemonic: invalid number of words in phrase: 0", id="empty"),
]


@pytest.mark.parametrize("recover", [v.recover_keyring_from_mnemonic, v.recover_wallet_from_mnemonic],
                         ids=["keyring", "wallet"])
@pytest.mark.parametrize(("phrase", "text"), MNEMONIC_REFUSALS)
def test_recover_refuses_what_is_not_a_bip39_phrase(recover, phrase, text):
    assert not BIP39.check(phrase)
    with raises_text(text):
        recover("k", phrase)


DOCUMENTATION = [
    pytest.param(v.Keyring, "Keyring(name, keypair, mnemonic=None, derivation_path=None)\n--\n\n"
                 "Python-compatible wrapper for Keyring (formerly Wallet)\n\n"
                 "A keyring manages cryptographic keys used for signing blockchain transactions.\n"
                 "It maintains multiple derived keypairs and tracks which one is currently active\n"
                 "for signing operations.\n\n"
                 "Note: A keyring does NOT store assets or balances. Balances exist on-chain and are\n"
                 "queried via RPC using the public keys from the keyring's derived keypairs.", id="Keyring"),
    pytest.param(v.Wallet, "Wallet(name, keypair, mnemonic=None, derivation_path=None)\n--\n\n"
                 "Deprecated: Use PyKeyring instead", id="Wallet"),
    pytest.param(v.Keyring.sign_with_keypair, "sign_with_keypair($self, message, keypair_index)\n--\n\n"
                 "Sign with a specific keypair by index.", id="Keyring.sign_with_keypair"),
    pytest.param(v.Keyring.get_keypair_info, "get_keypair_info($self, index)\n--\n\n"
                 "Get public metadata for a keypair by index.", id="Keyring.get_keypair_info"),
    pytest.param(v.Keyring.list_accounts, "list_accounts($self)\n--\n\nDeprecated: Use list_keypairs() instead",
                 id="Keyring.list_accounts"),
    pytest.param(v.Wallet.sign_with_account, "sign_with_account($self, message, account_index)\n--\n\n"
                 "Sign with a specific account", id="Wallet.sign_with_account"),
    pytest.param(v.create_keyring_with_mnemonic, "create_keyring_with_mnemonic(name)\n--\n\n"
                 "Create a keyring with mnemonic for recovery", id="create_keyring_with_mnemonic"),
    pytest.param(v.recover_wallet_from_mnemonic, "recover_wallet_from_mnemonic(name, mnemonic)\n--\n\n"
                 "Deprecated: Use recover_keyring_from_mnemonic instead", id="recover_wallet_from_mnemonic"),
]


def full_documentation(value):
    """The text CPython was given: the signature line comes back through __text_signature__."""
    return f"{value.__name__}{value.__text_signature__}\n--\n\n{value.__doc__}"


@pytest.mark.parametrize(("value", "text"), DOCUMENTATION)
def test_documentation(value, text):
    assert full_documentation(value) == text


MEMBER_DOCUMENTATION = {
    (v.Keyring, "name"): "Get the keyring name",
    (v.Wallet, "name"): "Get the wallet name",
    (v.Keyring, "pubkey"): "Active keypair's public key as bytes (contract method).",
    (v.Keyring, "verify"): "Verify a signature with the active keypair.",
    (v.Keyring, "set_active_keypair"): "Set the active keypair by index (facade operation).",
    (v.Wallet, "list_accounts"): "List all account indices",
    (v.Wallet, "get_account"): "Get account by index",
    (v.DerivedKeypair, "index"): "Get the keypair index",
    (v.DerivedKeypair, "derivation_path"): "Get the derivation path if available",
    (v.Account, "index"): "Get the account index",
    (v.Account, "sign"): "Sign a message with this account's keypair",
}


@pytest.mark.parametrize(("member", "doc"), MEMBER_DOCUMENTATION.items(),
                         ids=[f"{cls.__name__}.{name}" for cls, name in MEMBER_DOCUMENTATION])
def test_member_documentation(member, doc):
    cls, name = member
    assert getattr(cls, name).__doc__ == doc


def test_member_order():
    def methods(cls):
        return [name for name, value in vars(cls).items() if not name.startswith("_") and callable(value)]

    assert methods(v.Keyring) == [
        "get_public_key_string", "get_public_key", "pubkey", "sign", "get_mnemonic", "get_keypairs", "list_keypairs",
        "sign_message", "verify", "pubkey_string", "get_keypair_info", "get_keypairs_info", "set_active_keypair",
        "sign_with_keypair", "get_keypair", "get_accounts", "list_accounts"]
    assert methods(v.Wallet) == [
        "get_public_key_string", "get_public_key", "sign", "get_mnemonic", "get_accounts", "list_accounts",
        "sign_message", "set_active_account", "sign_with_account", "get_account"]
    assert isinstance(vars(v.Keyring)["name"], type(vars(v.Wallet)["name"]))
    with pytest.raises(AttributeError):
        v.Keyring("k", RFC_KEYPAIR).name = "other"
