"""The keyring stores InMemoryKeyringProvider and FileKeyringProvider with their fourteen methods, and the deprecated
InMemoryWalletProvider and FileWalletProvider. Oracles: PyPI `cryptography` and hashlib read and write keyring files
(PBKDF2-HMAC-SHA256, 100,000 iterations, then AES-256-GCM), PyNaCl gives public keys and checks signatures, PyPI
`mnemonic` checks phrases, SLIP-10 and base58 are written out in oracles.py."""

import hashlib
import json
import os
import pathlib
import stat
import subprocess
import sys

import pytest
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

import velmo_py_cdk as v
from helpers import UNREADABLE_KINDS, place_unreadable, printed_by_subprocess, raises_text
from oracles import BIP39, ZERO_PHRASE, base58, kit_secret, public_key, verifies

PASSWORD = "correct horse"
PBKDF2_ITERATIONS = 100_000
SALT_BYTES, NONCE_BYTES = 16, 12
OUT_OF_RANGE = "out of range integral type conversion attempted"
INFO_KEYS = ["index", "pubkey", "pubkeyString", "derivationPath"]
MAX_INDEX = 4294967295


def kit_path(index):
    return f"m/44'/756'/{index}'/0'"


def blob_key(password, salt):
    return hashlib.pbkdf2_hmac("sha256", password.encode(), salt, PBKDF2_ITERATIONS, 32)


def decrypt_blob(blob, password):
    """salt 16 | nonce 12 | ciphertext 32 | tag 16 -> the 32-byte secret key."""
    salt, nonce, sealed = blob[:SALT_BYTES], blob[SALT_BYTES:SALT_BYTES + NONCE_BYTES], blob[SALT_BYTES + NONCE_BYTES:]
    return AESGCM(blob_key(password, salt)).decrypt(nonce, sealed, None)


def encrypt_blob(secret, password):
    salt, nonce = os.urandom(SALT_BYTES), os.urandom(NONCE_BYTES)
    return salt + nonce + AESGCM(blob_key(password, salt)).encrypt(nonce, secret, None)


def stored_pair(secret, index, path=None, password=PASSWORD):
    return {"pubkey": list(public_key(secret)), "encrypted_keypair": list(encrypt_blob(secret, password)),
            "derivation_path": path, "index": index}


def write_keyring_file(folder, name, keypairs, mnemonic=None):
    """A keyring file written by this independent encoder, compact and on one line."""
    folder.mkdir(parents=True, exist_ok=True)
    document = {"name": name, "mnemonic": mnemonic, "keypairs": keypairs}
    (folder / f"{name}.keyring").write_text(json.dumps(document))


def info(secret, index, path):
    public = public_key(secret)
    return {"index": index, "pubkey": public, "pubkeyString": base58(public), "derivationPath": path}


# ---------------------------------------------------------------------------------------------------------------
# End to end, in a temporary folder.


def test_file_keyring_end_to_end(tmp_path):
    folder = tmp_path / "keys" / "nested"
    provider = v.FileKeyringProvider(str(folder))
    assert not folder.exists()
    assert provider.exists("clé") is False and not folder.exists()

    created, phrase = provider.create_with_mnemonic("clé", 128, PASSWORD)
    assert type(created) is v.Keyring
    assert BIP39.check(phrase) and len(phrase.split(" ")) == 12
    assert created.get_mnemonic() == phrase
    assert created.pubkey() == public_key(kit_secret(phrase, 0))
    assert created.get_keypair_info(0) == info(kit_secret(phrase, 0), 0, kit_path(0))

    with raises_text("[Internal:9001] Password error: Invalid password"):
        provider.load("clé", "wrong password")
    derived = provider.derive_keypair("clé", 5, PASSWORD)
    assert derived == info(kit_secret(phrase, 5), 5, kit_path(5))
    imported_secret = bytes(range(100, 132))
    imported = provider.import_secret_key("clé", imported_secret, "imported/by hand", PASSWORD)
    assert imported == info(imported_secret, 6, "imported/by hand")
    provider.create("plain", PASSWORD)
    assert provider.list() == ["clé", "plain"]
    assert provider.list_keypairs("clé") == [info(kit_secret(phrase, 0), 0, kit_path(0)), derived, imported]

    loaded = provider.load("clé", PASSWORD)
    assert (loaded.name, loaded.get_mnemonic(), loaded.list_keypairs()) == ("clé", phrase, [0, 5, 6])
    for index, secret in [(0, kit_secret(phrase, 0)), (5, kit_secret(phrase, 5)), (6, imported_secret)]:
        assert verifies(public_key(secret), b"end to end", loaded.sign_with_keypair(b"end to end", index))
        assert loaded.get_keypair(index).pubkey.to_bytes() == public_key(secret)

    # The file on disk, read by the oracles.
    path = folder / "clé.keyring"
    text = path.read_text(encoding="utf-8")
    document = json.loads(text)
    assert list(document) == ["name", "mnemonic", "keypairs"]
    assert (document["name"], document["mnemonic"]) == ("clé", phrase)
    expected = [(kit_secret(phrase, 0), kit_path(0), 0), (kit_secret(phrase, 5), kit_path(5), 5),
                (imported_secret, "imported/by hand", 6)]
    assert len(document["keypairs"]) == len(expected)
    for stored, (secret, stored_path, index) in zip(document["keypairs"], expected):
        assert list(stored) == ["pubkey", "encrypted_keypair", "derivation_path", "index"]
        blob = bytes(stored["encrypted_keypair"])
        assert len(blob) == 76
        decrypted = decrypt_blob(blob, PASSWORD)
        assert decrypted == secret
        assert public_key(decrypted) == bytes(stored["pubkey"])
        assert (stored["derivation_path"], stored["index"]) == (stored_path, index)
    # Pretty JSON, two blanks per level, one number per line, UTF-8, no line break at the end.
    assert text == json.dumps(document, indent=2, ensure_ascii=False)
    assert text.startswith('{\n  "name": "clé",\n  "mnemonic": "') and text.endswith("\n}")
    assert stat.S_IMODE(path.stat().st_mode) == 0o600
    # No temporary file left behind; beside each keyring stays its lock file.
    names = sorted(os.listdir(folder))
    assert names[2:] == ["clé.keyring", "plain.keyring"]
    assert all(name.startswith(".keyring-lock-") for name in names[:2])


def test_plain_keyring_file_layout(tmp_path):
    provider = v.FileKeyringProvider(str(tmp_path))
    name = 'quote " tab \t end'
    created = provider.create(name, PASSWORD)
    text = (tmp_path / f"{name}.keyring").read_text()
    document = json.loads(text)
    assert text == json.dumps(document, indent=2)
    assert text.startswith('{\n  "name": "quote \\" tab \\t end",\n  "mnemonic": null,\n  "keypairs": [\n    {\n')
    assert (document["name"], document["mnemonic"]) == (name, None)
    [stored] = document["keypairs"]
    assert (stored["derivation_path"], stored["index"]) == (None, 0)
    secret = decrypt_blob(bytes(stored["encrypted_keypair"]), PASSWORD)
    assert public_key(secret) == bytes(stored["pubkey"]) == created.pubkey()
    assert created.get_mnemonic() is None and created.get_keypair_info(0)["derivationPath"] is None
    salts = {bytes(stored["encrypted_keypair"][:SALT_BYTES])}
    provider.create("other", PASSWORD)
    other = json.loads((tmp_path / "other.keyring").read_text())["keypairs"][0]
    salts.add(bytes(other["encrypted_keypair"][:SALT_BYTES]))
    assert len(salts) == 2  # each blob has its own salt


def test_a_file_written_by_an_independent_encoder_loads(tmp_path):
    # The phrase gives the first pair, as in every file the kit writes.
    first, second = kit_secret(ZERO_PHRASE, 0), bytes(range(32, 64))
    # The first stored pair is pair 0 whatever its stored index; the others keep theirs.
    write_keyring_file(tmp_path, "outside", [stored_pair(first, 3, "p/0"), stored_pair(second, 9)], ZERO_PHRASE)
    keyring = v.FileKeyringProvider(str(tmp_path)).load("outside", PASSWORD)
    assert keyring.name == "outside"
    assert keyring.list_keypairs() == [0, 9]
    assert keyring.get_keypair_info(0) == info(first, 0, "p/0")
    assert keyring.get_keypair_info(9) == info(second, 9, None)
    assert keyring.get_mnemonic() == ZERO_PHRASE
    wallet = v.FileWalletProvider(str(tmp_path)).load("outside", PASSWORD)
    assert type(wallet) is v.Wallet and wallet.get_public_key().to_bytes() == public_key(first)
    # A keyring is known by its file name, not by the name stored inside.
    (tmp_path / "outside.keyring").rename(tmp_path / "renamed.keyring")
    assert v.FileKeyringProvider(str(tmp_path)).load("renamed", PASSWORD).name == "renamed"


@pytest.mark.parametrize("kind", ["memory", "file"])
def test_recovered_keyring_equals_the_created_one(kind, tmp_path):
    provider = v.InMemoryKeyringProvider() if kind == "memory" else v.FileKeyringProvider(str(tmp_path))
    created, phrase = provider.create_with_mnemonic("created", 256, PASSWORD)
    assert BIP39.check(phrase) and len(phrase.split(" ")) == 24
    recovered = provider.recover_from_mnemonic("recovered", phrase, PASSWORD)
    assert recovered.get_public_key_string() == created.get_public_key_string()
    assert recovered.get_keypairs_info() == created.get_keypairs_info() == [info(kit_secret(phrase, 0), 0, kit_path(0))]
    assert provider.derive_keypair("created", 7, PASSWORD) == provider.derive_keypair("recovered", 7, PASSWORD)
    spaced = " " + ZERO_PHRASE.replace(" ", "  ") + " "
    kept = provider.recover_from_mnemonic("spaced", spaced, PASSWORD)
    assert kept.get_mnemonic() == provider.load("spaced", PASSWORD).get_mnemonic() == spaced
    assert kept.pubkey() == public_key(kit_secret(ZERO_PHRASE, 0))


@pytest.mark.parametrize("kind", ["memory", "file"])
def test_create_with_mnemonic_strengths(kind, tmp_path):
    provider = v.InMemoryKeyringProvider() if kind == "memory" else v.FileKeyringProvider(str(tmp_path))
    for strength, words in [(128, 12), (256, 24)]:
        _, phrase = provider.create_with_mnemonic(f"k{strength}", strength, PASSWORD)
        assert BIP39.check(phrase) and len(phrase.split(" ")) == words
        assert provider.load(f"k{strength}", PASSWORD).get_mnemonic() == phrase
        assert provider.get_public_key(f"k{strength}").to_bytes() == public_key(kit_secret(phrase, 0))


def test_in_memory_end_to_end():
    provider = v.InMemoryKeyringProvider()
    created = provider.create("main", PASSWORD)
    assert provider.exists("main") is True and provider.list() == ["main"]
    assert provider.load("main", PASSWORD).pubkey() == created.pubkey() == provider.get_public_key("main").to_bytes()
    with raises_text("[Internal:9001] Password error: Invalid password"):
        provider.load("main", PASSWORD + " ")
    derived = provider.derive_keypair("main", 3, PASSWORD)  # no mnemonic: a random key, no path
    assert list(derived) == INFO_KEYS and derived["index"] == 3 and derived["derivationPath"] is None
    assert derived["pubkeyString"] == base58(derived["pubkey"])
    huge = provider.derive_keypair("main", 2147483648, PASSWORD)  # no path to parse
    assert huge["index"] == 2147483648
    imported = provider.import_secret_key("main", bytearray(range(32)), None, PASSWORD)
    assert imported == info(bytes(range(32)), 2147483649, None)
    assert [entry["index"] for entry in provider.list_keypairs("main")] == [0, 3, 2147483648, 2147483649]
    assert provider.next_keypair_index("main") == 2147483650


# ---------------------------------------------------------------------------------------------------------------
# One table of failures, run against every class that has the method: both providers and both twins.

PROVIDER_CLASSES = {
    "InMemoryKeyringProvider": ("memory", lambda folder: v.InMemoryKeyringProvider()),
    "FileKeyringProvider": ("file", lambda folder: v.FileKeyringProvider(str(folder))),
    "InMemoryWalletProvider": ("memory", lambda folder: v.InMemoryWalletProvider()),
    "FileWalletProvider": ("file", lambda folder: v.FileWalletProvider(str(folder))),
}
SECRET_32 = bytes(range(32))
NOT_FOUND_MAIN = "[Wallet:3001] Keyring not found: main"
WRONG_PASSWORD = "[Internal:9001] Password error: Invalid password"

# (method used, call on a provider holding "plain" (created) and, on the keyring providers, "seeded" (with a
# mnemonic), both under PASSWORD; the text, or per kind of store {"memory": ..., "file": ...}).
FAILURES = [
    ("create", lambda p: p.create("plain", "other"), "[Wallet:3003] Keyring already exists: plain", "create-taken"),
    ("load", lambda p: p.load("main", PASSWORD), NOT_FOUND_MAIN, "load-unknown"),
    ("load", lambda p: p.load("plain", "wrong"), WRONG_PASSWORD, "load-wrong-password"),
    ("load", lambda p: p.load("plain", ""), WRONG_PASSWORD, "load-empty-password"),
    ("load", lambda p: p.load("Plain", PASSWORD), "[Wallet:3001] Keyring not found: Plain", "load-name-case-matters"),
    ("get_public_key", lambda p: p.get_public_key("main"), NOT_FOUND_MAIN, "get-public-key-unknown"),
    # Names that could reach outside the store are refused by every operation that takes one.
    ("create", lambda p: p.create("", PASSWORD), "[Wallet:3006] Invalid keyring name: ", "create-empty-name"),
    ("create", lambda p: p.create(".", PASSWORD), "[Wallet:3006] Invalid keyring name: .", "create-dot"),
    ("create", lambda p: p.create("..", PASSWORD), "[Wallet:3006] Invalid keyring name: ..", "create-dot-dot"),
    ("create", lambda p: p.create("a/b", PASSWORD), "[Wallet:3006] Invalid keyring name: a/b", "create-slash"),
    ("create", lambda p: p.create("a\\b", PASSWORD), "[Wallet:3006] Invalid keyring name: a\\b", "create-backslash"),
    ("create", lambda p: p.create("a\0b", PASSWORD), "[Wallet:3006] Invalid keyring name: a\0b", "create-nul"),
    ("load", lambda p: p.load("../plain", PASSWORD), "[Wallet:3006] Invalid keyring name: ../plain", "load-escape"),
    ("exists", lambda p: p.exists("/etc/passwd"), "[Wallet:3006] Invalid keyring name: /etc/passwd", "exists-absolute"),
    ("get_public_key", lambda p: p.get_public_key(".."), "[Wallet:3006] Invalid keyring name: ..",
     "public-key-dot-dot"),
    # The code follows the whole text: "not found" before "password" before "exists".
    ("create", lambda p: p.create("password/x", PASSWORD), "[Wallet:3002] Invalid keyring name: password/x",
     "invalid-name-holding-password"),
    ("load", lambda p: p.load("password exists", PASSWORD), "[Wallet:3001] Keyring not found: password exists",
     "unknown-name-holding-password"),
    ("create_with_mnemonic", lambda p: p.create_with_mnemonic("plain", 192, PASSWORD),
     "[Wallet:3003] Keyring already exists: plain", "create-with-mnemonic-taken-before-strength"),
    ("create_with_mnemonic", lambda p: p.create_with_mnemonic("new", 192, PASSWORD),
     "[Wallet:3006] Invalid mnemonic strength: 192. Must be 128 or 256.", "strength-192"),
    ("create_with_mnemonic", lambda p: p.create_with_mnemonic("new", 0, PASSWORD),
     "[Wallet:3006] Invalid mnemonic strength: 0. Must be 128 or 256.", "strength-0"),
    ("recover_from_mnemonic", lambda p: p.recover_from_mnemonic("plain", "not a phrase", PASSWORD),
     "[Wallet:3003] Keyring already exists: plain", "recover-taken-before-phrase"),
    ("recover_from_mnemonic", lambda p: p.recover_from_mnemonic("new", "abandon " * 11 + "abandon", PASSWORD),
     "[Wallet:3006] Invalid BIP39 mnemonic phrase", "recover-checksum"),
    ("recover_from_mnemonic", lambda p: p.recover_from_mnemonic("new", "abandon " * 11 + "abot", PASSWORD),
     "[Wallet:3006] Invalid BIP39 mnemonic phrase", "recover-misspelt"),
    ("list_keypairs", lambda p: p.list_keypairs("main"), NOT_FOUND_MAIN, "list-keypairs-unknown"),
    ("get_keypairs_info", lambda p: p.get_keypairs_info("main"), NOT_FOUND_MAIN, "keypairs-info-unknown"),
    ("next_keypair_index", lambda p: p.next_keypair_index("main"), NOT_FOUND_MAIN, "next-index-unknown"),
    ("get_keypair_info", lambda p: p.get_keypair_info("main", 0), NOT_FOUND_MAIN, "keypair-info-unknown"),
    ("derive_keypair", lambda p: p.derive_keypair("main", 1, PASSWORD), NOT_FOUND_MAIN, "derive-unknown"),
    ("import_secret_key", lambda p: p.import_secret_key("main", SECRET_32, None, PASSWORD), NOT_FOUND_MAIN,
     "import-unknown"),
    ("get_keypair_info", lambda p: p.get_keypair_info("plain", 9),
     {"memory": "[Wallet:3001] Keypair 9 not found in keyring plain",
      "file": "[Wallet:3001] Keypair with index 9 not found in keyring 'plain'"}, "keypair-info-absent-index"),
    ("derive_keypair", lambda p: p.derive_keypair("seeded", 0, PASSWORD),
     "[Wallet:3003] Keypair with index 0 already exists", "derive-held-index"),
    ("derive_keypair", lambda p: p.derive_keypair("seeded", 0, "wrong"), WRONG_PASSWORD,
     "derive-password-before-held-index"),
    ("derive_keypair", lambda p: p.derive_keypair("plain", 1, "wrong"), WRONG_PASSWORD, "derive-wrong-password"),
    ("derive_keypair", lambda p: p.derive_keypair("plain", 1, PASSWORD),
     {"file": "[Wallet:3006] Keyring does not have a mnemonic phrase"}, "derive-without-mnemonic"),
    ("derive_keypair", lambda p: p.derive_keypair("seeded", 2147483648, PASSWORD), "[Wallet:3006] Cannot parse path",
     "derive-index-2-31"),
    ("derive_keypair", lambda p: p.derive_keypair("seeded", MAX_INDEX, PASSWORD), "[Wallet:3006] Cannot parse path",
     "derive-index-max"),
    ("import_secret_key", lambda p: p.import_secret_key("main", bytes(64), None, "wrong"),
     "[Wallet:3006] Invalid secret key length: expected 32 bytes, got 64", "import-length-before-name"),
    ("import_secret_key", lambda p: p.import_secret_key("plain", bytes(31), None, PASSWORD),
     "[Wallet:3006] Invalid secret key length: expected 32 bytes, got 31", "import-31-bytes"),
    ("import_secret_key", lambda p: p.import_secret_key("plain", b"", None, PASSWORD),
     "[Wallet:3006] Invalid secret key length: expected 32 bytes, got 0", "import-empty"),
    ("import_secret_key", lambda p: p.import_secret_key("..", bytes(33), None, PASSWORD),
     "[Wallet:3006] Invalid secret key length: expected 32 bytes, got 33", "import-length-before-name-check"),
    ("import_secret_key", lambda p: p.import_secret_key("plain", SECRET_32, None, "wrong"), WRONG_PASSWORD,
     "import-wrong-password"),
    ("list_keypairs", lambda p: p.list_keypairs("a/b"), "[Wallet:3006] Invalid keyring name: a/b",
     "list-keypairs-slash"),
    ("derive_keypair", lambda p: p.derive_keypair("", 1, PASSWORD), "[Wallet:3006] Invalid keyring name: ",
     "derive-empty-name"),
]


def failure_params():
    for method, call, expected, row_id in FAILURES:
        for class_name, (kind, _) in PROVIDER_CLASSES.items():
            text = expected if isinstance(expected, str) else expected.get(kind)
            if text is not None and hasattr(getattr(v, class_name), method):
                yield pytest.param(class_name, call, text, id=f"{row_id}[{class_name}]")


def filled_provider(class_name, folder):
    """A provider of the class holding "plain" and, when the class can make one, "seeded"."""
    provider = PROVIDER_CLASSES[class_name][1](folder)
    provider.create("plain", PASSWORD)
    if hasattr(provider, "create_with_mnemonic"):
        provider.create_with_mnemonic("seeded", 128, PASSWORD)
    return provider


def store_state(provider, folder):
    names = provider.list()
    files = {path.name: path.read_bytes() for path in folder.iterdir()} if folder.exists() else {}
    return names, [provider.get_public_key(name).to_bytes() for name in names], files


@pytest.mark.parametrize(("class_name", "call", "text"), list(failure_params()))
def test_failures(class_name, call, text, tmp_path):
    folder = tmp_path / "store"
    provider = filled_provider(class_name, folder)
    before = store_state(provider, folder)
    with raises_text(text):
        call(provider)
    assert store_state(provider, folder) == before  # a failed call changes nothing


def one_pair_file(blob_length):
    pair = {"pubkey": [0] * 32, "encrypted_keypair": [0] * blob_length, "derivation_path": None, "index": 0}
    return json.dumps({"name": "bad", "mnemonic": None, "keypairs": [pair]}).encode()


# Failures that only keyring files can show, for both file classes: (file content, call, text).
FILE_FAILURES = [
    pytest.param(b'{"name": "bad", "mnemonic": null, "keypairs": []}', lambda p: p.load("bad", PASSWORD),
                 "[Wallet:3006] Keyring has no keypairs", id="load-no-keypairs"),
    pytest.param(b'{"name": "bad", "keypairs": []}', lambda p: p.get_public_key("bad"),
                 "[Wallet:3006] Keyring has no keypairs", id="public-key-no-keypairs"),
    pytest.param(b"not json", lambda p: p.load("bad", PASSWORD),
                 "[Wallet:3006] Failed to parse keyring file: expected ident at line 1 column 2", id="load-not-json"),
    pytest.param(b"", lambda p: p.get_public_key("bad"),
                 "[Wallet:3006] Failed to parse keyring file: EOF while parsing a value at line 1 column 0",
                 id="public-key-empty-file"),
    pytest.param(b"\xff\xfe", lambda p: p.load("bad", PASSWORD),
                 "[Wallet:3006] Failed to read keyring file: stream did not contain valid UTF-8", id="load-not-utf8"),
    pytest.param(one_pair_file(blob_length=43), lambda p: p.load("bad", PASSWORD),
                 "[Internal:9001] Encryption error: Invalid encrypted data", id="load-blob-43-bytes"),
    pytest.param(one_pair_file(blob_length=44), lambda p: p.load("bad", PASSWORD), WRONG_PASSWORD,
                 id="load-blob-44-bytes"),
    pytest.param(None, lambda p: p.load("bad", PASSWORD),
                 "[Wallet:3006] Failed to read keyring file: Is a directory (os error 21)", id="load-directory"),
]


@pytest.mark.parametrize("class_name", ["FileKeyringProvider", "FileWalletProvider"])
@pytest.mark.parametrize(("content", "call", "text"), FILE_FAILURES)
def test_file_failures(class_name, content, call, text, tmp_path):
    path = tmp_path / "bad.keyring"
    if content is None:
        path.mkdir()
    else:
        path.write_bytes(content)
    provider = PROVIDER_CLASSES[class_name][1](tmp_path)
    with raises_text(text):
        call(provider)


@pytest.mark.parametrize("class_name", ["FileKeyringProvider", "FileWalletProvider"])
def test_a_base_directory_that_cannot_be_made(class_name, tmp_path):
    blocker = tmp_path / "file"
    blocker.write_text("")
    provider = PROVIDER_CLASSES[class_name][1](blocker / "keys")
    calls = [lambda: provider.create("main", PASSWORD), provider.list]
    if hasattr(provider, "list_public_keys"):
        calls += [provider.list_public_keys, lambda: provider.create_with_mnemonic("main", 128, PASSWORD),
                  lambda: provider.recover_from_mnemonic("main", ZERO_PHRASE, PASSWORD)]
    for call in calls:
        with raises_text("[Internal:9001] I/O error: Not a directory (os error 20)"):
            call()


@pytest.mark.parametrize("class_name", ["FileKeyringProvider", "FileWalletProvider"])
def test_a_base_directory_with_a_nul_byte_is_never_shortened(class_name, tmp_path):
    # The system would take the path only up to the NUL, which names another folder.
    provider = PROVIDER_CLASSES[class_name][1](f"{tmp_path}/keys\0elsewhere")
    for call in [lambda: provider.create("main", PASSWORD), provider.list]:
        with raises_text("[Internal:9001] I/O error: file name contained an unexpected NUL byte"):
            call()
    assert provider.exists("main") is False
    with raises_text("[Wallet:3001] Keyring not found: main"):
        provider.load("main", PASSWORD)
    assert not (tmp_path / "keys").exists()


def test_the_highest_index_has_no_next(tmp_path):
    memory = v.InMemoryKeyringProvider()
    memory.create("top", PASSWORD)
    memory.derive_keypair("top", MAX_INDEX, PASSWORD)
    write_keyring_file(tmp_path, "top", [stored_pair(bytes(32), 0), stored_pair(bytes(range(32)), MAX_INDEX)])
    for provider in (memory, v.FileKeyringProvider(str(tmp_path))):
        assert [entry["index"] for entry in provider.list_keypairs("top")] == [0, MAX_INDEX]
        for call in (lambda: provider.next_keypair_index("top"),
                     lambda: provider.import_secret_key("top", SECRET_32, None, PASSWORD)):
            with raises_text("[Wallet:3006] No keypair index left after 4294967295"):
                call()
        assert len(provider.list_keypairs("top")) == 2  # pair 0 was not overwritten


# ---------------------------------------------------------------------------------------------------------------
# Argument conversions, the same on every class that has the method.

CONVERSIONS = [
    ("create", lambda p: p.create(b"main", PASSWORD), TypeError, "'bytes' object cannot be converted to 'str'", "name"),
    ("create", lambda p: p.create(None, PASSWORD), TypeError, "'NoneType' object cannot be converted to 'str'", "name"),
    ("load", lambda p: p.load("plain", None), TypeError, "'NoneType' object cannot be converted to 'str'", "password"),
    ("exists", lambda p: p.exists(pathlib.Path("plain")), TypeError,
     "'PosixPath' object cannot be converted to 'str'", "name"),
    ("create_with_mnemonic", lambda p: p.create_with_mnemonic("new", -1, PASSWORD), OverflowError, OUT_OF_RANGE,
     "strength_bits"),
    ("create_with_mnemonic", lambda p: p.create_with_mnemonic("new", 2**32 + 128, PASSWORD), OverflowError,
     OUT_OF_RANGE, "strength_bits"),
    ("create_with_mnemonic", lambda p: p.create_with_mnemonic("new", 128.0, PASSWORD), TypeError,
     "'float' object cannot be interpreted as an integer", "strength_bits"),
    ("recover_from_mnemonic", lambda p: p.recover_from_mnemonic("new", None, PASSWORD), TypeError,
     "'NoneType' object cannot be converted to 'str'", "mnemonic"),
    ("derive_keypair", lambda p: p.derive_keypair("seeded", -1, PASSWORD), OverflowError, OUT_OF_RANGE,
     "keypair_index"),
    ("derive_keypair", lambda p: p.derive_keypair("seeded", 2**32, PASSWORD), OverflowError, OUT_OF_RANGE,
     "keypair_index"),
    ("get_keypair_info", lambda p: p.get_keypair_info("plain", "0"), TypeError,
     "'str' object cannot be interpreted as an integer", "keypair_index"),
    ("import_secret_key", lambda p: p.import_secret_key("plain", "k" * 32, None, PASSWORD), TypeError,
     "'str' object cannot be converted to 'bytes'", "secret_key"),
    ("import_secret_key", lambda p: p.import_secret_key("plain", [256] * 32, None, PASSWORD), OverflowError,
     OUT_OF_RANGE, "secret_key"),
    ("import_secret_key", lambda p: p.import_secret_key("plain", SECRET_32, b"m/0", PASSWORD), TypeError,
     "'bytes' object cannot be converted to 'str'", "derivation_path"),
    ("import_secret_key", lambda p: p.import_secret_key("plain", SECRET_32, None, None), TypeError,
     "'NoneType' object cannot be converted to 'str'", "password"),
]


def conversion_params():
    for method, call, error, message, parameter in CONVERSIONS:
        for class_name in PROVIDER_CLASSES:
            if hasattr(getattr(v, class_name), method):
                yield pytest.param(class_name, call, error, message, parameter,
                                   id=f"{method}-{parameter}-{message[:24]}[{class_name}]")


@pytest.mark.parametrize(("class_name", "call", "error", "message", "parameter"), list(conversion_params()))
def test_conversion_refusals_reach_no_store(class_name, call, error, message, parameter, tmp_path):
    folder = tmp_path / "store"
    provider = filled_provider(class_name, folder)
    before = store_state(provider, folder)
    with pytest.raises(error) as raised:
        call(provider)
    assert type(raised.value) is error
    assert raised.value.args == (message,)
    assert raised.value.__notes__ == [f"while processing '{parameter}'"]
    assert store_state(provider, folder) == before


@pytest.mark.parametrize("class_name", list(PROVIDER_CLASSES))
def test_binding_rules(class_name, tmp_path):
    provider = PROVIDER_CLASSES[class_name][1](tmp_path)
    assert type(provider.create(password=PASSWORD, name="by keyword")).__name__ in ("Keyring", "Wallet")
    with pytest.raises(TypeError) as raised:
        provider.list(None)
    assert str(raised.value) == f"{class_name}.list() takes no arguments (1 given)"
    with pytest.raises(TypeError) as raised:
        provider.load("by keyword")
    assert str(raised.value) == f"{class_name}.load() missing required argument 'password' (pos 2)"
    if hasattr(provider, "import_secret_key"):
        with pytest.raises(TypeError) as raised:
            provider.import_secret_key("by keyword", SECRET_32, password=PASSWORD)
        assert str(raised.value) == (
            f"{class_name}.import_secret_key() missing required argument 'derivation_path' (pos 3)")


@pytest.mark.parametrize("kind", ["memory", "file"])
def test_import_secret_key_arguments(kind, tmp_path):
    provider = v.InMemoryKeyringProvider() if kind == "memory" else v.FileKeyringProvider(str(tmp_path))
    provider.create("main", PASSWORD)
    secrets = [bytes(range(32)), bytes(range(1, 33)), bytes(range(2, 34)), bytes(range(3, 35))]
    given = [secrets[0], bytearray(secrets[1]), list(secrets[2]), tuple(secrets[3])]
    paths = [None, "m/44'/756'/0'/0'", "not a path at all", ""]
    for offset, (secret, as_given, path) in enumerate(zip(secrets, given, paths), start=1):
        added = provider.import_secret_key(derivation_path=path, secret_key=as_given, password=PASSWORD, name="main")
        assert added == info(secret, offset, path)
        assert provider.get_keypair_info("main", offset) == added
    # The same key again is not detected: it is added once more.
    assert provider.import_secret_key("main", secrets[0], None, PASSWORD) == info(secrets[0], 5, None)
    loaded = provider.load("main", PASSWORD)
    assert [loaded.get_keypair(i).derivation_path() for i in range(1, 6)] == paths + [None]


# ---------------------------------------------------------------------------------------------------------------
# Store methods of both classes.

@pytest.mark.parametrize("class_name", list(PROVIDER_CLASSES))
def test_names_sort_by_bytes_and_exist(class_name, tmp_path):
    provider = PROVIDER_CLASSES[class_name][1](tmp_path)
    assert provider.list() == []
    for name in ["b", "B", "a", "é"]:
        provider.create(name, PASSWORD)
    assert provider.list() == ["B", "a", "b", "é"]
    assert provider.exists("a") is True and provider.exists("A") is False
    created = provider.create("x", PASSWORD)
    assert type(created).__name__ == ("Wallet" if "Wallet" in class_name else "Keyring")
    assert provider.get_public_key("x").to_bytes() == created.get_public_key().to_bytes()
    assert provider.load("x", PASSWORD).get_public_key_string() == created.get_public_key_string()


def test_stores_are_separate(tmp_path):
    stores = [v.InMemoryKeyringProvider(), v.InMemoryKeyringProvider(), v.InMemoryWalletProvider()]
    stores[0].create("main", PASSWORD)
    for other in stores[1:]:
        assert other.exists("main") is False and other.list() == []
        with raises_text(NOT_FOUND_MAIN):
            other.load("main", PASSWORD)
    stores[2].create("wallet", PASSWORD)
    assert stores[0].list() == ["main"]
    assert not stores[0].exists("wallet")


def test_file_store_over_a_missing_folder(tmp_path):
    folder = tmp_path / "a" / "b"
    provider = v.FileKeyringProvider(str(folder))
    assert v.FileWalletProvider(str(folder)).exists("x") is False
    assert provider.exists("x") is False
    with raises_text("[Wallet:3001] Keyring not found: x"):
        provider.load("x", PASSWORD)
    with raises_text("[Wallet:3001] Keyring not found: x"):
        provider.get_public_key("x")
    assert not folder.exists()
    assert provider.list() == []
    assert folder.is_dir()
    folder.rmdir()
    assert provider.list_public_keys() == [] and folder.is_dir()


def test_a_relative_base_dir_follows_the_working_directory(tmp_path, monkeypatch):
    provider = v.FileKeyringProvider("keys")
    (tmp_path / "one").mkdir()
    (tmp_path / "two").mkdir()
    monkeypatch.chdir(tmp_path / "one")
    provider.create("main", PASSWORD)
    monkeypatch.chdir(tmp_path / "two")
    assert provider.exists("main") is False and provider.list() == []
    assert (tmp_path / "one" / "keys" / "main.keyring").is_file() and (tmp_path / "two" / "keys").is_dir()


def test_file_listing_takes_only_keyring_files(tmp_path):
    provider = v.FileKeyringProvider(str(tmp_path))
    provider.create("real", PASSWORD)
    for name in ["upper.KEYRING", "other.txt", ".keyring", "..keyring", "double.keyring.bak"]:
        (tmp_path / name).write_text("")
    (tmp_path / "y.keyring").write_text('{"not": "a keyring"}')
    (tmp_path / "empty.keyring").write_text('{"name": "empty", "mnemonic": null, "keypairs": []}')
    (tmp_path / "folder.keyring").mkdir()
    assert provider.list() == ["empty", "folder", "real", "y"]
    assert [name for name, _ in provider.list_public_keys()] == ["real"]
    with raises_text("[Wallet:3006] Failed to parse keyring file: missing field `name` at line 1 column 20"):
        provider.load("y", PASSWORD)


def test_creation_never_replaces_an_existing_file(tmp_path):
    folder = tmp_path / "store"
    provider = v.FileKeyringProvider(str(folder))
    provider.create("main", PASSWORD)
    (folder / "foreign.keyring").write_text("someone else's")
    before = {path.name: path.read_bytes() for path in folder.iterdir()}
    for call in (lambda: provider.create("main", "other"), lambda: provider.create("foreign", PASSWORD),
                 lambda: provider.create_with_mnemonic("foreign", 128, PASSWORD),
                 lambda: provider.recover_from_mnemonic("main", ZERO_PHRASE, PASSWORD),
                 lambda: v.FileWalletProvider(str(folder)).create("main", PASSWORD)):
        with pytest.raises(v.VelmoException):
            call()
    assert {path.name: path.read_bytes() for path in folder.iterdir()} == before


@pytest.mark.parametrize("kind", ["memory", "file"])
def test_list_public_keys(kind, tmp_path):
    provider = v.InMemoryKeyringProvider() if kind == "memory" else v.FileKeyringProvider(str(tmp_path))
    assert provider.list_public_keys() == []
    plain = provider.create("x", PASSWORD)
    seeded, phrase = provider.create_with_mnemonic("a", 128, PASSWORD)
    listed = provider.list_public_keys()
    assert [type(entry) for entry in listed] == [tuple, tuple]
    assert listed == [("a", info(kit_secret(phrase, 0), 0, kit_path(0))),
                      ("x", {"index": 0, "pubkey": plain.pubkey(), "pubkeyString": base58(plain.pubkey()),
                             "derivationPath": None})]
    assert all(list(entry) == INFO_KEYS for _, entry in listed)
    # A loaded keyring whose active pair moves is a copy: the store does not follow.
    provider.derive_keypair("a", 1, PASSWORD)
    loaded = provider.load("a", PASSWORD)
    loaded.set_active_keypair(1)
    assert provider.list_public_keys() == listed
    assert provider.get_public_key("a").to_bytes() == seeded.pubkey() != loaded.pubkey()


@pytest.mark.parametrize("kind", ["memory", "file"])
def test_keypair_methods(kind, tmp_path):
    provider = v.InMemoryKeyringProvider() if kind == "memory" else v.FileKeyringProvider(str(tmp_path))
    _, phrase = provider.create_with_mnemonic("main", 128, PASSWORD)
    before = provider.load("main", PASSWORD)
    assert provider.next_keypair_index("main") == 1
    nine = provider.derive_keypair("main", 9, PASSWORD)
    three = provider.derive_keypair("main", 3, PASSWORD)
    assert nine == info(kit_secret(phrase, 9), 9, kit_path(9))
    assert three == info(kit_secret(phrase, 3), 3, kit_path(3))
    assert provider.derive_keypair("main", 2147483647, PASSWORD)["derivationPath"] == "m/44'/756'/2147483647'/0'"
    listed = provider.list_keypairs("main")
    assert [entry["index"] for entry in listed] == [0, 3, 9, 2147483647]
    assert all(list(entry) == INFO_KEYS for entry in listed + [nine, provider.get_keypair_info("main", 3)])
    again = provider.get_keypairs_info("main")
    assert again == listed and all(a is not b for a, b in zip(again, listed))
    assert provider.next_keypair_index("main") == 2147483648
    assert provider.get_keypair_info("main", 9) == nine
    assert provider.import_secret_key("main", SECRET_32, None, PASSWORD)["index"] == 2147483648
    assert before.list_keypairs() == [0]  # loaded before: a copy
    after = provider.load("main", PASSWORD)
    assert after.list_keypairs() == [0, 3, 9, 2147483647, 2147483648]
    assert after.get_keypair_info(9) == nine
    assert provider.load("main", PASSWORD).pubkey() == public_key(kit_secret(phrase, 0))  # active stays 0


def test_file_keyring_without_pairs(tmp_path):
    write_keyring_file(tmp_path, "empty", [])
    write_keyring_file(tmp_path, "seeded", [], ZERO_PHRASE)
    provider = v.FileKeyringProvider(str(tmp_path))
    # No first pair vouches for the phrase, and the provider never writes such a file: it was changed.
    with raises_text(CHANGED_PHRASE):
        provider.derive_keypair("seeded", 2, "any password")
    assert provider.next_keypair_index("empty") == 0
    assert provider.list_keypairs("empty") == []
    assert provider.import_secret_key("empty", SECRET_32, "p", "any password") == info(SECRET_32, 0, "p")
    # From now on the first pair guards the file with the password it was imported under.
    assert provider.load("empty", "any password").pubkey() == public_key(SECRET_32)
    with raises_text(WRONG_PASSWORD):
        provider.import_secret_key("empty", SECRET_32, None, PASSWORD)


CHANGED_PHRASE = "[Wallet:3006] Keyring file has been changed: its mnemonic does not give its first keypair"
OTHER_PHRASE = "legal winner thank year wave sausage worth useful legal winner thank yellow"


def changed_pubkey(index):
    return (f"[Wallet:3006] Keyring file has been changed: the stored public key of keypair {index} is not the one of "
            "its secret key")


def test_changed_keyring_files_are_refused_where_the_password_is_given(tmp_path):
    """Write access without the password must not make the owner use keys that are not theirs."""
    first = kit_secret(ZERO_PHRASE, 0)
    provider = v.FileKeyringProvider(str(tmp_path))

    # An edited public key: funds would go to a key whose secret the file does not hold.
    edited = stored_pair(first, 0, kit_path(0))
    edited["pubkey"] = list(public_key(SECRET_32))
    write_keyring_file(tmp_path, "k", [edited], ZERO_PHRASE)
    for call in (lambda: provider.load("k", PASSWORD), lambda: provider.derive_keypair("k", 1, PASSWORD),
                 lambda: provider.import_secret_key("k", SECRET_32, None, PASSWORD)):
        with raises_text(changed_pubkey(0)):
            call()
    assert provider.get_public_key("k").to_bytes() == public_key(SECRET_32)  # metadata reads the file as it is

    # A swapped phrase: derived pairs would belong to whoever wrote it.
    write_keyring_file(tmp_path, "k", [stored_pair(first, 0, kit_path(0))], OTHER_PHRASE)
    for call in (lambda: provider.load("k", PASSWORD), lambda: provider.derive_keypair("k", 1, PASSWORD)):
        with raises_text(CHANGED_PHRASE):
            call()
    assert provider.import_secret_key("k", SECRET_32, None, PASSWORD) == info(SECRET_32, 1, None)

    # The same file with its own phrase is sound.
    write_keyring_file(tmp_path, "k", [stored_pair(first, 0, kit_path(0))], ZERO_PHRASE)
    assert provider.derive_keypair("k", 1, PASSWORD) == info(kit_secret(ZERO_PHRASE, 1), 1, kit_path(1))


CHILD_IMPORTS = """
import sys
import velmo_py_cdk as v
provider = v.FileKeyringProvider(sys.argv[1])
for n in range(int(sys.argv[3])):
    secret = bytes([int(sys.argv[2]), n]) + bytes(30)
    print(provider.import_secret_key("shared", secret, None, "pw")["index"])
"""


def test_processes_changing_one_keyring_lose_no_change(tmp_path):
    # Each import reads, extends and rewrites the whole file; without a lock between processes, about half of
    # the acknowledged imports were lost.
    processes, imports = 3, 12
    v.FileKeyringProvider(str(tmp_path)).create("shared", "pw")
    children = [subprocess.Popen([sys.executable, "-c", CHILD_IMPORTS, str(tmp_path), str(child), str(imports)],
                                 stdout=subprocess.PIPE, text=True) for child in range(processes)]
    acknowledged = []
    try:
        for child in children:
            out, _ = child.communicate(timeout=300)
            assert child.returncode == 0
            acknowledged += [int(line) for line in out.split()]
    finally:
        for child in children:
            if child.poll() is None:
                child.kill()
                child.wait()
    assert len(acknowledged) == processes * imports
    infos = v.FileKeyringProvider(str(tmp_path)).list_keypairs("shared")
    assert sorted(acknowledged) == list(range(1, processes * imports + 1))
    assert [item["index"] for item in infos] == list(range(processes * imports + 1))
    stored_keys = {bytes(item["pubkey"]) for item in infos}
    assert all(public_key(bytes([child, n]) + bytes(30)) in stored_keys
               for child in range(processes) for n in range(imports))


@pytest.mark.parametrize("kind", UNREADABLE_KINDS)
def test_keyring_file_that_is_no_regular_file_or_too_large(tmp_path, kind):
    path = tmp_path / "bad.keyring"
    detail = place_unreadable(path, kind, 256 * 2**20)
    printed = printed_by_subprocess(
        "import velmo_py_cdk as v\n"
        f"provider = v.FileKeyringProvider({str(tmp_path)!r})\n"
        "for call in (lambda: provider.load('bad', 'pw'), lambda: provider.get_public_key('bad')):\n"
        "    try:\n"
        "        call()\n"
        "    except v.VelmoException as error:\n"
        "        print(error.args[0])\n")
    assert printed.splitlines() == [f"[Wallet:3006] Failed to read keyring file: {path}: {detail}"] * 2


def test_in_memory_derivation_without_mnemonic_draws_random_keys():
    provider = v.InMemoryKeyringProvider()
    provider.create("main", PASSWORD)
    first = provider.derive_keypair("main", 1, PASSWORD)
    other = v.InMemoryKeyringProvider()
    other.create("main", PASSWORD)
    assert first["derivationPath"] is None and first["pubkey"] != other.derive_keypair("main", 1, PASSWORD)["pubkey"]


# ---------------------------------------------------------------------------------------------------------------
# The deprecated wallet providers.

def test_wallet_providers_offer_five_methods():
    five = ["create", "load", "list", "exists", "get_public_key"]
    for cls in (v.InMemoryWalletProvider, v.FileWalletProvider):
        assert [name for name in vars(cls) if not name.startswith("_")] == five
    keyring_methods = ["create", "create_with_mnemonic", "recover_from_mnemonic", "load", "list", "exists",
                       "get_public_key", "list_public_keys", "list_keypairs", "derive_keypair", "import_secret_key",
                       "get_keypair_info", "get_keypairs_info", "next_keypair_index"]
    for cls in (v.InMemoryKeyringProvider, v.FileKeyringProvider):
        assert [name for name in vars(cls) if not name.startswith("_")] == keyring_methods


def test_file_wallets_and_keyrings_share_files(tmp_path):
    keyrings, wallets = v.FileKeyringProvider(str(tmp_path)), v.FileWalletProvider(str(tmp_path))
    _, phrase = keyrings.create_with_mnemonic("seeded", 128, PASSWORD)
    keyrings.derive_keypair("seeded", 4, PASSWORD)
    wallet = wallets.load("seeded", PASSWORD)
    assert type(wallet) is v.Wallet and wallet.get_mnemonic() == phrase
    assert sorted(wallet.list_accounts()) == [0, 4]
    assert len(wallet.get_accounts()) == 2
    assert verifies(public_key(kit_secret(phrase, 0)), b"m", wallet.sign_with_account(b"m", 0))
    with pytest.raises(v.VelmoException) as raised:
        wallet.set_active_account(4)
    assert raised.value.args == ("Account index 4 not found",) and raised.value.code == 2001

    made = wallets.create("plain", PASSWORD)
    as_keyring = keyrings.load("plain", PASSWORD)
    assert type(made) is v.Wallet and type(as_keyring) is v.Keyring
    assert as_keyring.get_public_key_string() == made.get_public_key_string()
    assert as_keyring.get_mnemonic() is None
    assert wallets.list() == keyrings.list() == ["plain", "seeded"]


# ---------------------------------------------------------------------------------------------------------------
# Documentation.

SIGNATURES = {
    "create": "($self, name, password)", "create_with_mnemonic": "($self, name, strength_bits, password)",
    "recover_from_mnemonic": "($self, name, mnemonic, password)", "load": "($self, name, password)",
    "list": "($self)", "exists": "($self, name)", "get_public_key": "($self, name)", "list_public_keys": "($self)",
    "list_keypairs": "($self, name)", "derive_keypair": "($self, name, keypair_index, password)",
    "import_secret_key": "($self, name, secret_key, derivation_path, password)",
    "get_keypair_info": "($self, name, keypair_index)", "get_keypairs_info": "($self, name)",
    "next_keypair_index": "($self, name)",
}
KEYRING_PROVIDER_DOCS = {
    "create": "Create a new keyring with a random keypair at index 0.",
    "create_with_mnemonic": "Create a new keyring with a generated BIP39 mnemonic.\n\nArgs:\n"
                            "    name: The keyring name.\n"
                            "    strength_bits: Mnemonic strength \u2014 128 (12 words) or 256 (24 words).\n"
                            "    password: The password to encrypt the keyring.\n\nReturns:\n"
                            "    A tuple of (Keyring, mnemonic_phrase). The mnemonic is returned ONCE\n"
                            "    for backup \u2014 it is NOT stored on the keyring contract.",
    "recover_from_mnemonic": "Recover a keyring from an existing BIP39 mnemonic phrase.\n"
                             "Initializes one keypair at index 0 derived from the mnemonic.\n\nArgs:\n"
                             "    name: The keyring name.\n    mnemonic: The BIP39 mnemonic phrase.\n"
                             "    password: The password to encrypt the keyring.\n\n"
                             "Returns:\n    The recovered Keyring.",
    "load": "Load an existing keyring by name. Active keypair defaults to index 0.",
    "list": "List all keyring names, sorted alphabetically.",
    "exists": "Check if a keyring exists by name.",
    "get_public_key": "Get the active keypair's public key for a keyring (without loading).",
    "list_public_keys": "List all keyrings with their active keypair's public info.\n\nReturns:\n"
                        "    A list of (name, info_dict) tuples, sorted alphabetically by name.\n"
                        "    Each info_dict contains: index, pubkey (bytes), pubkey_string, derivation_path.",
    "list_keypairs": "List keypair metadata for a specific keyring, sorted by ascending index.\n\nArgs:\n"
                     "    name: The keyring name.\n\nReturns:\n"
                     "    A list of dicts, each containing: index, pubkey (bytes), pubkey_string,\n"
                     "    derivation_path.",
    "derive_keypair": "Derive a new keypair at the specified index.\nErrors if the index already exists.\n\nArgs:\n"
                      "    name: The keyring name.\n    keypair_index: The keypair index to derive.\n"
                      "    password: The keyring password.\n\nReturns:\n"
                      "    A dict with: index, pubkey (bytes), pubkey_string, derivation_path.",
    "import_secret_key": "Import an existing 32-byte Ed25519 secret key into a keyring.\n"
                         "Assigns the next available index (max(existing) + 1).\n\n"
                         "Policy: this method accepts 32-byte secret keys (raw Ed25519 seed).\n"
                         "Legacy helper functions (generate_keypair, keypair_from_seed, etc.)\n"
                         "continue to use 64-byte keypairs and are NOT changed.\n\nArgs:\n"
                         "    name: The keyring name.\n    secret_key: The 32-byte Ed25519 secret key.\n"
                         "    password: The keyring password.\n"
                         "    derivation_path: Optional HD derivation path metadata.\n"
                         "\nReturns:\n    A dict with: index, pubkey (bytes), pubkey_string, derivation_path.",
    "get_keypair_info": "Get metadata for a specific keypair by index.\n\nArgs:\n    name: The keyring name.\n"
                        "    keypair_index: The keypair index.\n\nReturns:\n"
                        "    A dict with: index, pubkey (bytes), pubkey_string, derivation_path.",
    "get_keypairs_info": "Get metadata for all keypairs in a keyring, sorted by ascending index.\n\nArgs:\n"
                         "    name: The keyring name.\n\nReturns:\n"
                         "    A list of dicts, each containing: index, pubkey (bytes), pubkey_string,\n"
                         "    derivation_path.",
    "next_keypair_index": "Get the next available keypair index for a keyring.\n"
                          "Returns max(existing indices) + 1, or 0 if empty.\n\nArgs:\n    name: The keyring name.\n\n"
                          "Returns:\n    The next available keypair index.",
}
WALLET_PROVIDER_DOCS = {
    "create": "Create a new wallet", "load": "Load an existing wallet", "list": "List all wallet names",
    "exists": "Check if a wallet exists", "get_public_key": "Get public key for a wallet",
}


def documentation_params():
    for cls in (v.InMemoryKeyringProvider, v.FileKeyringProvider):
        for name, doc in KEYRING_PROVIDER_DOCS.items():
            yield pytest.param(getattr(cls, name), SIGNATURES[name], doc, id=f"{cls.__name__}.{name}")
    for cls in (v.InMemoryWalletProvider, v.FileWalletProvider):
        for name, doc in WALLET_PROVIDER_DOCS.items():
            yield pytest.param(getattr(cls, name), SIGNATURES[name], doc, id=f"{cls.__name__}.{name}")


@pytest.mark.parametrize(("method", "signature", "doc"), list(documentation_params()))
def test_method_documentation(method, signature, doc):
    assert (method.__text_signature__, method.__doc__) == (signature, doc)


def test_class_documentation():
    assert v.InMemoryKeyringProvider.__doc__.startswith("In-memory keyring provider for testing and ephemeral use.\n\n")
    assert v.FileKeyringProvider.__doc__.startswith(
        "File-based keyring provider with encrypted persistent storage.\n\n")
    for cls in (v.InMemoryKeyringProvider, v.FileKeyringProvider):
        assert "execute_async()" in cls.__doc__ and cls.__doc__.endswith("DerivedKeypairInfo.from_dict(result).")
    assert v.FileWalletProvider.__doc__ == "Deprecated: Use PyFileKeyringProvider instead"
    assert v.InMemoryWalletProvider.__doc__ == (
        "Deprecated: Use PyInMemoryKeyringProvider instead.\n\n"
        "This type only exposes the original create/load/list/exists/get_public_key\n"
        "methods. New contract methods (create_with_mnemonic, recover_from_mnemonic,\n"
        "list_public_keys, list_keypairs, derive_keypair, import_secret_key,\n"
        "get_keypair_info, get_keypairs_info, next_keypair_index) are only available\n"
        "on `InMemoryKeyringProvider`.")
