"""PyProgramDeployment and PyLoaderType against the local node: the program account that a deploy leaves (the
file's bytes after the loader's header, executable, funded with 1.2 x the rent), the exact methods of each run in
the node's request log, the batch boundary, the redeploy path, and where each failure ends the run with its text
and nothing sent after it. Then the checks made before any request, and the object used up by its deploy.

The node applies a transaction when it takes it, so every wait sees its state at its first poll and each run's
methods are fixed. Programs are small: the waits poll with real sleeps."""

import base64
import json

import pytest

import velmo_py_cdk as velmo
from helpers import raises_noted, raises_text
from oracles import base58 as b58
from wire_assembly import RETRACT_DATA, RISC_V_LOADER, SYSTEM, b58decode, set_program_length_data, transfer_data

PREFIX, RENT, ACCOUNT, SEND, STATUS = ("getRecentValidatorConfigHash", "getMinimumBalanceForRentExemption",
                                       "getAccountInfo", "sendTransaction", "getSignatureStatuses")
CHUNK, BATCH = 3700, 25
HEADER_BYTES = 48
BUSY = {"code": -32000, "message": "node is busy"}
INVALID_ACCOUNT_DATA = {"InstructionError": [0, "InvalidAccountData"]}
INVALID_ACCOUNT_DATA_TEXT = "Error processing Instruction 0: invalid account data for instruction"


@pytest.fixture
def client(node):
    return velmo.PyHttpRpcClient(node.url)


@pytest.fixture
def payer(node, client):
    """A keyring whose active key holds 10 VMO; the node's log is cleared after its airdrop."""
    keyring = velmo.Keyring("payer", velmo.generate_keypair())
    assert client.request_airdrop_and_confirm(keyring.get_public_key(), 10 * velmo.KELVIN_PER_VMO)["executed"]
    node.reset()
    return keyring


def program_file(folder, length, name="program.pvm"):
    """A PVM program of `length` bytes (at least 4)."""
    path = folder / name
    path.write_bytes(b"PVM\x00" + bytes(i % 251 for i in range(length - 4)))
    return path


def deployment_of(path, keypair):
    deployment = velmo.PyProgramDeployment(str(path))
    deployment.with_program_keypair(keypair)
    return deployment


def methods(node):
    return [entry["method"] for entry in node.requests()]


def create_path(chunks):
    """The methods of a create-path run of `chunks` writes whose every wait succeeds at its first poll."""
    run = [PREFIX, RENT, ACCOUNT, SEND, ACCOUNT]
    for first in range(0, chunks, BATCH):
        batch = min(BATCH, chunks - first)
        run += [SEND] * batch + [STATUS] * batch
    return run + [SEND, STATUS]


def funding(length):
    """1.2 x the node's rent-exempt minimum of the program's length: (128 + n) x 3480 x 2 kelvin."""
    return (128 + length) * 3480 * 2 * 6 // 5


def assert_deployed(client, program_id, payer, program_bytes):
    """The program account holds the loader's header (deployed, the payer as authority, the length) and then
    exactly the program's bytes, belongs to the RISC-V loader and is executable."""
    account = client.get_account_info(program_id)
    header = (1).to_bytes(8, "little") + payer.pubkey() + len(program_bytes).to_bytes(8, "little")
    assert base64.b64decode(account["data"][0]) == header + program_bytes
    assert (account["owner"], account["executable"], account["space"]) == (
        b58(RISC_V_LOADER), True, len(program_bytes) + HEADER_BYTES)
    return account


def sent_signature(node, index):
    """The signature of the `index`-th transaction that the node received (its first, after the count byte)."""
    bodies = [json.loads(entry["body"]) for entry in node.requests() if entry["method"] == SEND]
    return base64.b64decode(bodies[index]["params"][0]["transaction"])[1:65]


def transaction_error_code(message):
    """The code of a Transaction error by its message: a base58 signature in it may spell one of the words."""
    for words, code in ((("too large", "size"), 4001), (("simulation",), 4003), (("blockhash",), 4004),
                        (("fee",), 4005)):
        if any(word in message for word in words):
            return code
    return 4002


@pytest.mark.parametrize("chunks, length", [
    pytest.param(2, CHUNK + 1, id="two-chunks"),
    pytest.param(26, BATCH * CHUNK + 1, id="26-chunks-batch-boundary"),
])
def test_create_path_puts_the_file_on_chain(node, client, payer, tmp_path, chunks, length):
    path = program_file(tmp_path, length)
    keypair = velmo.generate_keypair()
    program_id = deployment_of(path, keypair).deploy_with_keyring(client, payer)
    assert type(program_id) is velmo.PyPublicKey
    assert str(program_id) == str(velmo.public_key_from_keypair(keypair))
    assert methods(node) == create_path(chunks)
    account = assert_deployed(client, program_id, payer, path.read_bytes())
    assert account["kelvin"] == funding(length)


def test_redeploy_over_an_executable_account_short_of_funds(node, client, payer, tmp_path):
    keypair = velmo.generate_keypair()
    deployment_of(program_file(tmp_path, 100, "old.pvm"), keypair).deploy_with_keyring(client, payer)
    node.reset()
    new = program_file(tmp_path, CHUNK + 1, "new.pvm")
    program_id = deployment_of(new, keypair).deploy_with_keyring(client, payer)
    # The preparation is confirmed before the buffer wait, then the chunks and the deploy follow.
    assert methods(node) == [PREFIX, RENT, ACCOUNT, SEND, STATUS, ACCOUNT, SEND, SEND, STATUS, STATUS, SEND, STATUS]
    account = assert_deployed(client, program_id, payer, new.read_bytes())
    assert account["kelvin"] == funding(CHUNK + 1)
    # One transaction tops the account up, retracts the old program and sets the new length, in that order.
    prepared = client.get_transaction(velmo.PySignature(sent_signature(node, 0)))["transaction"]["message"]
    keys = [bytes(key) for key in prepared["accountKeys"]]
    assert [(keys[i["programIdIndex"]], b58decode(i["data"])) for i in prepared["instructions"]] == [
        (SYSTEM, transfer_data(funding(CHUNK + 1) - funding(100))),
        (RISC_V_LOADER, RETRACT_DATA),
        (RISC_V_LOADER, set_program_length_data(CHUNK + 1)),
    ]


@pytest.mark.parametrize("owner", [
    pytest.param(b58(SYSTEM), id="system-program"),
    pytest.param("RexWasmV1Loader1111111111111111111111111111", id="the-other-loader"),
])
def test_an_account_of_another_owner_is_refused_before_anything_is_sent(node, client, payer, tmp_path, owner):
    keypair = velmo.generate_keypair()
    node.seed_account(pubkey=str(velmo.public_key_from_keypair(keypair)), kelvin=1_000_000, owner=owner)
    with raises_text("[Network:2003] Existing account is not owned by RISC-V Loader"):
        deployment_of(program_file(tmp_path, 100), keypair).deploy_with_keyring(client, payer)
    assert methods(node) == [PREFIX, RENT, ACCOUNT]


@pytest.mark.parametrize("sends_before, expected_methods, text", [
    pytest.param(1, [PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, SEND, STATUS],
                 "Chunk 0 (signature: {}) failed: " + INVALID_ACCOUNT_DATA_TEXT, id="chunk-write"),
    pytest.param(2, create_path(1), "Transaction failed with error: " + INVALID_ACCOUNT_DATA_TEXT,
                 id="final-deploy"),
])
def test_a_transaction_that_fails_on_chain_ends_the_deploy(node, client, payer, tmp_path, sends_before,
                                                           expected_methods, text):
    # The first sends consume a knob that changes nothing; the next one is recorded as failed.
    node.add_knob(kind="delay", method=SEND, ms=0, count=sends_before)
    node.add_knob(kind="transactionError", method=SEND, error=INVALID_ACCOUNT_DATA)
    with pytest.raises(velmo.VelmoException) as raised:
        deployment_of(program_file(tmp_path, 100), velmo.generate_keypair()).deploy_with_keyring(client, payer)
    assert methods(node) == expected_methods
    message = text.format(b58(sent_signature(node, sends_before)))
    assert raised.value.args == (f"[Transaction:{transaction_error_code(message)}] {message}",)


@pytest.mark.parametrize("kelvin, error", [
    pytest.param(0, "Attempt to debit an account but found no record of a prior credit.", id="unfunded"),
    pytest.param(funding(100) // 2, "Error processing Instruction 0: insufficient funds for instruction",
                 id="short-of-the-funding"),
])
def test_a_payer_that_cannot_pay_ends_the_deploy_at_the_first_buffer_poll(node, client, tmp_path, kelvin, error):
    payer = velmo.Keyring("payer", velmo.generate_keypair())
    if kelvin:
        assert client.request_airdrop_and_confirm(payer.get_public_key(), kelvin)["executed"]
        node.reset()
    with raises_text(f"[Transaction:4002] Transaction failed with error: {error}"):
        deployment_of(program_file(tmp_path, 100), velmo.generate_keypair()).deploy_with_keyring(client, payer)
    # No account at the first poll: the status of the create transaction, which carries the chain's error.
    assert methods(node) == [PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, STATUS]
    asked = json.loads(node.requests()[-1]["body"])["params"][0]["signatures"]
    assert asked == [b58(sent_signature(node, 0))]


@pytest.mark.parametrize("method, sends_before, expected_methods", [
    pytest.param(PREFIX, 0, [PREFIX], id="prefix"),
    pytest.param(RENT, 0, [PREFIX, RENT], id="rent"),
    # Only the node's answer that the account does not exist takes the create path.
    pytest.param(ACCOUNT, 0, [PREFIX, RENT, ACCOUNT], id="account-lookup"),
    pytest.param(SEND, 0, [PREFIX, RENT, ACCOUNT, SEND], id="create-send"),
    pytest.param(SEND, 1, [PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, SEND], id="chunk-send"),
])
def test_a_failed_request_ends_the_deploy_with_its_error(node, client, payer, tmp_path, method, sends_before,
                                                         expected_methods):
    if sends_before:
        node.add_knob(kind="delay", method=SEND, ms=0, count=sends_before)
    node.add_knob(kind="rpcError", method=method, **BUSY)
    with raises_text("[Network:2003] node is busy"):
        deployment_of(program_file(tmp_path, 100), velmo.generate_keypair()).deploy_with_keyring(client, payer)
    assert methods(node) == expected_methods


def test_a_status_poll_that_fails_once_is_retried(node, client, payer, tmp_path):
    node.add_knob(kind="rpcError", method=STATUS, **BUSY)
    path = program_file(tmp_path, 100)
    program_id = deployment_of(path, velmo.generate_keypair()).deploy_with_keyring(client, payer)
    assert methods(node) == [PREFIX, RENT, ACCOUNT, SEND, ACCOUNT, SEND, STATUS, STATUS, SEND, STATUS]
    assert_deployed(client, program_id, payer, path.read_bytes())


@pytest.mark.parametrize("content, text", [
    pytest.param(b"", "[InvalidInput:1004] Program file is empty", id="empty"),
    pytest.param(b"PVM", "[InvalidInput:1005] Program file too small to be valid", id="three-bytes"),
    pytest.param(b"\x7fELF\x02\x01\x01\x00", "[InvalidInput:1001] Invalid program format: expected PVM or WASM "
                 "program (got magic bytes: 7f454c46)", id="elf-file"),
    pytest.param(None, "[InvalidInput:1005] Failed to read program file '{}': No such file or directory "
                 "(os error 2)", id="missing-file"),
])
def test_the_file_is_checked_at_the_deploy_before_any_request(node, client, payer, tmp_path, content, text):
    path = tmp_path / "program.bin"
    if content is not None:
        path.write_bytes(content)
    deployment = velmo.PyProgramDeployment(str(path))
    with raises_text(text.format(path)):
        deployment.deploy_with_keyring(client, payer)
    assert node.requests() == []


def test_the_deprecated_deploy_takes_a_wallet(node, client, tmp_path):
    key_bytes = velmo.generate_keypair()
    wallet = velmo.Wallet("payer", key_bytes)
    assert client.request_airdrop_and_confirm(wallet.get_public_key(), velmo.KELVIN_PER_VMO)["executed"]
    path = program_file(tmp_path, 100)
    program_id = velmo.PyProgramDeployment(str(path)).deploy(client, wallet)
    assert_deployed(client, program_id, velmo.Keyring("the same key", key_bytes), path.read_bytes())


# Checks of the object itself.

def test_the_class_and_its_methods():
    cls = velmo.PyProgramDeployment
    assert (cls.__text_signature__, cls.__doc__) == (
        "(program_path)", "Python-compatible wrapper for ProgramDeployment")
    methods = [(name, member.__text_signature__, member.__doc__) for name, member in vars(cls).items()
               if not name.startswith("__")]
    assert methods == [
        ("with_program_keypair", "($self, program_keypair)", "Set the program keypair for deployment"),
        ("with_authority", "($self, authority)", "Set the authority for the program"),
        ("with_loader_type", "($self, loader_type)", "Set the loader type for deployment"),
        ("deploy_with_keyring", "($self, client, payer)", "Deploy the program to the blockchain using a keyring"),
        ("deploy", "($self, client, payer)", "Deprecated: Use deploy_with_keyring instead"),
    ]


@pytest.mark.parametrize("path, raises", [
    pytest.param("", raises_text("[InvalidInput:1004] Program path cannot be empty"), id="empty"),
    pytest.param(b"program.pvm", raises_noted(TypeError, "'bytes' object cannot be converted to 'str'",
                                              "program_path"), id="not-a-str"),
])
def test_constructor_refuses(path, raises):
    with raises:
        velmo.PyProgramDeployment(path)


# Paths that hold words a path check might look for: none is refused for them.
WORDY_PATHS = [
    pytest.param("invalid-tests/program.pvm", id="folder-invalid"),
    pytest.param("nonexistent.pvm", id="file-nonexistent"),
    pytest.param("bad/invalid/nonexistent", id="every-word"),
]


@pytest.mark.parametrize("name", WORDY_PATHS)
def test_no_path_is_refused_for_a_word_in_it(node, client, payer, tmp_path, name):
    path = tmp_path / name
    path.parent.mkdir(parents=True, exist_ok=True)
    program_file(path.parent, 100, path.name)
    program_id = deployment_of(path, velmo.generate_keypair()).deploy_with_keyring(client, payer)
    assert_deployed(client, program_id, payer, path.read_bytes())


@pytest.mark.parametrize("name", WORDY_PATHS)
def test_constructor_looks_at_no_file(node, client, payer, tmp_path, name):
    # A missing file is found by the deploy, before any request.
    path = tmp_path / name
    deployment = velmo.PyProgramDeployment(str(path))
    with raises_text(f"[InvalidInput:1005] Failed to read program file '{path}': No such file or directory "
                     "(os error 2)"):
        deployment.deploy_with_keyring(client, payer)
    assert node.requests() == []


@pytest.mark.parametrize("keypair, text", [
    pytest.param(velmo.generate_keypair()[:63], "Program keypair must be 64 bytes", id="63-bytes"),
    pytest.param(velmo.generate_keypair()[:32] + velmo.generate_keypair()[32:],
                 "keypair bytes do not specify same pubkey as derived from their secret key", id="mismatched-halves"),
    pytest.param(velmo.generate_keypair()[:32] + bytes(32),
                 "keypair bytes do not specify same pubkey as derived from their secret key", id="zero-public-half"),
])
def test_program_keypair_checks_leave_the_deployment_usable(node, client, payer, tmp_path, keypair, text):
    deployment = velmo.PyProgramDeployment(str(program_file(tmp_path, 100)))
    with raises_text(text):
        deployment.with_program_keypair(keypair)
    good = velmo.generate_keypair()
    deployment.with_program_keypair(good)
    assert str(deployment.deploy_with_keyring(client, payer)) == str(velmo.public_key_from_keypair(good))


def test_loader_type_has_one_member():
    member = velmo.PyLoaderType.RiscV
    assert member is velmo.PyLoaderType.RiscV
    assert (type(member), int(member), repr(member)) == (velmo.PyLoaderType, 0, "PyLoaderType.RiscV")
    assert velmo.PyLoaderType.__doc__ == "Python-compatible enum for LoaderType"
    assert [name for name in vars(velmo.PyLoaderType) if not name.startswith("_")] == ["RiscV"]


SETTINGS_CONSUMED = ("ProgramDeployment for '{}' has already been consumed. Create a new deployment to "
                     "continue.")
DEPLOY_CONSUMED = "ProgramDeployment for '{}' has already been consumed. The deployment can only be used once."


# Each method of a deployment, called with arguments it accepts (d, c, k, w: the deployment, a client, a Keyring and
# a Wallet of one key), and the consumed text it raises once the deployment is used.
EVERY_METHOD = [
    pytest.param(lambda d, c, k, w: d.with_program_keypair(velmo.generate_keypair()), SETTINGS_CONSUMED,
                 id="with_program_keypair"),
    pytest.param(lambda d, c, k, w: d.with_authority(k.get_public_key()), SETTINGS_CONSUMED, id="with_authority"),
    pytest.param(lambda d, c, k, w: d.with_loader_type(velmo.PyLoaderType.RiscV), SETTINGS_CONSUMED,
                 id="with_loader_type"),
    pytest.param(lambda d, c, k, w: d.deploy_with_keyring(c, k), DEPLOY_CONSUMED, id="deploy_with_keyring"),
    pytest.param(lambda d, c, k, w: d.deploy(c, w), DEPLOY_CONSUMED, id="deploy"),
]


@pytest.mark.parametrize("deploy", [
    pytest.param(lambda d, c, k, w: d.deploy_with_keyring(c, k), id="by-deploy_with_keyring"),
    pytest.param(lambda d, c, k, w: d.deploy(c, w), id="by-deploy"),
])
@pytest.mark.parametrize("method, text", EVERY_METHOD)
def test_a_deploy_uses_the_deployment_up_even_when_it_fails(node, client, tmp_path, deploy, method, text):
    keypair = velmo.generate_keypair()
    arguments = (client, velmo.Keyring("k", keypair), velmo.Wallet("w", keypair))
    path = str(tmp_path / "missing.pvm")
    deployment = velmo.PyProgramDeployment(path)
    with pytest.raises(velmo.VelmoException):
        deploy(deployment, *arguments)
    with raises_text(text.format(path)):
        method(deployment, *arguments)
    assert node.requests() == []


@pytest.mark.parametrize("call, error, message, parameter", [
    pytest.param(lambda d, c, k, w: d.with_program_keypair(bytearray(64)), TypeError,
                 "'bytearray' object cannot be converted to 'bytes'", "program_keypair", id="keypair-bytearray"),
    pytest.param(lambda d, c, k, w: d.with_authority(str(k.get_public_key())), TypeError,
                 "'str' object cannot be converted to 'PyPublicKey'", "authority", id="authority-str"),
    pytest.param(lambda d, c, k, w: d.with_loader_type(0), TypeError,
                 "'int' object cannot be converted to 'PyLoaderType'", "loader_type", id="loader-type-int"),
    pytest.param(lambda d, c, k, w: d.deploy_with_keyring(c, w), TypeError,
                 "'Wallet' object cannot be converted to 'Keyring'", "payer", id="keyring-method-wallet"),
    pytest.param(lambda d, c, k, w: d.deploy(c, k), TypeError,
                 "'Keyring' object cannot be converted to 'Wallet'", "payer", id="wallet-method-keyring"),
    pytest.param(lambda d, c, k, w: d.deploy_with_keyring(c.__class__, k), TypeError,
                 "'type' object cannot be converted to 'PyHttpRpcClient'", "client", id="client-class"),
])
def test_argument_errors_consume_nothing(node, client, tmp_path, call, error, message, parameter):
    keypair = velmo.generate_keypair()
    deployment = velmo.PyProgramDeployment(str(tmp_path / "missing.pvm"))
    with raises_noted(error, message, parameter):
        call(deployment, client, velmo.Keyring("k", keypair), velmo.Wallet("w", keypair))
    assert deployment.with_authority(velmo.public_key_from_keypair(keypair)) is None
    assert node.requests() == []
