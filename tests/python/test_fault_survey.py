"""The survey of the node's faults from Python, against the local node's knobs: each way a reply can fail reaches
Python as the call's error, by the method's error path (its own text, or the bracketed text), or as the right
result; a reply of about 50 MB arrives whole; and a deployment waits out the faults of its batch's polls."""

import base64
import re

import pytest

import velmo_py_cdk as velmo
from helpers import HEAD_REFUSED, LONG_HEAD_LINE, raises_text

KEY = velmo.PyPublicKey(bytes([3]) * 32)
HTML = "<html><head><title>500 Internal Server Error</title></head><body><h1>Oops</h1></body></html>\r\n"
DEEP_REPLY = '{"jsonrpc":"2.0","id":1,"result":' + "[" * 10_000 + "]" * 10_000 + "}"


def b64(data):
    return base64.b64encode(data).decode()


@pytest.fixture
def client(node):
    return velmo.PyHttpRpcClient(node.url)


# Each row: the knob, then the error's text by get_health's path (its own text) and by get_balance's (the bracketed
# text). A 200 reply that no JSON reader takes is a Network error; any other status carries its body, ill-formed
# UTF-8 replaced.
REPLY_FAULTS = [
    pytest.param({"kind": "close"}, "Network error: Empty reply from server",
                 "[Internal:9001] Network error: Empty reply from server", id="closed"),
    pytest.param({"kind": "close", "afterBytes": 20}, "Network error: transfer closed with 18 bytes remaining to read",
                 "[Internal:9001] Network error: transfer closed with @ bytes remaining to read", id="closed-part-way"),
    pytest.param({"kind": "http", "status": 500, "contentType": "text/html", "body": HTML}, "RPC error: " + HTML,
                 "[Network:2003] " + HTML, id="500-html-page"),
    pytest.param({"kind": "http", "status": 200, "contentType": "text/html", "body": HTML},
                 "Network error: error decoding response body: expected value at line 1 column 1",
                 "[Internal:9001] Network error: error decoding response body: expected value at line 1 column 1",
                 id="200-html-page"),
    pytest.param({"kind": "http", "status": 500, "bodyBase64": b64(b"Bad \xff\xc3 Gateway")},
                 "RPC error: Bad \ufffd\ufffd Gateway", "[Network:2003] Bad \ufffd\ufffd Gateway",
                 id="500-ill-formed-utf-8"),
    pytest.param({"kind": "http", "status": 200, "bodyBase64": b64(b'{"jsonrpc":"2.0","id":1,"result":"\xc0\xaf"}')},
                 "Network error: error decoding response body: invalid unicode code point at line 1 column 35",
                 "[Internal:9001] Network error: error decoding response body: invalid unicode code point at line 1 "
                 "column 35", id="200-ill-formed-utf-8"),
    pytest.param({"kind": "http", "status": 200, "body": DEEP_REPLY},
                 "Network error: error decoding response body: recursion limit exceeded at line 1 column 161",
                 "[Internal:9001] Network error: error decoding response body: recursion limit exceeded at line 1 "
                 "column 161", id="200-nested-10000-deep"),
    pytest.param({"kind": "http", "status": 500, "body": DEEP_REPLY}, "RPC error: " + DEEP_REPLY,
                 "[Network:2003] " + DEEP_REPLY, id="500-nested-10000-deep"),
    pytest.param({"kind": "http", "status": 200, "body": '{"jsonrpc":"2.0","id":1,"result":"ok"}',
                  "headers": [LONG_HEAD_LINE]}, HEAD_REFUSED, "[Internal:9001] " + HEAD_REFUSED, id="head-line-too-long"),
    # A head refused for what it holds names that, not a connection that closed (the node keeps it open).
    pytest.param({"kind": "http", "status": 200, "body": '{"jsonrpc":"2.0","id":1,"result":"ok"}',
                  "headers": [["X-Nul", "a\0b"]]}, "Network error: Nul byte in header",
                 "[Internal:9001] Network error: Nul byte in header", id="nul-byte-in-a-header"),
]


@pytest.mark.parametrize(("knob", "own_text", "bracketed_text"), REPLY_FAULTS)
def test_a_failed_reply_reaches_python_as_the_calls_error(node, client, knob, own_text, bracketed_text):
    # The first call of a fresh client: a read that a kept-alive connection loses before its reply would go out
    # again on a fresh one.
    node.add_knob(method="getBalance", **knob)
    with pytest.raises(velmo.VelmoException) as raised:
        client.get_balance(KEY)
    # "@" stands for the length of the rest of a cut balance reply, which depends on the node's slot.
    assert re.fullmatch(re.escape(bracketed_text).replace("@", "[0-9]+"), str(raised.value))
    node.add_knob(method="getHealth", **knob)
    with raises_text(own_text):
        client.get_health()
    # Neither the node nor the client is the worse for it.
    assert client.get_health() == '"ok"'


def test_a_late_reply_is_waited_for(node, client):
    node.seed_account(pubkey=str(KEY), kelvin=42)
    node.add_knob(kind="delay", method="getBalance", ms=1500)
    assert client.get_balance(KEY) == 42


def test_a_reply_of_fifty_megabytes_arrives_whole(node, client):
    # Four accounts of the largest size the node keeps: their data in base64 make about 56 MB of reply.
    keys = [velmo.PyPublicKey(bytes([i + 10]) * 32) for i in range(4)]
    data = [bytes([i]) * (10 * 1024 * 1024) for i in range(4)]
    for key, content in zip(keys, data):
        node.seed_account(pubkey=str(key), kelvin=1, data=b64(content))
    accounts = client.get_multiple_accounts(keys)
    assert [account["space"] for account in accounts] == [len(content) for content in data]
    assert all(base64.b64decode(account["data"][0]) == content for account, content in zip(accounts, data))


def test_a_deployment_waits_out_the_faults_of_its_batch(node, client, tmp_path):
    payer = velmo.Keyring("payer", velmo.generate_keypair())
    assert client.request_airdrop_and_confirm(payer.get_public_key(), 10 * velmo.KELVIN_PER_VMO)["executed"]
    node.reset()
    # The next four status polls, of the batch's two chunks or of their retries: one late, one cut part way, one
    # answered 502, one with a head line too long to read.
    status = "getSignatureStatuses"
    node.add_knob(kind="delay", method=status, ms=1000)
    node.add_knob(kind="close", method=status, afterBytes=30)
    node.add_knob(kind="http", method=status, status=502, body="Bad Gateway")
    node.add_knob(kind="http", method=status, status=200, body="{}", headers=[LONG_HEAD_LINE])
    program = b"PVM\x00" + bytes(i % 251 for i in range(3700))
    path = tmp_path / "program.pvm"
    path.write_bytes(program)
    keypair = velmo.generate_keypair()
    deployment = velmo.PyProgramDeployment(str(path))
    deployment.with_program_keypair(keypair)
    program_id = deployment.deploy_with_keyring(client, payer)
    assert str(program_id) == str(velmo.public_key_from_keypair(keypair))
    account = client.get_account_info(program_id)
    assert account["executable"] and base64.b64decode(account["data"][0])[48:] == program
    assert node.control("GET", "/knobs") == {"knobs": []}
