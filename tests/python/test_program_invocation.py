"""PyProgramInvocation against the local node: a call of a deployed program lands and is read back with its
accounts and data, after exactly two requests; the node's verdict on calls of programs that cannot run; simulate's
line on the process's standard output, with nothing sent; and the argument and consumption errors as one table."""

import pytest

import velmo_py_cdk as velmo
from helpers import ReentrantSequence, raises_noted, raises_text
from oracles import base58 as b58
from wire_assembly import b58decode

SIMULATION_LINE = "Program invocation simulation passed\n"
CONSUMED = "[Program:5004] Invocation has been consumed"


@pytest.fixture
def client(node):
    return velmo.PyHttpRpcClient(node.url)


@pytest.fixture
def payer_bytes():
    return velmo.generate_keypair()


@pytest.fixture
def payer(node, client, payer_bytes):
    """A keyring whose active key holds 10 VMO."""
    keyring = velmo.Keyring("payer", payer_bytes)
    assert client.request_airdrop_and_confirm(keyring.get_public_key(), 10 * velmo.KELVIN_PER_VMO)["executed"]
    return keyring


@pytest.fixture
def program_id(client, payer, tmp_path):
    """A small PVM program deployed to the node."""
    path = tmp_path / "program.pvm"
    path.write_bytes(b"PVM\x00" + bytes(range(96)))
    return velmo.PyProgramDeployment(str(path)).deploy_with_keyring(client, payer)


def new_key():
    return velmo.public_key_from_keypair(velmo.generate_keypair())


def test_an_invocation_lands_and_reads_back_with_its_accounts_and_data(node, client, payer, program_id):
    counter, config = new_key(), new_key()
    invocation = velmo.PyProgramInvocation(program_id)
    # In order, with a duplicate; the payer among them as the signer it is anyway.
    invocation.add_writable_account(counter)
    invocation.add_readonly_account(config)
    invocation.add_account(counter, False, False)
    invocation.add_signer_account(payer.get_public_key(), True)
    invocation.with_data(b"replaced")
    invocation.with_data(bytearray(b"\x01\x02\x03"))
    node.reset()

    signature = invocation.invoke_with_keyring(client, payer)
    assert [entry["method"] for entry in node.requests()] == ["getRecentValidatorConfigHash", "sendTransaction"]

    assert client.confirm_transaction(signature) == {"signature": signature, "executed": True, "err": None}
    transaction = client.get_transaction(velmo.PySignature.from_string(signature))["transaction"]
    assert [b58(bytes(s)) for s in transaction["signatures"]] == [signature]
    message = transaction["message"]
    keys = [b58(bytes(key)) for key in message["accountKeys"]]
    # The fee payer first and the only signer; the duplicate merged into one writable key.
    assert (keys[0], message["header"]["numRequiredSignatures"]) == (str(payer.get_public_key()), 1)
    assert sorted(keys) == sorted({str(payer.get_public_key()), str(counter), str(config), str(program_id)})
    [compiled] = message["instructions"]
    assert keys[compiled["programIdIndex"]] == str(program_id)
    assert [keys[i] for i in compiled["accounts"]] == [str(counter), str(config), str(counter),
                                                       str(payer.get_public_key())]
    assert b58decode(compiled["data"]) == b"\x01\x02\x03"


def test_the_active_key_pair_pays_for_and_signs_the_deprecated_wallet_form(node, client, payer_bytes, payer,
                                                                           program_id):
    wallet = velmo.Wallet("payer", payer_bytes)
    invocation = velmo.PyProgramInvocation(program_id)
    invocation.with_data([7])
    signature = invocation.invoke(client, wallet)
    assert client.confirm_transaction(signature)["executed"] is True
    message = client.get_transaction(velmo.PySignature.from_string(signature))["transaction"]["message"]
    assert b58(bytes(message["accountKeys"][0])) == str(payer.get_public_key())


def plain_account(node):
    """An account that exists and holds kelvin, but no program."""
    key = new_key()
    node.seed_account(pubkey=str(key), kelvin=1_000_000)
    return key


@pytest.mark.parametrize("target, err", [
    pytest.param(lambda node, program: new_key(), '"ProgramAccountNotFound"', id="no-account"),
    pytest.param(lambda node, program: plain_account(node), '"InvalidProgramForExecution"', id="not-executable"),
    pytest.param(lambda node, program: program, None, id="deployed-program"),
])
def test_the_node_runs_only_deployed_programs(node, client, payer, program_id, target, err):
    # invoke does not wait: the verdict is read afterwards. An empty data is sent as it is.
    signature = velmo.PyProgramInvocation(target(node, program_id)).invoke_with_keyring(client, payer)
    confirmed = client.confirm_transaction(signature)
    assert (confirmed["executed"], confirmed["err"]) == (err is None, err)


@pytest.mark.parametrize("simulate", [
    pytest.param(lambda invocation, keyring, wallet: invocation.simulate_with_keyring(keyring), id="keyring"),
    pytest.param(lambda invocation, keyring, wallet: invocation.simulate(wallet), id="wallet"),
])
def test_simulate_prints_its_line_and_sends_nothing(capfd, simulate):
    keypair = velmo.generate_keypair()
    invocation = velmo.PyProgramInvocation(new_key())
    invocation.add_writable_account(new_key())
    invocation.with_data(b"\x01")
    assert simulate(invocation, velmo.Keyring("k", keypair), velmo.Wallet("w", keypair)) is None
    assert capfd.readouterr() == (SIMULATION_LINE, "")

    empty = velmo.PyProgramInvocation(new_key())
    with raises_text("[InvalidInput:1004] Instruction data is empty"):
        simulate(empty, velmo.Keyring("k", keypair), velmo.Wallet("w", keypair))
    assert capfd.readouterr() == ("", "")


def test_into_instruction_keeps_the_accounts_in_order():
    program, first, second = new_key(), new_key(), new_key()
    invocation = velmo.PyProgramInvocation(program)
    invocation.add_signer_account(first, False)
    invocation.add_account(second, True, True)
    invocation.add_readonly_account(first)
    invocation.with_data([1, 2, 255])
    instruction = invocation.into_instruction()
    assert type(instruction) is velmo.PyInstruction
    assert str(instruction.program_id) == str(program)
    assert [(str(meta.pubkey), meta.is_signer, meta.is_writable) for meta in instruction.accounts] == [
        (str(first), True, False), (str(second), True, True), (str(first), False, False)]
    assert bytes(instruction.data) == b"\x01\x02\xff"


# Each method, with arguments it accepts (i, c, k, w: the invocation, a client, a Keyring and a Wallet of one key).
EVERY_METHOD = [
    pytest.param(lambda i, c, k, w: i.add_account(k.get_public_key(), True, True), id="add_account"),
    pytest.param(lambda i, c, k, w: i.add_readonly_account(k.get_public_key()), id="add_readonly_account"),
    pytest.param(lambda i, c, k, w: i.add_writable_account(k.get_public_key()), id="add_writable_account"),
    pytest.param(lambda i, c, k, w: i.add_signer_account(k.get_public_key(), False), id="add_signer_account"),
    pytest.param(lambda i, c, k, w: i.with_data(b"\x01"), id="with_data"),
    pytest.param(lambda i, c, k, w: i.invoke_with_keyring(c, k), id="invoke_with_keyring"),
    pytest.param(lambda i, c, k, w: i.invoke(c, w), id="invoke"),
    pytest.param(lambda i, c, k, w: i.simulate_with_keyring(k), id="simulate_with_keyring"),
    pytest.param(lambda i, c, k, w: i.simulate(w), id="simulate"),
    pytest.param(lambda i, c, k, w: i.into_instruction(), id="into_instruction"),
]

# The terminal methods take the invocation also when they fail: here with empty data (simulate refuses it) or an
# invoke that the node answers with an error.
TERMINAL = [
    pytest.param(lambda i, c, k, w: i.into_instruction(), None, id="into_instruction"),
    pytest.param(lambda i, c, k, w: i.simulate_with_keyring(k), "[InvalidInput:1004] Instruction data is empty",
                 id="failed-simulate_with_keyring"),
    pytest.param(lambda i, c, k, w: i.simulate(w), "[InvalidInput:1004] Instruction data is empty",
                 id="failed-simulate"),
    pytest.param(lambda i, c, k, w: i.invoke_with_keyring(c, k), "[Network:2003] node is busy",
                 id="failed-invoke_with_keyring"),
    pytest.param(lambda i, c, k, w: i.invoke(c, w), "[Network:2003] node is busy", id="failed-invoke"),
]


@pytest.mark.parametrize("terminal, failure", TERMINAL)
@pytest.mark.parametrize("method", EVERY_METHOD)
def test_a_terminal_method_uses_the_invocation_up(node, client, terminal, failure, method):
    keypair = velmo.generate_keypair()
    arguments = (client, velmo.Keyring("k", keypair), velmo.Wallet("w", keypair))
    invocation = velmo.PyProgramInvocation(new_key())
    node.add_knob(kind="rpcError", code=-32000, message="node is busy")
    if failure is None:
        terminal(invocation, *arguments)
    else:
        with raises_text(failure):
            terminal(invocation, *arguments)
    node.reset()
    with raises_text(CONSUMED):
        method(invocation, *arguments)
    assert node.requests() == []


def reentrant_add(invocation):
    return ReentrantSequence(lambda: invocation.add_readonly_account(new_key()))


@pytest.mark.parametrize("call, error, message, parameter", [
    pytest.param(lambda i, c, k, w: velmo.PyProgramInvocation(str(new_key())), TypeError,
                 "'str' object cannot be converted to 'PyPublicKey'", "program_id", id="program-id-str"),
    pytest.param(lambda i, c, k, w: i.add_account(k.get_public_key(), 1, True), TypeError,
                 "'int' object cannot be converted to 'bool'", "is_signer", id="signer-flag-int"),
    pytest.param(lambda i, c, k, w: i.add_signer_account(k.get_public_key(), None), TypeError,
                 "'NoneType' object cannot be converted to 'bool'", "is_writable", id="writable-flag-none"),
    pytest.param(lambda i, c, k, w: i.add_readonly_account(k.pubkey()), TypeError,
                 "'bytes' object cannot be converted to 'PyPublicKey'", "pubkey", id="pubkey-bytes"),
    pytest.param(lambda i, c, k, w: i.with_data("text"), TypeError,
                 "'str' object cannot be converted to 'bytes'", "data", id="data-str"),
    pytest.param(lambda i, c, k, w: i.with_data([1, 256]), OverflowError,
                 "out of range integral type conversion attempted", "data", id="data-item-256"),
    # The call holds the invocation for itself while it converts its argument.
    pytest.param(lambda i, c, k, w: i.with_data(reentrant_add(i)), RuntimeError, "Already borrowed", "data",
                 id="data-reentrant"),
    pytest.param(lambda i, c, k, w: i.invoke_with_keyring(c, w), TypeError,
                 "'Wallet' object cannot be converted to 'Keyring'", "payer", id="invoke-keyring-given-wallet"),
    pytest.param(lambda i, c, k, w: i.invoke(c, k), TypeError,
                 "'Keyring' object cannot be converted to 'Wallet'", "payer", id="invoke-wallet-given-keyring"),
    pytest.param(lambda i, c, k, w: i.invoke_with_keyring(c.__class__, k), TypeError,
                 "'type' object cannot be converted to 'PyHttpRpcClient'", "client", id="invoke-client-class"),
    pytest.param(lambda i, c, k, w: i.simulate_with_keyring(w), TypeError,
                 "'Wallet' object cannot be converted to 'Keyring'", "payer", id="simulate-keyring-given-wallet"),
    pytest.param(lambda i, c, k, w: i.simulate(k), TypeError,
                 "'Keyring' object cannot be converted to 'Wallet'", "payer", id="simulate-wallet-given-keyring"),
])
def test_argument_errors_consume_nothing(node, client, call, error, message, parameter):
    keypair = velmo.generate_keypair()
    program = new_key()
    invocation = velmo.PyProgramInvocation(program)
    with raises_noted(error, message, parameter):
        call(invocation, client, velmo.Keyring("k", keypair), velmo.Wallet("w", keypair))
    instruction = invocation.into_instruction()
    assert (str(instruction.program_id), instruction.accounts, bytes(instruction.data)) == (str(program), [], b"")
    assert node.requests() == []
