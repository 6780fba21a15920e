"""The free functions and constants: key pairs from seeds, mnemonics and files, signing and verifying, the
transfer instruction and the unit conversions. Answers come from RFC 8032, PyNaCl, the `mnemonic` package with
the published SLIP-10 vectors, and the JSON reader's own wording for key-pair files."""

import pytest
from mnemonic import Mnemonic
from nacl.exceptions import BadSignatureError
from nacl.signing import SigningKey, VerifyKey

import velmo_py_cdk as v
from helpers import UNREADABLE_KINDS, place_unreadable, printed_by_subprocess, raises_coded, raises_text
from oracles import RFC8032, kit_secret, public_key

@pytest.mark.parametrize(("secret", "public", "message", "signature"), RFC8032)
def test_rfc8032_vectors(secret, public, message, signature):
    secret, public, message, signature = map(bytes.fromhex, (secret, public, message, signature))
    keypair = v.keypair_from_seed(secret)
    assert keypair == secret + public and type(keypair) is bytes
    assert v.public_key_from_keypair(keypair).to_bytes() == public
    signed = v.sign(keypair, message)
    assert type(signed) is v.PySignature and signed.to_bytes() == signature
    key = v.PyPublicKey(public)
    assert v.verify(key, message, v.PySignature(signature)) is True
    assert v.verify(key, message + b"\0", v.PySignature(signature)) is False
    flipped = bytes([signature[0] ^ 1]) + signature[1:]
    assert v.verify(key, message, v.PySignature(flipped)) is False


MESSAGES = [b"", b"\0" * 100, bytes(range(256)) * 4]


@pytest.mark.parametrize("message", MESSAGES, ids=["empty", "zeros", "1024-bytes"])
def test_signatures_interoperate_with_pynacl(message):
    keypair = v.generate_keypair()
    assert len(keypair) == 64
    nacl_key = SigningKey(keypair[:32])
    assert keypair[32:] == bytes(nacl_key.verify_key)
    ours = v.sign(keypair, message)
    nacl_key.verify_key.verify(message, ours.to_bytes())
    theirs = nacl_key.sign(message).signature
    assert v.verify(v.PyPublicKey(keypair[32:]), message, v.PySignature(theirs)) is True
    assert ours.to_bytes() == theirs


def test_generated_key_pairs_differ():
    assert v.generate_keypair() != v.generate_keypair()


def test_only_the_secret_half_of_a_key_pair_is_read():
    secret = bytes(range(32))
    derived = bytes(SigningKey(secret).verify_key)
    wrong_half = secret + b"\x01" * 32
    assert v.public_key_from_keypair(wrong_half).to_bytes() == derived
    signature = v.sign(wrong_half, b"message")
    VerifyKey(derived).verify(b"message", signature.to_bytes())
    assert v.verify(v.PyPublicKey(derived), b"message", signature) is True
    assert v.keypair_from_seed(bytes(32))[32:] == bytes(SigningKey(bytes(32)).verify_key)


def test_verify_never_raises_for_a_key_off_the_curve():
    # y = 2 has no x on the curve; PyNaCl refuses it as well.
    not_a_point = bytes([2]) + bytes(31)
    with pytest.raises(BadSignatureError):
        VerifyKey(not_a_point).verify(b"m", bytes(64))
    assert v.verify(v.PyPublicKey(not_a_point), b"m", v.PySignature(bytes(64))) is False


LENGTH_REFUSALS = [
    pytest.param(lambda: v.keypair_from_seed(bytes(31)), "Invalid seed length: must be 32 bytes, got 31", 1001,
                 id="seed-31"),
    pytest.param(lambda: v.keypair_from_seed(bytes(64)), "Invalid seed length: must be 32 bytes, got 64", 1001,
                 id="seed-64"),
    pytest.param(lambda: v.keypair_from_seed(b""), "Invalid seed length: must be 32 bytes, got 0", 1001,
                 id="seed-empty"),
    pytest.param(lambda: v.public_key_from_keypair(bytes(63)), "Invalid keypair length: must be 64 bytes, got 63",
                 1002, id="public-key-63"),
    pytest.param(lambda: v.public_key_from_keypair(bytes(32)), "Invalid keypair length: must be 64 bytes, got 32",
                 1002, id="public-key-32"),
    pytest.param(lambda: v.sign(bytes(65), b"m"), "Invalid keypair length: must be 64 bytes, got 65", 1002,
                 id="sign-65"),
]


@pytest.mark.parametrize(("call", "message", "code"), LENGTH_REFUSALS)
def test_length_refusals(call, message, code):
    with raises_coded(message, code):
        call()


ABANDON = "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"
def expected_keypair(phrase, passphrase):
    """The pair at index 0 of the kit's path m/44'/756'/0'/0', from the `mnemonic` seed and SLIP-10."""
    secret = kit_secret(phrase, 0, passphrase)
    return secret + public_key(secret)


MNEMONICS = [
    pytest.param(ABANDON, "", id="abandon-about"),
    pytest.param(ABANDON, "TREZOR", id="abandon-about-passphrase"),
    pytest.param("legal winner thank year wave sausage worth useful legal winner thank yellow", "", id="legal-winner"),
    pytest.param(" ".join(["zoo"] * 23 + ["vote"]), "", id="24-words"),
    pytest.param(ABANDON, "pässwörd ✓", id="non-ascii-passphrase"),
]


@pytest.mark.parametrize(("phrase", "passphrase"), MNEMONICS)
def test_keypair_from_mnemonic(phrase, passphrase):
    expected = expected_keypair(phrase, passphrase)
    assert v.keypair_from_mnemonic(phrase, passphrase) == expected
    assert v.keypair_from_mnemonic(mnemonic_phrase=phrase, passphrase=passphrase) == expected


def test_mnemonic_passphrase_none_is_the_empty_passphrase():
    empty = v.keypair_from_mnemonic(ABANDON, "")
    assert v.keypair_from_mnemonic(ABANDON) == empty
    assert v.keypair_from_mnemonic(ABANDON, None) == empty
    assert v.keypair_from_mnemonic(ABANDON, "a") != empty


def test_generated_mnemonic_is_a_valid_12_word_phrase():
    phrase = v.generate_mnemonic()
    assert type(phrase) is str and len(phrase.split(" ")) == 12
    assert Mnemonic("english").check(phrase)
    assert v.keypair_from_mnemonic(phrase) == expected_keypair(phrase, "")
    assert v.generate_mnemonic() != phrase


MNEMONIC_REFUSALS = [
    pytest.param(" ".join(["abandon"] * 12), "[Wallet:3006] Invalid mnemonic: invalid checksum", id="checksum"),
    pytest.param(" ".join(["abandon"] * 10 + ["about"]),
                 "[Wallet:3006] Invalid mnemonic: invalid number of words in phrase: 11", id="11-words"),
    pytest.param("", "[Wallet:3006] Invalid mnemonic: invalid number of words in phrase: 0", id="empty"),
    pytest.param(ABANDON.replace("abandon", "velmo", 1),
                 "[Wallet:3006] Invalid mnemonic: invalid word in phrase with index 0", id="unknown-word"),
    pytest.param(ABANDON.upper(), "[Wallet:3006] Invalid mnemonic: invalid word in phrase with index 0",
                 id="capitals"),
]


@pytest.mark.parametrize(("phrase", "text"), MNEMONIC_REFUSALS)
def test_keypair_from_mnemonic_refusals(phrase, text):
    with raises_text(text):
        v.keypair_from_mnemonic(phrase)


def numbers(values):
    return "[" + ",".join(str(value) for value in values) + "]"


SIXTY_THREE = numbers([1] * 63)[:-1]  # "[1,1,...,1" (127 characters), to be closed by a 64th number

# (file bytes, exact message with {path}, code). Parse errors quote the JSON reader with its line and column.
KEYPAIR_FILE_REFUSALS = [
    pytest.param(None, "Failed to read keypair file '{path}': No such file or directory (os error 2)", 1003,
                 id="missing"),
    pytest.param(b"\xff\xfe[1]", "Failed to read keypair file '{path}': stream did not contain valid UTF-8", 1003,
                 id="not-utf8"),
    pytest.param(b"[1,2,3]", "Invalid keypair length in file '{path}': must be 64 bytes, got 3", 1002, id="three"),
    pytest.param(numbers([0] * 65).encode(), "Invalid keypair length in file '{path}': must be 64 bytes, got 65", 1002,
                 id="sixty-five"),
    pytest.param(b"[]", "Invalid keypair length in file '{path}': must be 64 bytes, got 0", 1002, id="empty-array"),
    pytest.param((SIXTY_THREE + ",256]").encode(),
                 "Failed to parse keypair file '{path}': invalid value: integer `256`, expected u8 at line 1 "
                 "column 130", 1004, id="256"),
    pytest.param((SIXTY_THREE + ",-1]").encode(),
                 "Failed to parse keypair file '{path}': invalid value: integer `-1`, expected u8 at line 1 column 129",
                 1004, id="negative"),
    pytest.param((SIXTY_THREE + ",1.5]").encode(),
                 "Failed to parse keypair file '{path}': invalid type: floating point `1.5`, expected u8 at line 1 "
                 "column 130", 1004, id="fraction"),
    pytest.param((SIXTY_THREE + ",1e2]").encode(),
                 "Failed to parse keypair file '{path}': invalid type: floating point `100.0`, expected u8 at line 1 "
                 "column 130", 1004, id="exponent"),
    pytest.param((numbers([1] * 64) + " x").encode(),
                 "Failed to parse keypair file '{path}': trailing characters at line 1 column 131", 1004,
                 id="trailing-text"),
    pytest.param(("[\n" + ",\n".join(["7"] * 63 + ["256"]) + "\n]").encode(),
                 "Failed to parse keypair file '{path}': invalid value: integer `256`, expected u8 at line 65 column 3",
                 1004, id="256-on-line-65"),
    pytest.param(b"", "Failed to parse keypair file '{path}': EOF while parsing a value at line 1 column 0", 1004,
                 id="empty-file"),
    pytest.param(b'{"a": 1}', "Failed to parse keypair file '{path}': invalid type: map, expected a sequence at line 1 "
                 "column 0", 1004, id="object"),
    pytest.param(b"[" * 200 + b"]" * 200,
                 "Failed to parse keypair file '{path}': recursion limit exceeded at line 1 column 129", 1004,
                 id="deep-nesting"),
]


@pytest.mark.parametrize(("content", "message", "code"), KEYPAIR_FILE_REFUSALS)
def test_keypair_file_refusals(tmp_path, content, message, code):
    path = tmp_path / "id.json"
    if content is not None:
        path.write_bytes(content)
    with raises_coded(message.format(path=path), code):
        v.keypair_from_file(str(path))


@pytest.mark.parametrize("kind", UNREADABLE_KINDS)
def test_keypair_file_that_is_no_regular_file_or_too_large(tmp_path, kind):
    path = tmp_path / "id.json"
    detail = place_unreadable(path, kind, 2**20)
    printed = printed_by_subprocess(
        "import velmo_py_cdk as v\n"
        "try:\n"
        f"    v.keypair_from_file({str(path)!r})\n"
        "except v.VelmoException as error:\n"
        "    print(error.code, error.args[0])\n")
    assert printed == f"1003 Failed to read keypair file '{path}': {detail}"


def test_keypair_file_that_is_a_directory(tmp_path):
    with raises_coded(f"Failed to read keypair file '{tmp_path}': Is a directory (os error 21)", 1003):
        v.keypair_from_file(str(tmp_path))


def test_keypair_file_path_with_a_nul_byte_is_refused(tmp_path):
    # The system would read the path only up to the NUL: "id.json\0.bak" must not open "id.json".
    (tmp_path / "id.json").write_text(str(list(range(64))))
    path = f"{tmp_path}/id.json\0.bak"
    with raises_coded(f"Failed to read keypair file '{path}': file name contained an unexpected NUL byte", 1003):
        v.keypair_from_file(path)


KEYPAIR_FILES = [
    pytest.param(lambda pair: numbers(pair), id="compact"),
    pytest.param(lambda pair: " \n\t[ " + ",\n  ".join(map(str, pair)) + " ]\r\n", id="surrounded-by-whitespace"),
]


@pytest.mark.parametrize("write", KEYPAIR_FILES)
def test_keypair_file_round_trip(tmp_path, write):
    keypair = v.keypair_from_seed(bytes(range(100, 132)))
    path = tmp_path / "id.json"
    path.write_text(write(keypair))
    assert v.keypair_from_file(str(path)) == keypair
    assert v.keypair_from_file(file_path=str(path)) == keypair


def test_keypair_file_bytes_are_returned_unchecked(tmp_path):
    path = tmp_path / "id.json"
    path.write_text(numbers(range(64)))
    assert v.keypair_from_file(str(path)) == bytes(range(64))


SYSTEM_PROGRAM = bytes(32)
FROM, TO = b"\x0a" * 32, b"\x0b" * 32

TRANSFERS = [
    pytest.param(0, "02000000" + "00" * 8, id="zero"),
    pytest.param(5, "02000000" + "0500000000000000", id="five"),
    pytest.param(2**64 - 1, "02000000" + "ff" * 8, id="max-u64"),
]


@pytest.mark.parametrize(("kelvin", "data"), TRANSFERS)
def test_transfer_instruction(kelvin, data):
    instruction = v.transfer_instruction(v.PyPublicKey(FROM), v.PyPublicKey(TO), kelvin)
    assert type(instruction) is v.PyInstruction
    assert instruction.program_id.to_bytes() == SYSTEM_PROGRAM
    assert str(instruction.program_id) == "11111111111111111111111111111111"
    assert [(m.pubkey.to_bytes(), m.is_signer, m.is_writable) for m in instruction.accounts] == [
        (FROM, True, True), (TO, False, True)]
    assert instruction.data == bytes.fromhex(data)


@pytest.mark.parametrize(("kelvin", "message"), [
    pytest.param(-1, "can't convert negative int to unsigned", id="negative"),
    pytest.param(2**64, "int too big to convert", id="above-u64"),
])
def test_transfer_instruction_refuses_out_of_range_kelvin(kelvin, message):
    with pytest.raises(OverflowError) as raised:
        v.transfer_instruction(v.PyPublicKey(FROM), v.PyPublicKey(TO), kelvin)
    assert str(raised.value) == message
    assert raised.value.__notes__ == ["while processing 'kelvin'"]


UNIT_CONVERSIONS = [
    pytest.param(v.vmo_to_kelvin, 1, 1_000_000_000.0, id="one-vmo"),
    pytest.param(v.vmo_to_kelvin, 0.5, 500_000_000.0, id="half-vmo"),
    pytest.param(v.vmo_to_kelvin, -2, -2_000_000_000.0, id="negative-vmo"),
    pytest.param(v.kelvin_to_vmo, 1, 1e-09, id="one-kelvin"),
    pytest.param(v.kelvin_to_vmo, 2_500_000_000, 2.5, id="kelvin-to-vmo"),
    pytest.param(v.kelvin_to_vmo, 2**64 - 1, float(2**64 - 1) / 1_000_000_000.0, id="max-u64-kelvin"),
]


@pytest.mark.parametrize(("convert", "value", "expected"), UNIT_CONVERSIONS)
def test_unit_conversions_return_floats(convert, value, expected):
    result = convert(value)
    assert type(result) is float and result == expected


def test_account_defaults():
    assert v.get_default_num_accounts() == 3
    assert v.get_kelvin_per_vmo() == 1_000_000_000 == v.KELVIN_PER_VMO
    assert type(v.get_kelvin_per_vmo()) is int


DOCUMENTATION = [
    pytest.param(v.generate_keypair, "Generate a random Ed25519 keypair", id="generate_keypair"),
    pytest.param(v.keypair_from_seed, "Create a keypair from a 32-byte seed", id="keypair_from_seed"),
    pytest.param(v.keypair_from_mnemonic, "Create a keypair from a BIP39 mnemonic phrase", id="keypair_from_mnemonic"),
    pytest.param(v.generate_mnemonic, "Generate a BIP39 mnemonic phrase", id="generate_mnemonic"),
    pytest.param(v.keypair_from_file, "Load a keypair from a JSON file (Solana-compatible format)",
                 id="keypair_from_file"),
    pytest.param(v.public_key_from_keypair, "Get the public key from a keypair", id="public_key_from_keypair"),
    pytest.param(v.sign, "Sign a message with a keypair", id="sign"),
    pytest.param(v.verify, "Verify a signature against a message and public key", id="verify"),
    pytest.param(v.transfer_instruction, "Create a transfer instruction for the System Program",
                 id="transfer_instruction"),
    pytest.param(v.vmo_to_kelvin, "Convert VMO to kelvin (smallest unit)", id="vmo_to_kelvin"),
    pytest.param(v.kelvin_to_vmo, "Convert kelvin to VMO", id="kelvin_to_vmo"),
    pytest.param(v.get_default_num_accounts, "Get the default number of accounts to generate",
                 id="get_default_num_accounts"),
    pytest.param(v.get_kelvin_per_vmo, "Get the number of kelvin per VMO", id="get_kelvin_per_vmo"),
]


@pytest.mark.parametrize(("function", "doc"), DOCUMENTATION)
def test_documentation(function, doc):
    assert function.__doc__ == doc


def test_encrypt_secret_documentation_opens_with_its_summary():
    assert v.encrypt_secret.__doc__.split("\n")[0] == (
        "Encrypt a secret using the active threshold public key and return the raw encrypted bytes.")
