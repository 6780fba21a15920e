"""The local node as a JSON-RPC server: every wire method answers in its record's shape, malformed requests get
their JSON-RPC error and never take the node down, the control knobs shape the next replies, the request log
keeps what arrived, 25 requests in flight are served at once, and the threshold key is the published secret
times the base point."""

import base64
import ctypes
import ctypes.util
import hashlib
import json
import os
import socket
import threading
import time

import pytest
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from localnode.threshold import decrypt_secret  # the node's own decryption, as the kit's tests will use it
from nacl.signing import SigningKey

from oracles import base58 as b58
from wire_assembly import fund, send, signed, statuses, transfer

V = {"version": 0}
SOME_KEY = b58(bytes([5]) * 32)
SOME_SIGNATURE = b58(bytes([5]) * 64)
AIRDROP_KEY = b58(bytes([13]) * 32)  # an account of its own: SOME_KEY stays without one
ACCOUNT_KEYS = ["kelvin", "owner", "data", "executable", "rentEpoch", "space"]
CONTEXT_KEYS = ["slot", "api_version"]


def result_of(node, method, params):
    reply = node.rpc(method, params)
    assert "result" in reply, reply
    return reply["result"]


@pytest.fixture(scope="module")
def faucet(local_node):
    return local_node.info()["faucet"]["pubkey"]


@pytest.fixture(scope="module")
def known_signature(local_node):
    """The signature of a transaction the module's node has taken (an airdrop)."""
    return fund(local_node, bytes([8]) * 32, 1_000_000)


@pytest.fixture(scope="module")
def funded_transfer(local_node):
    """A transfer's message and its signed transaction, from a payer the module's node has funded; not sent."""
    payer = SigningKey.generate()
    fund(local_node, bytes(payer.verify_key), 10_000_000)
    message_bytes = transfer(payer, bytes([4]) * 32, 1, local_node.info()["configHashPrefix"])
    return message_bytes, signed([payer], message_bytes)


# Each row: wire method, params (with the placeholders "FAUCET", "SIGNATURE", "MESSAGE" and "TRANSACTION" filled in
# by the test), and the result's keys in order (None where the result is no object). Every method the node serves
# has a row here, or in NOT_HELD when the node keeps none of its records.
SEND_CONFIG = {"encoding": "base64", "maxRetries": 0, "minContextSlot": None, "skipPreflight": True,
               "waitForExecution": False}
SHAPES = [
    ("getBalance", [{**V, "address": "FAUCET"}], ["version", "context", "value"]),
    ("getAccountInfo", [{**V, "address": "FAUCET", "config": {"dataSlice": None, "minContextSlot": None}}],
     ["context", "value"]),
    ("getAllAccounts", [V], ["context", "value"]),
    ("getMultipleAccounts", [{**V, "addresses": ["FAUCET", SOME_KEY]}], ["context", "value"]),
    ("getAccountsByOwner", [{**V, "owner": SOME_KEY, "filter": {"type": "programAccounts"}, "config": {}}],
     ["version", "context", "value", "pagination"]),
    ("getStakeAccount", [{**V, "pubkey": SOME_KEY, "use_frozen": False}], ["context", "value"]),
    ("getMinimumBalanceForRentExemption", [{**V, "data_length": 0}], None),
    ("getRexRequests", [{**V, "creator": SOME_KEY, "nonce": None}], ["rex_requests"]),
    ("getRexMissedDuties", [{**V, "creator": SOME_KEY, "nonce": "1"}], ["missedDutiesAtProposalRounds"]),
    ("getWorkflowLineage", [{**V, "signature": "SIGNATURE", "maxDepth": None, "includeEvents": None}],
     ["lineage", "leaves", "truncated", "truncationReason", "continuationHints"]),
    ("getBlocks", [{**V, "startSlot": 0, "endSlot": None}], None),
    ("getBlock", [{**V, "blockHeight": 0, "config": {"transactionDetails": "full"}}],
     ["blockhash", "previousBlockhash", "blockHeight", "blockTime", "transactions"]),
    ("getBlockHeight", [{**V, "minContextSlot": None}], None),
    ("getTransaction", [{**V, "signature": "SIGNATURE"}],
     ["version", "context", "block_height", "block_time", "transaction", "meta"]),
    ("getTransactions", [{**V, "config": {"limit": 5}}], ["context", "value"]),
    ("getTransactionCount", [V], ["version", "context", "value"]),
    ("getSignatureStatuses", [{**V, "signatures": ["SIGNATURE"]}], ["version", "context", "value"]),
    ("getSignaturesForAddress", [{**V, "address": "FAUCET"}], None),
    ("isBlockhashValid", [{**V, "blockhash": SOME_KEY}], ["context", "value"]),
    ("getFeeForMessage", [{**V, "message": "MESSAGE"}], ["version", "context", "value"]),
    ("requestAirdrop", [{**V, "pubkey": AIRDROP_KEY, "kelvins": 1}], None),
    ("sendTransaction", [{**V, "transaction": "TRANSACTION", "config": SEND_CONFIG}], None),
    ("getHealth", [V], None),
    ("getEpochInfo", [{**V, "config": {"minContextSlot": None}}],
     ["absoluteSlot", "blockHeight", "epoch", "slotIndex", "slotsInEpoch", "transactionCount"]),
    ("getValidatorHealth", [V], ["status"]),
    ("getValidatorAccounts", [{**V, "use_frozen": False}], ["context", "value", "epoch", "timestamp"]),
    ("getConnectedFullNodes", [V], None),
    ("getConnectedValidators", [V], None),
    ("getRecentValidatorConfigHash", [V], ["version", "configHashPrefix"]),
    ("getTriggeredTransactions", [SOME_KEY, "25"], ["version", "transactions"]),
    ("getSecretSharingPubkey", [None], ["pubkey", "epoch"]),
    ("getClusterNodes", [None], ["version", "nodes"]),
    ("submitEpochChange", [{**V, "newEpoch": 1, "validators": [], "consensusConfig": None}], ["success"]),
]


def fill(value, placeholders):
    text = json.dumps(value)
    for name, replacement in placeholders.items():
        text = text.replace(f'"{name}"', json.dumps(replacement))
    return json.loads(text)


@pytest.mark.parametrize(("method", "params", "keys"), SHAPES, ids=[row[0] for row in SHAPES])
def test_every_method_answers_in_its_record_shape(node, faucet, known_signature, funded_transfer, method, params,
                                                  keys):
    message_bytes, transaction_bytes = funded_transfer
    placeholders = {"FAUCET": faucet, "SIGNATURE": known_signature, "MESSAGE": b58(message_bytes),
                    "TRANSACTION": base64.b64encode(transaction_bytes).decode()}
    result = result_of(node, method, fill(params, placeholders))
    if keys is None:
        assert not isinstance(result, dict)
    else:
        assert list(result) == keys


def test_nested_records_keep_their_keys_and_order(node, faucet, known_signature):
    [account, absent] = result_of(node, "getMultipleAccounts", [{**V, "addresses": [faucet, SOME_KEY]}])["value"]
    assert list(account) == ACCOUNT_KEYS and absent is None
    fetched = result_of(node, "getTransaction", [{**V, "signature": known_signature}])
    assert list(fetched["context"]) == CONTEXT_KEYS
    assert list(fetched["transaction"]) == ["signatures", "message", "validFrom"]
    assert list(fetched["transaction"]["message"]) == ["accountKeys", "header", "instructions"]
    assert list(fetched["transaction"]["message"]["instructions"][0]) == ["accounts", "data", "programIdIndex"]
    assert list(fetched["meta"]) == ["err", "fee", "logMessages", "innerInstructions", "computeUnitsConsumed"]
    [status] = result_of(node, "getSignatureStatuses", [{**V, "signatures": [known_signature]}])["value"]
    assert list(status) == ["slot", "err", "executed"]
    [validator] = result_of(node, "getValidatorAccounts", [{**V, "use_frozen": False}])["value"]
    assert len(validator) == 18 and list(validator)[:2] == ["commission", "pubkey"]
    [signature_info, *_] = result_of(node, "getSignaturesForAddress", [{**V, "address": faucet}])
    assert list(signature_info) == ["signature", "blockHeight", "blockTime", "err"]


@pytest.mark.parametrize(("details", "keys"), [
    ("full", ["blockhash", "previousBlockhash", "blockHeight", "blockTime", "transactions"]),
    ("signatures", ["blockhash", "previousBlockhash", "blockHeight", "blockTime", "signatures"]),
    ("none", ["blockhash", "previousBlockhash", "blockHeight", "blockTime"]),
])
def test_block_detail_levels(node, known_signature, details, keys):
    height = result_of(node, "getTransaction", [{**V, "signature": known_signature}])["block_height"]
    block = result_of(node, "getBlock", [{**V, "blockHeight": height, "config": {"transactionDetails": details}}])
    assert list(block) == keys and block["blockHeight"] == height
    if details == "signatures":
        assert block["signatures"] == [known_signature]
    if details == "full":
        assert block["transactions"][0]["transaction"]["signatures"] == [known_signature]


def test_account_pages_by_owner(node):
    owner = bytes([3]) * 32
    keys = sorted(os.urandom(32) for _ in range(3))
    for key in keys:
        node.seed_account(pubkey=b58(key), kelvin=1_000_000, owner=b58(owner), data="AAEC")
    params = {**V, "owner": b58(owner), "filter": {"type": "programAccounts"}}

    first = result_of(node, "getAccountsByOwner", [{**params, "config": {"limit": 2}}])
    rest = result_of(node, "getAccountsByOwner", [{**params, "config": {"after": first["pagination"]["next_cursor"]}}])

    assert [entry["pubkey"] for entry in first["value"]] == [b58(key) for key in keys[:2]]
    assert first["pagination"] == {"has_more": True, "next_cursor": b58(keys[1])}
    assert [entry["pubkey"] for entry in rest["value"]] == [b58(keys[2])]
    assert rest["value"][0]["account"]["data"] == ["AAEC", "base64"]
    assert rest["value"][0]["account"]["space"] == 3


def test_all_accounts_without_data_or_in_base58(node):
    node.seed_account(pubkey=b58(bytes([11]) * 32), kelvin=1, data="AAEC")
    without = result_of(node, "getAllAccounts", [{**V, "config": {"includeData": False}}])["value"]
    base58_entries = result_of(node, "getAllAccounts", [{**V, "config": {"encoding": "base58"}}])["value"]
    assert {entry["account"]["data"] == [] for entry in without} == {True}
    assert {"pubkey": b58(bytes([11]) * 32), "account": {"kelvin": 1, "owner": b58(bytes(32)), "data": [
        b58(b"\x00\x01\x02"), "base58"], "executable": False, "rentEpoch": 2**64 - 1, "space": 3}} in base58_entries

    node.seed_account(pubkey=b58(bytes([12]) * 32), kelvin=1, data="A" * 172)  # 129 bytes
    assert node.rpc("getAllAccounts", [{**V, "config": {"encoding": "base58"}}])["error"] == {
        "code": -32602, "message": "Invalid params: `config.encoding`: base58 takes account data of at most 128 "
                                   "bytes; use base64"}
    node.seed_account(pubkey=b58(bytes([12]) * 32), kelvin=0)


def test_chain_reads_follow_the_ledger(node):
    prefix = node.info()["configHashPrefix"]
    payer = SigningKey.generate()
    airdrop = fund(node, bytes(payer.verify_key), 10_000_000)
    height = result_of(node, "getBlockHeight", [{**V, "minContextSlot": None}])
    count = result_of(node, "getTransactionCount", [V])["value"]
    message_bytes = transfer(payer, bytes([4]) * 32, 1, prefix)
    sent = send(node, signed([payer], message_bytes))["result"]

    assert result_of(node, "getBlockHeight", [{**V, "minContextSlot": height + 1}]) == height + 1
    assert result_of(node, "getTransactionCount", [V])["value"] == count + 1
    assert result_of(node, "getBlocks", [{**V, "startSlot": height, "endSlot": height + 5}]) == [height, height + 1]
    block = result_of(node, "getBlock", [{**V, "blockHeight": height + 1, "config": None}])
    assert block["transactions"][0]["transaction"]["signatures"] == [sent]
    assert result_of(node, "isBlockhashValid", [{**V, "blockhash": block["blockhash"]}])["value"] is True
    assert result_of(node, "isBlockhashValid", [{**V, "blockhash": SOME_KEY}])["value"] is False
    assert result_of(node, "getFeeForMessage", [{**V, "message": b58(message_bytes)}])["value"] == 5000
    newest_first = result_of(node, "getSignaturesForAddress", [{**V, "address": b58(bytes(payer.verify_key))}])
    assert [info["signature"] for info in newest_first] == [sent, airdrop]


# What the node does not have: each row the method, its params, and the error's code and message. The node keeps no
# subscriptions and no token accounts, so these methods answer here instead of in SHAPES.
NOT_HELD = [
    pytest.param("getBlock", [{**V, "blockHeight": 10**9, "config": None}], -32004,
                 "Block not available for height 1000000000", id="block-ahead"),
    pytest.param("getBlockHeight", [{**V, "minContextSlot": 10**9}], -32016,
                 "Minimum context slot has not been reached", id="context-slot-ahead"),
    pytest.param("getSubscription", [{**V, "subscriber": SOME_KEY, "nonce": "1"}], -32001, "Subscription not found",
                 id="no-subscription"),
    pytest.param("getWorkflowLineage", [{**V, "signature": SOME_SIGNATURE, "maxDepth": None, "includeEvents": None}],
                 -32001, f"Transaction not found: {SOME_SIGNATURE}", id="no-lineage"),
    pytest.param("getTokenAccountBalance", [{**V, "address": SOME_KEY}], -32602,
                 "Invalid params: `address`: not a token account", id="no-token-account"),
]


@pytest.mark.parametrize(("method", "params", "code", "message"), NOT_HELD)
def test_what_the_node_does_not_have_is_an_error(node, method, params, code, message):
    error = node.rpc(method, params)["error"]
    assert (error["code"], error["message"]) == (code, message)


def test_every_method_the_node_serves_has_its_shape_row(node):
    answered_here = {row[0] for row in SHAPES} | {row.values[0] for row in NOT_HELD}
    missing = [method for method in node.info()["methods"] if method not in answered_here]
    assert missing == [], "wire methods the node serves without a row in SHAPES"


MALFORMED = [
    pytest.param(b"{not json", -32700, "Parse error", id="not-json"),
    pytest.param(b'{"jsonrpc":"2.0","id":1,"method":"getHealth","params":[NaN]}', -32700, "Parse error", id="nan"),
    pytest.param(b'{"jsonrpc":"2.0","id":1,"id":2,"method":"getHealth"}', -32700, "Parse error",
                 id="duplicate-key"),
    pytest.param(b"\xff\xfe", -32700, "Parse error", id="not-utf-8"),
    pytest.param(b"[" * 129 + b"]" * 129, -32600, "Invalid Request: nested deeper than 128", id="too-deep"),
    pytest.param(b'[{"jsonrpc":"2.0","id":1,"method":"getHealth","params":[{"version":0}]}]', -32600,
                 "Invalid Request: batch requests are not supported", id="batch"),
    pytest.param(b'{"jsonrpc":"1.0","id":1,"method":"getHealth"}', -32600,
                 'Invalid Request: "jsonrpc" must be "2.0"', id="wrong-jsonrpc"),
    pytest.param(b'{"jsonrpc":"2.0","id":1,"method":5}', -32600, 'Invalid Request: "method" must be a string',
                 id="method-not-text"),
    pytest.param(b'{"jsonrpc":"2.0","id":[1],"method":"getHealth"}', -32600,
                 'Invalid Request: "id" must be a number, a string or null', id="id-an-array"),
    pytest.param(b'{"jsonrpc":"2.0","id":1,"method":"getHealth","params":"x"}', -32600,
                 'Invalid Request: "params" must be an array or an object', id="params-text"),
    pytest.param(b'{"jsonrpc":"2.0","id":1,"method":"getBalances","params":[]}', -32601, "Method not found",
                 id="unknown-method"),
]


@pytest.mark.parametrize(("body", "code", "message"), MALFORMED)
def test_malformed_request_gets_its_json_rpc_error(node, body, code, message):
    status, reply = node.request("POST", "/", body)
    assert status == 200
    assert json.loads(reply)["error"] == {"code": code, "message": message}
    assert result_of(node, "getHealth", [V]) == "ok"


BAD_PARAMS = [
    pytest.param("getBalance", [], "expected params of one element (GetBalanceRequest)", id="no-params"),
    pytest.param("getBalance", [{"address": SOME_KEY, "version": 0}], 'the first key must be "version"',
                 id="version-not-first"),
    pytest.param("getBalance", [{"version": 1, "address": SOME_KEY}], "`version`: only version 0 is known",
                 id="version-1"),
    pytest.param("getBalance", [V], "missing field `address`", id="missing-key"),
    pytest.param("getBalance", [{**V, "address": SOME_KEY, "adress": SOME_KEY}], "unknown field `adress`",
                 id="undeclared-key"),
    pytest.param("getBalance", [{**V, "address": "0OIl"}],
                 "`address`: expected the base58 text of a 32-byte public key", id="key-outside-the-alphabet"),
    pytest.param("getBalance", [{**V, "address": SOME_SIGNATURE}],
                 "`address`: expected the base58 text of a 32-byte public key", id="signature-as-key"),
    pytest.param("getMinimumBalanceForRentExemption", [{**V, "data_length": -1}],
                 "`data_length`: expected an integer from 0 to 18446744073709551615", id="negative-length"),
    pytest.param("getMinimumBalanceForRentExemption", [{**V, "data_length": 1.0}],
                 "`data_length`: expected an integer from 0 to 18446744073709551615", id="float-length"),
    pytest.param("getBlock", [{**V, "blockHeight": 0, "config": {"transactionDetails": "Full"}}],
                 '`config.transactionDetails`: expected one of "full", "signatures", "none"', id="detail-level"),
    pytest.param("getSignatureStatuses", [{**V, "signatures": [SOME_SIGNATURE, 5]}],
                 "`signatures[1]`: expected a string", id="list-element"),
    pytest.param("getAccountsByOwner", [{**V, "owner": SOME_KEY, "filter": {"type": "allAccounts"}}],
                 '`filter.type`: expected one of "programAccounts", "tokenAccounts", "stakeAccounts"',
                 id="filter-variant"),
    pytest.param("getClusterNodes", [], "expected params [null]", id="no-null"),
    pytest.param("getTriggeredTransactions", [SOME_KEY, 25], "`1`: expected a string", id="limit-as-number"),
    pytest.param("sendTransaction", [{**V, "transaction": ""}], "missing field `config`", id="send-without-config"),
]


@pytest.mark.parametrize(("method", "params", "detail"), BAD_PARAMS)
def test_params_are_checked_as_a_node_would(node, method, params, detail):
    assert node.rpc(method, params)["error"] == {"code": -32602, "message": f"Invalid params: {detail}"}


@pytest.mark.parametrize(("header", "status", "reason"), [
    pytest.param(f"Content-Length: {17 * 1024 * 1024}", 413, "request body too large", id="body-above-16-mib"),
    pytest.param("Content-Length: 12x", 400, "malformed Content-Length", id="malformed-length"),
    pytest.param("Transfer-Encoding: gzip", 501, "unsupported transfer encoding", id="unknown-transfer-encoding"),
    pytest.param("No colon", 400, "malformed header field", id="header-without-colon"),
])
def test_broken_http_gets_the_invalid_request_error_and_the_node_lives_on(node, header, status, reason):
    with socket.create_connection(("127.0.0.1", node.port), timeout=30) as connection:
        connection.sendall(f"POST / HTTP/1.1\r\nHost: x\r\n{header}\r\n\r\n".encode())
        reply = connection.makefile("rb").read()
    head, _, body = reply.partition(b"\r\n\r\n")
    assert head.startswith(f"HTTP/1.1 {status} ".encode())
    assert json.loads(body) == {"jsonrpc": "2.0", "id": None,
                                "error": {"code": -32600, "message": f"Invalid Request: {reason}"}}
    assert result_of(node, "getHealth", [V]) == "ok"


def test_chunked_and_expect_continue_bodies_are_read(node):
    body = b'{"jsonrpc":"2.0","id":7,"method":"getHealth","params":[{"version":0}]}'
    chunked = b"%x\r\n%s\r\n0\r\n\r\n" % (len(body), body)
    with socket.create_connection(("127.0.0.1", node.port), timeout=30) as connection:
        connection.sendall(b"POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nTransfer-Encoding: chunked\r\n\r\n")
        assert connection.recv(64) == b"HTTP/1.1 100 Continue\r\n\r\n"
        connection.sendall(chunked)
        assert connection.recv(4096).endswith(b'{"jsonrpc":"2.0","id":7,"result":"ok"}')


# Knobs.

def health(node, request_id=1):
    return node.rpc("getHealth", [V], request_id)


def test_knob_answers_an_http_status_with_a_body_for_count_replies(node):
    node.add_knob(kind="http", method="getHealth", count=2, status=502, body="Bad Gateway")
    replies = [node.request("POST", "/", json.dumps({"jsonrpc": "2.0", "id": 1, "method": "getHealth",
                                                     "params": [V]}).encode()) for _ in range(3)]
    assert replies[:2] == [(502, b"Bad Gateway")] * 2
    assert json.loads(replies[2][1])["result"] == "ok"


@pytest.mark.parametrize(("knob", "member"), [
    pytest.param({"kind": "rpcError", "code": -7, "message": "busy", "data": {"retry": [1, 2]}},
                 {"error": {"code": -7, "message": "busy", "data": {"retry": [1, 2]}}}, id="rpc-error-with-data"),
    pytest.param({"kind": "rpcError", "code": -7, "message": "busy", "data": None},
                 {"error": {"code": -7, "message": "busy", "data": None}}, id="rpc-error-with-null-data"),
    pytest.param({"kind": "rpcError", "code": 5, "message": "no data"},
                 {"error": {"code": 5, "message": "no data"}}, id="rpc-error-without-data"),
    pytest.param({"kind": "result", "result": [1, "two", None]}, {"result": [1, "two", None]}, id="canned-result"),
])
def test_knob_answers_json_rpc(node, knob, member):
    node.add_knob(**knob)
    assert health(node, 41) == {"jsonrpc": "2.0", "id": 41, **member}
    assert health(node)["result"] == "ok"


def test_knob_applies_only_to_its_method(node):
    node.add_knob(kind="result", method="getBlockHeight", result="canned")
    assert health(node)["result"] == "ok"
    assert node.rpc("getBlockHeight", [{**V, "minContextSlot": None}])["result"] == "canned"


def test_knob_closes_the_connection_without_a_reply(node):
    node.add_knob(kind="close")
    with socket.create_connection(("127.0.0.1", node.port), timeout=30) as connection:
        body = b'{"jsonrpc":"2.0","id":1,"method":"getHealth","params":[{"version":0}]}'
        connection.sendall(b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))
        assert connection.recv(64) == b""
    assert health(node)["result"] == "ok"


def test_knob_closes_the_connection_part_way_through_the_reply(node):
    node.add_knob(kind="close", afterBytes=10)
    with socket.create_connection(("127.0.0.1", node.port), timeout=30) as connection:
        body = b'{"jsonrpc":"2.0","id":1,"method":"getHealth","params":[{"version":0}]}'
        connection.sendall(b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))
        received = b""
        while chunk := connection.recv(4096):
            received += chunk
    head, _, sent = received.partition(b"\r\n\r\n")
    whole = b'{"jsonrpc":"2.0","id":1,"result":"ok"}'
    assert b"Content-Length: %d\r\n" % len(whole) in head + b"\r\n"
    assert sent == whole[:10]
    assert health(node)["result"] == "ok"


def test_knob_answers_bytes_that_no_text_carries(node):
    node.add_knob(kind="http", status=500, bodyBase64=base64.b64encode(b"Bad \xff Gateway").decode())
    assert node.request("POST", "/", json.dumps({"jsonrpc": "2.0", "id": 1, "method": "getHealth",
                                                  "params": [V]}).encode()) == (500, b"Bad \xff Gateway")


def test_knob_answers_with_headers_of_its_own(node):
    node.add_knob(kind="http", status=200, body="{}", headers=[["X-One", "1"], ["X-Long", "a" * 200_000]])
    with socket.create_connection(("127.0.0.1", node.port), timeout=30) as connection:
        body = b'{"jsonrpc":"2.0","id":1,"method":"getHealth","params":[{"version":0}]}'
        connection.sendall(b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))
        received = b""
        while b"\r\n\r\n{}" not in received and (chunk := connection.recv(65536)):
            received += chunk
    head = received.partition(b"\r\n\r\n")[0].split(b"\r\n")
    assert head[1:] == [b"Content-Type: text/plain", b"Content-Length: 2", b"X-One: 1", b"X-Long: " + b"a" * 200_000]


def test_delay_knob_holds_the_reply(node):
    node.add_knob(kind="delay", ms=300)
    start = time.monotonic()
    assert health(node)["result"] == "ok"
    assert time.monotonic() - start >= 0.3


def sent_transfer(node):
    payer = SigningKey.generate()
    fund(node, bytes(payer.verify_key), 10_000_000)
    transaction_bytes = signed([payer], transfer(payer, bytes([4]) * 32, 1, node.info()["configHashPrefix"]))
    send(node, transaction_bytes)
    return transaction_bytes[1:65]


def fetched(node, signature):
    return node.rpc("getTransaction", [{**V, "signature": b58(signature)}])["result"]


def test_pending_knob_hides_the_transaction_for_n_polls(node):
    signature = sent_transfer(node)
    node.add_knob(kind="pending", count=3)
    assert statuses(node, signature)["result"]["value"] == []
    assert fetched(node, signature) is None
    assert statuses(node, signature)["result"]["value"] == []
    assert statuses(node, signature)["result"]["value"][0]["executed"] is True


def test_not_executed_knob_shows_the_transaction_unfinished_for_n_polls(node):
    signature = sent_transfer(node)
    node.add_knob(kind="notExecuted", count=2)
    [status] = statuses(node, signature)["result"]["value"]
    unfinished = fetched(node, signature)
    assert (status["executed"], status["err"]) == (False, None)
    assert (unfinished["block_height"], unfinished["meta"]["err"]) == (0, None)
    assert fetched(node, signature)["block_height"] > 0


def test_transaction_error_knob_records_that_error_and_changes_nothing(node):
    error = {"InstructionError": [0, {"Custom": 6000}]}
    recipient = bytes([6]) * 32
    node.add_knob(kind="transactionError", method="requestAirdrop", error=error)
    signature = node.rpc("requestAirdrop", [{**V, "pubkey": b58(recipient), "kelvins": 5}])["result"]
    [status] = node.rpc("getSignatureStatuses", [{**V, "signatures": [signature]}])["result"]["value"]
    assert status["err"] == error
    assert node.rpc("getBalance", [{**V, "address": b58(recipient)}])["result"]["value"] == 0


@pytest.mark.parametrize(("knob", "error"), [
    pytest.param({"kind": "teapot"}, "`kind` must be one of http, rpcError, result, delay, close, pending, "
                 "notExecuted, transactionError", id="unknown-kind"),
    pytest.param({"kind": "http"}, "a http knob needs `status`", id="missing-member"),
    pytest.param({"kind": "delay", "ms": 10, "code": 1}, "unknown member `code` for a delay knob", id="extra-member"),
    pytest.param({"kind": "pending", "method": "getBalance"},
                 "a pending knob applies only to getSignatureStatuses and getTransaction", id="pending-on-balance"),
    pytest.param({"kind": "close", "count": 0}, "`count` must be an integer from 1 to 2147483648", id="count-0"),
    pytest.param({"kind": "http", "status": 199}, "`status` must be an integer from 200 to 599", id="interim-status"),
    pytest.param({"kind": "http", "status": 500, "body": "", "bodyBase64": ""},
                 "a http knob takes `body` or `bodyBase64`, not both", id="body-twice"),
    pytest.param({"kind": "http", "status": 500, "bodyBase64": "not base64!"}, "`bodyBase64` must be base64 text",
                 id="body-not-base64"),
    pytest.param({"kind": "close", "afterBytes": -1}, "`afterBytes` must be an integer from 0 to 2147483648",
                 id="negative-cut"),
    pytest.param({"kind": "http", "status": 200, "headers": [["X-One"]]},
                 "`headers` must be a list of [name, value] pairs of strings", id="header-without-value"),
    pytest.param({"kind": "http", "status": 200, "headers": [["X-One", "1\r\nX-Two: 2"]]},
                 "a header name must be a token, and its value Latin-1 text without a line break",
                 id="header-with-a-line-break"),
    pytest.param({"kind": "http", "status": 200, "headers": [["X One", "1"]]},
                 "a header name must be a token, and its value Latin-1 text without a line break",
                 id="header-name-with-a-space"),
])
def test_knob_that_makes_no_sense_is_refused(node, knob, error):
    status, reply = node.request("POST", "/__control/knobs", json.dumps(knob).encode())
    assert (status, json.loads(reply)) == (400, {"error": error})
    assert node.control("GET", "/knobs") == {"knobs": []}


def test_knobs_are_listed_and_cleared(node):
    node.add_knob(kind="close", count=4)
    [listed] = node.control("GET", "/knobs")["knobs"]
    assert (listed["kind"], listed["count"], listed["method"]) == ("close", 4, None)
    assert node.control("DELETE", "/knobs") == {"cleared": 1}
    assert health(node)["result"] == "ok"


def test_request_log_keeps_method_id_body_and_headers_in_arrival_order(node):
    bodies = [json.dumps({"jsonrpc": "2.0", "id": request_id, "method": method, "params": [V]}).encode()
              for request_id, method in ((3, "getHealth"), ("x", "getTransactionCount"))]
    for body in bodies:
        node.request("POST", "/rpc", body, {"Content-Type": "application/json", "X-Test": "yes"})
    node.request("POST", "/", b"{broken")

    logged = node.requests()

    assert [(entry["method"], entry["id"], entry["path"]) for entry in logged] == [
        ("getHealth", 3, "/rpc"), ("getTransactionCount", "x", "/rpc"), (None, None, "/")]
    assert [entry["body"] for entry in logged] == [body.decode() for body in bodies] + ["{broken"]
    assert ["X-Test", "yes"] in logged[0]["headers"]
    assert logged[0]["seq"] < logged[1]["seq"] < logged[2]["seq"]
    assert node.control("DELETE", "/requests") == {"cleared": 3}


def test_25_requests_in_flight_are_served_at_once(node):
    """Each reply is held 3 s; if the node served one connection at a time, the first reply would come back
    long before the 25th request arrived."""
    node.add_knob(kind="delay", method="getHealth", ms=3000, count=25)
    replies = []
    threads = [threading.Thread(target=lambda: replies.append(health(node))) for _ in range(25)]
    for thread in threads:
        thread.start()
    deadline = time.monotonic() + 30
    while len(node.requests()) < 25 and time.monotonic() < deadline:
        time.sleep(0.01)
    arrived_before_any_reply = len(node.requests()) == 25 and not replies
    for thread in threads:
        thread.join(30)
    assert arrived_before_any_reply
    assert [reply["result"] for reply in replies] == ["ok"] * 25


# The threshold key.

class Sodium:
    """libsodium's Ristretto255, an oracle independent of the node's own arithmetic."""

    def __init__(self):
        self._lib = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
        assert self._lib.sodium_init() >= 0

    def multiply_base(self, scalar):
        out = ctypes.create_string_buffer(32)
        assert self._lib.crypto_scalarmult_ristretto255_base(out, scalar) == 0
        return out.raw

    def multiply(self, scalar, point):
        out = ctypes.create_string_buffer(32)
        assert self._lib.crypto_scalarmult_ristretto255(out, scalar, point) == 0
        return out.raw


def encrypt_to(public_key, secret, creator, epoch, sodium):
    """An encrypted secret written from the payload layout: 02, epoch, R, ciphertext, nonce, access control."""
    ephemeral = hashlib.sha512(os.urandom(32)).digest()[:31] + b"\0"  # below the group order
    point = sodium.multiply_base(ephemeral)
    acl = b"velmo-dkg-acl-v1" + creator
    info = epoch.to_bytes(8, "little") + point + acl
    key = HKDF(hashes.SHA256(), 32, b"velmo-dkg-hkdf-salt-v1", info).derive(sodium.multiply(ephemeral, public_key))
    nonce = os.urandom(12)
    ciphertext = ChaCha20Poly1305(key).encrypt(nonce, secret, acl)
    return (b"\x02" + epoch.to_bytes(8, "little") + point + len(ciphertext).to_bytes(4, "little") + ciphertext
            + nonce + (48).to_bytes(4, "little") + acl)


def test_threshold_key_is_the_published_secret_times_the_base_point(node):
    sodium = Sodium()
    info = node.info()
    published = result_of(node, "getSecretSharingPubkey", [None])
    secret = bytes.fromhex(info["thresholdSecret"])
    assert published["pubkey"] == info["thresholdPublicKey"] == sodium.multiply_base(secret).hex()

    creator = bytes([9]) * 32
    payload = encrypt_to(bytes.fromhex(published["pubkey"]), b"attack at dawn", creator, published["epoch"], sodium)
    assert decrypt_secret(payload) == (b"attack at dawn", creator, published["epoch"])
