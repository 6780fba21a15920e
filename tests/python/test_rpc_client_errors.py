"""How PyHttpRpcClient fails: the kit's errors through the three error paths (the bracketed text, the error's own
text, and get_secret_sharing_pubkey's text with the type's name in front) for an HTTP error status with a body,
a JSON-RPC error object, a reply that is no JSON and an endpoint nobody listens on; a large error body, held at
most twice on every path; URLs that the constructor takes whatever words they hold; argument errors that name
their parameter; the methods' own checks, which send nothing; and that neither a refused argument nor a failed
call leaves a trace."""

import base64
import hashlib
import json
import os
import re
import textwrap

import pytest

import velmo_py_cdk as velmo
from helpers import (HEAD_REFUSED, LONG_HEAD_LINE, NEEDS_SCHEME, UNDER_ADDRESS_SANITIZER, ReentrantIndex,
                     closed_port, printed_by_subprocess, raises_noted, raises_text)

KEY = velmo.PyPublicKey(bytes([7]) * 32)
SIGNATURE = velmo.PySignature(bytes([9]) * 64)
EMPTY_EPOCH_CHANGE = json.dumps({"newEpoch": 1, "validators": []})


@pytest.fixture
def client(node):
    return velmo.PyHttpRpcClient(node.url)


# Each method with its error path: the bracketed text, the error's own text, or the bracketed text after the
# exception type's name.
BRACKETED, OWN_TEXT, NAMED = "bracketed", "own text", "named"
METHODS = [
    pytest.param(lambda c: c.get_balance(KEY), BRACKETED, id="get_balance"),
    pytest.param(lambda c: c.get_transaction_count(), BRACKETED, id="get_transaction_count"),
    pytest.param(lambda c: c.request_airdrop_and_confirm(KEY, 1), BRACKETED, id="request_airdrop_and_confirm"),
    pytest.param(lambda c: c.get_epoch_info(), BRACKETED, id="get_epoch_info"),
    pytest.param(lambda c: c.get_multiple_accounts([KEY]), BRACKETED, id="get_multiple_accounts"),
    pytest.param(lambda c: c.send_admin_transaction(EMPTY_EPOCH_CHANGE), BRACKETED, id="send_admin_transaction"),
    pytest.param(lambda c: c.get_health(), OWN_TEXT, id="get_health"),
    pytest.param(lambda c: c.is_blockhash_valid(velmo.PyHash(bytes(32))), OWN_TEXT, id="is_blockhash_valid"),
    pytest.param(lambda c: c.get_config_hash_prefix(), OWN_TEXT, id="get_config_hash_prefix"),
    pytest.param(lambda c: c.request_airdrop(KEY, 1), OWN_TEXT, id="request_airdrop"),
    pytest.param(lambda c: velmo.airdrop_vmo(c, KEY, 1.0), OWN_TEXT, id="airdrop_vmo"),
    pytest.param(lambda c: c.get_secret_sharing_pubkey(), NAMED, id="get_secret_sharing_pubkey"),
]


def text_of(path, bracketed, own):
    return {BRACKETED: bracketed, OWN_TEXT: own, NAMED: "VelmoException: " + bracketed}[path]


# Each row: the node's knob, then the error's bracketed text and its own text.
REPLIES = [
    pytest.param({"kind": "http", "status": 500, "body": "boom"}, "[Network:2003] boom", "RPC error: boom",
                 id="http-500-with-body"),
    pytest.param({"kind": "http", "status": 503, "contentType": "application/json",
                  "body": '{"jsonrpc": "2.0", "id": 1, "error": {"code": -32005, "message": "node is behind"}}'},
                 "[Network:2003] node is behind", "RPC error: node is behind", id="http-503-with-error-object"),
    pytest.param({"kind": "rpcError", "code": -32000, "message": "busy"}, "[Network:2003] busy", "RPC error: busy",
                 id="json-rpc-error"),
    pytest.param({"kind": "rpcError", "code": -32601, "message": "unknown method"},
                 "[Network:2002] unknown method", "RPC error: unknown method", id="json-rpc-error-method"),
    pytest.param({"kind": "rpcError", "code": -32601, "message": "Method not found"},
                 "[Network:2003] Method not found", "RPC error: Method not found", id="json-rpc-error-case-counts"),
    pytest.param({"kind": "rpcError", "code": -32000, "message": "connection lost"},
                 "[Network:2001] connection lost", "RPC error: connection lost", id="json-rpc-error-connection"),
    pytest.param({"kind": "rpcError", "code": -32000, "message": "rate limited", "data": {"retry": 2}},
                 '[Network:2004] rate limited (data: {"retry":2})', 'RPC error: rate limited (data: {"retry":2})',
                 id="json-rpc-error-with-data"),
    pytest.param({"kind": "http", "status": 200, "body": "not json"},
                 "[Internal:9001] Network error: error decoding response body: expected ident at line 1 column 2",
                 "Network error: error decoding response body: expected ident at line 1 column 2",
                 id="reply-not-json"),
    pytest.param({"kind": "http", "status": 200, "contentType": "application/json",
                  "body": '{"jsonrpc": "2.0", "id": 1}'},
                 "[Network:2003] Missing 'result' field in response", "RPC error: Missing 'result' field in response",
                 id="reply-without-result"),
]


@pytest.mark.parametrize(("call", "path"), METHODS)
@pytest.mark.parametrize(("knob", "bracketed", "own"), REPLIES)
def test_node_failures_reach_python_by_the_methods_error_path(client, node, call, path, knob, bracketed, own):
    node.add_knob(**knob)
    with raises_text(text_of(path, bracketed, own)):
        call(client)
    # A failed call leaves the object as usable as before.
    assert client.get_health() == '"ok"'


# A failure body that is not UTF-8: the exception's text holds U+FFFD for each maximal ill-formed sequence, as the
# Unicode standard recommends, and the rest as it came. Each row: the body, and the message after the bracket.
ILL_FORMED_BODIES = [
    pytest.param(b"a\xffb", "a\ufffdb", id="a-byte-that-starts-nothing"),
    pytest.param(b"\xe2\x82", "\ufffd", id="a-sequence-cut-short-is-one"),
    pytest.param(b"\xf0\x80\x80", "\ufffd\ufffd\ufffd", id="an-overlong-lead-starts-no-sequence"),
    pytest.param(b"\xed\xa0\x80", "\ufffd\ufffd\ufffd", id="a-surrogate"),
    pytest.param(b"\x80\xbf caf\xc3\xa9", "\ufffd\ufffd caf\u00e9", id="lone-continuations-then-valid"),
    pytest.param(b'{"error": {"code": -32005, "message": "node \xff behind"}}', "node \ufffd behind",
                 id="an-error-object"),
    pytest.param(b'{"error": {"message": "a\\n\xff\\u00e9\xe2\x82\\ud83d\\ude00\xf0\x9f\x98"}}',
                 "a\n\ufffd\u00e9\ufffd\U0001f600\ufffd", id="an-error-object-with-escapes"),
    pytest.param(b'{"note": "\xff\x7f", "error": {"message": "\x7f\\u007f\xfe", "message": "\\u00e9\xfe\x7f"}}',
                 "\u00e9\ufffd\x7f", id="ill-formed-bytes-and-del-before-the-message"),
    pytest.param(b'{"err\xffor": {"message": "m"}}', '{"err\ufffdor": {"message": "m"}}',
                 id="a-key-with-an-ill-formed-byte-names-no-error"),
    pytest.param(b'{"error": {"message": "m"}, "n": 1\xff}', '{"error": {"message": "m"}, "n": 1\ufffd}',
                 id="an-ill-formed-byte-outside-a-string-makes-no-json"),
]


@pytest.mark.parametrize(("body", "message"), ILL_FORMED_BODIES)
def test_ill_formed_utf8_in_a_failure_body_shows_as_replacement_characters(client, node, body, message):
    node.add_knob(kind="http", status=500, bodyBase64=base64.b64encode(body).decode())
    with raises_text(f"[Network:2003] {message}"):
        client.get_balance(KEY)


@pytest.mark.parametrize(("call", "path"), METHODS)
def test_unreachable_endpoint_is_a_network_error(call, path):
    port = closed_port()
    with pytest.raises(velmo.VelmoException) as raised:
        call(velmo.PyHttpRpcClient(f"http://127.0.0.1:{port}"))
    detail = f"Network error: Failed to connect to 127.0.0.1 port {port} after [0-9]+ ms: Couldn't connect to server"
    assert re.fullmatch(re.escape(text_of(path, "[Internal:9001] @", "@")).replace("@", detail), str(raised.value))
    assert len(raised.value.args) == 1 and not hasattr(raised.value, "code")


# A confirmation that runs out of attempts says so in the text that it always had; why the last lookup failed, where
# it failed, is the exception's __cause__, raised as that lookup alone raises it. Each row: the node's answers to the
# ten lookups of a transaction it took, and that cause (None: the last lookup was answered).
def not_executed(count):
    return {"kind": "notExecuted", "method": "getTransaction", "count": count}


def busy(count):
    return {"kind": "rpcError", "method": "getTransaction", "code": -32000, "message": "node is busy", "count": count}


def last(kind, **members):
    return {"kind": kind, "method": "getTransaction", **members}


@pytest.mark.parametrize(("knobs", "cause"), [
    pytest.param([not_executed(9), busy(1)], "[Network:2003] node is busy", id="failed-last"),
    pytest.param([busy(9), not_executed(1)], None, id="answered-last"),
    pytest.param([busy(9), last("pending")], None, id="not-shown-last"),
    pytest.param([not_executed(9), last("http", status=502, body="Bad Gateway")], "[Network:2003] Bad Gateway",
                 id="http-status-last"),
    pytest.param([not_executed(9), last("result", result=7)],
                 "[Network:2003] Failed to parse result: invalid type: integer `7`, expected struct "
                 "GetTransactionResponse", id="unreadable-result-last"),
    pytest.param([not_executed(9), last("http", status=200, body="{}", headers=[LONG_HEAD_LINE])],
                 "[Internal:9001] " + HEAD_REFUSED, id="head-refused-last"),
])
def test_a_confirmation_that_runs_out_keeps_the_last_failure_as_its_cause(client, node, knobs, cause):
    signature = str(client.request_airdrop(KEY, 1))
    for knob in knobs:
        node.add_knob(**knob)
    with raises_text(f"[Network:2003] Transaction confirmation timed out after 10 attempts: {signature}") as raised:
        client.confirm_transaction(signature)
    if cause is None:
        assert raised.value.__cause__ is None
    else:
        assert type(raised.value.__cause__) is velmo.VelmoException
        assert raised.value.__cause__.args == (cause,)
        assert raised.value.__suppress_context__


def test_a_confirmation_against_a_node_that_is_down_keeps_the_connection_failure():
    port = closed_port()
    signature = str(SIGNATURE)
    with raises_text(f"[Network:2003] Transaction confirmation timed out after 10 attempts: {signature}") as raised:
        velmo.PyHttpRpcClient(f"http://127.0.0.1:{port}").confirm_transaction(signature)
    assert re.fullmatch(f"\\[Internal:9001\\] Network error: Failed to connect to 127.0.0.1 port {port} after [0-9]+ ms: "
                        "Couldn't connect to server", str(raised.value.__cause__))


@pytest.mark.parametrize(("call", "text"), [
    pytest.param(lambda c: c.get_balance(KEY),
                 '[Network:2003] Failed to parse result: invalid type: string "many", expected struct '
                 "GetBalanceResponse", id="bracketed"),
    pytest.param(lambda c: c.get_config_hash_prefix(),
                 'RPC error: Failed to parse result: invalid type: string "many", expected struct '
                 "GetRecentValidatorConfigHashResponse", id="own-text"),
    pytest.param(lambda c: c.send_transaction(b"\x00"),
                 "[Network:2003] Invalid signature format: string decoded to wrong size for signature",
                 id="send-no-signature"),
    pytest.param(lambda c: c.request_airdrop(KEY, 1),
                 "RPC error: Invalid signature format: string decoded to wrong size for signature",
                 id="airdrop-no-signature"),
])
def test_results_that_do_not_read(client, node, call, text):
    node.add_knob(kind="result", result="many")
    with raises_text(text):
        call(client)


@pytest.mark.parametrize(("result", "text"), [
    pytest.param({"epoch": 1}, "Missing pubkey field in getSecretSharingPubkey response", id="no-pubkey"),
    pytest.param({"pubkey": "aa", "epoch": -1}, "Invalid epoch field in getSecretSharingPubkey response",
                 id="negative-epoch"),
    pytest.param({"pubkey": "aa"}, "Missing epoch field in getSecretSharingPubkey response: network may not have "
                                   "completed the DKG ceremony", id="no-epoch"),
])
def test_threshold_key_replies(client, node, result, text):
    node.add_knob(kind="result", method="getSecretSharingPubkey", result=result)
    with raises_text(f"VelmoException: [Network:2003] {text}"):
        client.get_secret_sharing_pubkey()


# An HTTP error status with a large text body (below the node's 16 MiB limit on a knob): the whole body is the
# error's message, held once in C++ while the exception's text is made and once in that text, whatever the method's
# error path. The allowance is for the call's own objects and for the kernel's count of resident pages (see
# peak_of_call): one more copy of the message would be twenty-four times as much.
ERROR_BODY_LINE = "the upstream node failed and sent this text in place of its reply\n"
ERROR_BODY_BYTES = 12 * 2**20
PEAK_ALLOWANCE_BYTES = 2**19
PEAK_CHILD = textwrap.dedent("""
    import hashlib
    import re
    import sys
    import velmo_py_cdk as velmo

    KEY = velmo.PyPublicKey(bytes(32))
    client = velmo.PyHttpRpcClient(sys.argv[1])

    def kib(key):
        with open("/proc/self/status") as status:
            return int(re.search(key + r":\\s+(\\d+)", status.read()).group(1))

    def message():
        try:
            {call}
        except velmo.VelmoException as error:
            return error.args[0]

    message()  # a small body of the same form first: the code of its path is then in memory
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")  # the peak starts again from here
    before = kib("VmRSS")
    text = message()
    print((kib("VmHWM") - before) * 1024, hashlib.sha256(text.encode()).hexdigest())
""")


def peak_of_call(call, url):
    """PEAK_CHILD's growth of resident memory over `call` and the digest of its message, the child on one CPU from
    its start. The kernel counts a process's resident pages on each CPU it runs on and adds a CPU's count to the
    process's total only in batches of 32 pages, and VmHWM is the largest total seen when memory was let go. A child
    that moves between CPUs, as it does on a busy machine, leaves up to a batch on each CPU it ran on out of that
    total, pages held but not yet counted or let go but still counted (several hundred KiB on eight CPUs); on one CPU
    its peak is off by less than a batch (128 KiB)."""
    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {max(allowed)})  # the child inherits it
    try:
        peak, digest = printed_by_subprocess(PEAK_CHILD.format(call=call), url).split()
    finally:
        os.sched_setaffinity(0, allowed)
    return int(peak), digest


@pytest.mark.skipif(UNDER_ADDRESS_SANITIZER, reason="the address sanitizer's quarantine holds freed memory")
@pytest.mark.parametrize(("call", "head"), [
    pytest.param("client.get_balance(KEY)", "[Network:2003] ", id="get_balance"),
    pytest.param("client.get_block(1)", "[Network:2003] ", id="get_block"),
    pytest.param("client.get_health()", "RPC error: ", id="get_health"),
    pytest.param("client.get_secret_sharing_pubkey()", "VelmoException: [Network:2003] ",
                 id="get_secret_sharing_pubkey"),
])
def test_a_large_error_body_peaks_at_twice_its_size(node, call, head):
    body = (ERROR_BODY_LINE * (ERROR_BODY_BYTES // len(ERROR_BODY_LINE) + 1))[:ERROR_BODY_BYTES]
    node.add_knob(kind="http", status=500, body="warm-up")
    node.add_knob(kind="http", status=500, body=body)
    peak, digest = peak_of_call(call, node.url)
    assert digest == hashlib.sha256((head + body).encode()).hexdigest()
    assert peak <= 2 * ERROR_BODY_BYTES + PEAK_ALLOWANCE_BYTES


def rpc_error(message, **members):
    return {"kind": "rpcError", "code": -32000, "message": message, **members}


def failure_object(message):
    return {"kind": "http", "status": 503, "contentType": "application/json",
            "body": json.dumps({"error": {"code": -32005, "message": message}})}


def failure_bytes(body):
    return {"kind": "http", "status": 500, "bodyBase64": base64.b64encode(body).decode()}


def not_utf_8_error_object(message):
    """A failure body that holds an error object and is not UTF-8, around a message given as the bytes of its JSON
    text: ill-formed bytes stand in a member before it too."""
    return b'{"jsonrpc":"2.0","id":1,"note":"\xff\x7f\xe2\x82","error":{"code":-32005,"message":"' + message + b'"}}'


def mended_message(body):
    """The message of the error object in `body` as its text reads with U+FFFD in place of each ill-formed sequence,
    by Python's own decoder and JSON reader."""
    return json.loads(body.decode("utf-8", "replace"))["error"]["message"]


# A large error in each of its other forms, in a reply that fits the node's 16 MiB limit on a knob. Each row: the
# node's knob for a small message of the form, which is answered first, and the knob for a large one; the length of
# the large body as the node sends it, and the message the exception's text ends with. The peak is the body plus
# the exception's text as Python holds it (ill-formed UTF-8 becomes U+FFFD, a character of two bytes there): one
# more copy of the message anywhere would exceed it by megabytes. The error object that is not UTF-8 holds sequences
# cut short, bytes that start none and a surrogate's bytes, next to escapes, DEL and its escape.
ILL_FORMED_RUN = b"ok \xe2\x82 \xff\n"  # a sequence cut short, and a byte that starts none
LARGE_MESSAGE = ERROR_BODY_LINE * (ERROR_BODY_BYTES // len(ERROR_BODY_LINE))
ILL_FORMED_BODY = ILL_FORMED_RUN * (9 * 2**20 // len(ILL_FORMED_RUN))
ILL_FORMED_OBJECT_RUN = b"ok \xe2\x82\\n\xff\\u00e9 \x7f\\u007f\xf0\x9f\x98\\\"\xed\xa0\x80 caf\xc3\xa9\\t"
ILL_FORMED_OBJECT = not_utf_8_error_object(ILL_FORMED_OBJECT_RUN * (9 * 2**20 // len(ILL_FORMED_OBJECT_RUN)))
LIKE_AN_OBJECT = b"{" + b"\xff" * (9 * 2**20)  # all of it set aside while it is read as JSON
LARGE_ERROR_FORMS = [
    pytest.param(rpc_error(ERROR_BODY_LINE), rpc_error(LARGE_MESSAGE), len(json.dumps(LARGE_MESSAGE)), LARGE_MESSAGE,
                 id="json-rpc-error-message"),
    pytest.param(rpc_error("the node failed", data=ERROR_BODY_LINE), rpc_error("the node failed", data=LARGE_MESSAGE),
                 len(json.dumps(LARGE_MESSAGE)), "the node failed (data: " + json.dumps(LARGE_MESSAGE) + ")",
                 id="json-rpc-error-data"),
    pytest.param(failure_object(ERROR_BODY_LINE), failure_object(LARGE_MESSAGE), len(json.dumps(LARGE_MESSAGE)),
                 LARGE_MESSAGE, id="error-object-with-a-failure-status"),
    pytest.param(failure_bytes(ILL_FORMED_RUN), failure_bytes(ILL_FORMED_BODY), len(ILL_FORMED_BODY),
                 "ok \ufffd \ufffd\n" * (len(ILL_FORMED_BODY) // len(ILL_FORMED_RUN)), id="not-utf-8"),
    pytest.param(failure_bytes(b"{\xff"), failure_bytes(LIKE_AN_OBJECT), len(LIKE_AN_OBJECT),
                 "{" + "\ufffd" * (len(LIKE_AN_OBJECT) - 1), id="not-utf-8-starting-as-an-object"),
    pytest.param(failure_bytes(not_utf_8_error_object(ILL_FORMED_OBJECT_RUN)), failure_bytes(ILL_FORMED_OBJECT),
                 len(ILL_FORMED_OBJECT), mended_message(ILL_FORMED_OBJECT), id="not-utf-8-error-object"),
]


@pytest.mark.skipif(UNDER_ADDRESS_SANITIZER, reason="the address sanitizer's quarantine holds freed memory")
@pytest.mark.parametrize(("call", "head"), [
    pytest.param("client.get_balance(KEY)", "[Network:2003] ", id="get_balance"),
    pytest.param("client.get_secret_sharing_pubkey()", "VelmoException: [Network:2003] ",
                 id="get_secret_sharing_pubkey"),
])
@pytest.mark.parametrize(("warm_up", "knob", "body_bytes", "message"), LARGE_ERROR_FORMS)
def test_a_large_error_peaks_at_its_body_and_its_text(node, call, head, warm_up, knob, body_bytes, message):
    node.add_knob(**warm_up)
    node.add_knob(**knob)
    peak, digest = peak_of_call(call, node.url)
    text = head + message
    assert digest == hashlib.sha256(text.encode()).hexdigest()
    text_bytes = len(text) * (2 if max(text) > "\xff" else 1)
    assert peak <= body_bytes + text_bytes + PEAK_ALLOWANCE_BYTES


# The constructor.

# URLs that hold "bad" or "invalid": none is refused for it, and the call goes out. The node stands in as the proxy
# of every other host, so that none is looked up: it answers a plain http request for any host and refuses an https
# request's tunnel. Each row: the URL, and what get_health gives.
TUNNEL_REFUSED = "Network error: CONNECT tunnel failed, response 405"
URLS_WITH_WORDS = [
    pytest.param("https://rpc.badlands.example", TUNNEL_REFUSED, id="bad-in-a-host"),
    pytest.param("https://sinbad-node.example:8899", TUNNEL_REFUSED, id="bad-inside-a-word"),
    pytest.param("http://127.0.0.1:{port}/?tag=invalid", '"ok"', id="invalid-in-the-query"),
    pytest.param("http://no-such-host.invalid:4104", '"ok"', id="invalid-top-level-domain"),
    pytest.param("http://127.0.0.1:{port}/INVALID/BAD", '"ok"', id="capitals-in-the-path"),
]


@pytest.mark.parametrize(("url", "outcome"), URLS_WITH_WORDS)
def test_no_url_is_refused_for_a_word_in_it(node, monkeypatch, url, outcome):
    for name in ("http_proxy", "https_proxy"):
        monkeypatch.setenv(name, node.url)
    monkeypatch.setenv("no_proxy", "127.0.0.1")
    client = velmo.PyHttpRpcClient(url.format(port=node.port))
    if outcome == TUNNEL_REFUSED:
        with raises_text(outcome):
            client.get_health()
    else:
        assert client.get_health() == outcome


@pytest.mark.parametrize(("url", "text"), [
    pytest.param("", NEEDS_SCHEME, id="empty"),
    pytest.param("not a url", NEEDS_SCHEME, id="no-url"),
    pytest.param("ftp://127.0.0.1", 'Network error: unsupported URL scheme "ftp" in "ftp://127.0.0.1": only http '
                                    "and https are allowed", id="other-scheme"),
])
def test_other_urls_fail_at_the_first_request(url, text):
    client = velmo.PyHttpRpcClient(url=url)
    with raises_text(text):
        client.get_health()


# Arguments. Each row is refused before anything is sent.

@pytest.mark.parametrize(("call", "error", "message", "parameter"), [
    pytest.param(lambda c: c.get_balance("abc"), TypeError, "'str' object cannot be converted to 'PyPublicKey'",
                 "pubkey", id="key-as-text"),
    pytest.param(lambda c: c.get_transaction(str(SIGNATURE)), TypeError,
                 "'str' object cannot be converted to 'PySignature'", "signature", id="signature-as-text"),
    pytest.param(lambda c: c.is_blockhash_valid(KEY), TypeError, "'PyPublicKey' object cannot be converted to "
                 "'PyHash'", "blockhash", id="key-as-hash"),
    pytest.param(lambda c: c.request_airdrop(KEY, -1), OverflowError, "can't convert negative int to unsigned",
                 "amount", id="negative-amount"),
    pytest.param(lambda c: c.request_airdrop(KEY, 2**64), OverflowError, "int too big to convert", "amount",
                 id="amount-above-u64"),
    pytest.param(lambda c: c.request_airdrop(KEY, 1.5), TypeError, "'float' object cannot be interpreted as an "
                 "integer", "amount", id="float-amount"),
    pytest.param(lambda c: c.send_transaction("AQID"), TypeError, "'str' object cannot be converted to 'bytes'",
                 "transaction", id="transaction-as-text"),
    pytest.param(lambda c: c.send_and_confirm_transaction([1, 256]), OverflowError,
                 "out of range integral type conversion attempted", "transaction", id="byte-above-255"),
    pytest.param(lambda c: c.get_signature_statuses(str(SIGNATURE)), TypeError,
                 "'str' object cannot be converted to 'Sequence'", "signatures", id="signatures-as-one-text"),
    pytest.param(lambda c: c.get_signature_statuses([SIGNATURE]), TypeError,
                 "'PySignature' object cannot be converted to 'str'", "signatures", id="signature-objects"),
    pytest.param(lambda c: c.get_multiple_accounts(str(KEY)), TypeError,
                 "'str' object cannot be converted to 'Sequence'", "pubkeys", id="pubkeys-as-one-text"),
    pytest.param(lambda c: c.get_multiple_accounts([KEY, str(KEY)]), TypeError,
                 "'str' object cannot be converted to 'PyPublicKey'", "pubkeys", id="one-pubkey-as-text"),
    pytest.param(lambda c: c.get_blocks(None, None), TypeError,
                 "'NoneType' object cannot be interpreted as an integer", "start_height", id="start-height-none"),
    pytest.param(lambda c: c.get_block(-1), OverflowError, "can't convert negative int to unsigned",
                 "block_height", id="negative-height"),
    pytest.param(lambda c: c.get_triggered_transactions(KEY, -1), OverflowError,
                 "out of range integral type conversion attempted", "limit", id="negative-limit"),
    pytest.param(lambda c: c.get_triggered_transactions(KEY, 2**32), OverflowError,
                 "out of range integral type conversion attempted", "limit", id="limit-above-u32"),
    pytest.param(lambda c: c.get_block_height_with_config(-1), OverflowError,
                 "can't convert negative int to unsigned", "min_context_slot", id="negative-min-slot"),
    pytest.param(lambda c: c.get_fee_for_message(b"msg"), TypeError, "'bytes' object cannot be converted to 'str'",
                 "message", id="message-as-bytes"),
    pytest.param(lambda c: c.send_admin_transaction({}), TypeError, "'dict' object cannot be converted to 'str'",
                 "request_json", id="request-as-dict"),
    pytest.param(lambda c: velmo.airdrop_vmo(KEY, KEY, 1.0), TypeError,
                 "'PyPublicKey' object cannot be converted to 'PyHttpRpcClient'", "client", id="airdrop-client"),
    pytest.param(lambda c: velmo.airdrop_vmo(c, KEY, "1"), TypeError, "must be real number, not str", "vmo_amount",
                 id="airdrop-amount-as-text"),
])
def test_argument_errors_name_their_parameter(client, node, call, error, message, parameter):
    with raises_noted(error, message, parameter):
        call(client)
    assert node.requests() == []


@pytest.mark.parametrize(("call", "message"), [
    pytest.param(lambda c: c.get_blocks(5), "PyHttpRpcClient.get_blocks() missing required argument 'end_height' "
                 "(pos 2)", id="end-height-has-no-default"),
    pytest.param(lambda c: c.get_health(True), "PyHttpRpcClient.get_health() takes no arguments (1 given)",
                 id="surplus"),
    pytest.param(lambda c: c.get_balance(key=KEY), "PyHttpRpcClient.get_balance() got an unexpected keyword "
                 "argument 'key'", id="unknown-keyword"),
    pytest.param(lambda c: velmo.airdrop_vmo(c, KEY), "airdrop_vmo() missing required argument 'vmo_amount' "
                 "(pos 3)", id="airdrop-missing-amount"),
])
def test_binding_errors(client, node, call, message):
    with pytest.raises(TypeError) as raised:
        call(client)
    assert raised.value.args == (message,) and not hasattr(raised.value, "__notes__")
    assert node.requests() == []


@pytest.mark.parametrize(("call", "text"), [
    pytest.param(lambda c: c.get_signature_statuses([str(SIGNATURE), "abc"]),
                 "Invalid signature format: string decoded to wrong size for signature", id="short-signature"),
    pytest.param(lambda c: c.get_signature_statuses(["0OIl"]),
                 "Invalid signature format: failed to decode string to signature", id="outside-the-alphabet"),
    pytest.param(lambda c: c.send_admin_transaction("{}"), "Invalid JSON: missing field `newEpoch` at line 1 column 2",
                 id="epoch-change-empty-object"),
    pytest.param(lambda c: c.send_admin_transaction("not json"), "Invalid JSON: expected ident at line 1 column 2",
                 id="epoch-change-not-json"),
    pytest.param(lambda c: c.send_admin_transaction("[1, []]"), "Invalid JSON: invalid length 2, expected struct "
                 "SubmitEpochChangeRequest with 3 elements at line 1 column 7", id="epoch-change-short-array"),
    pytest.param(lambda c: c.send_admin_transaction("[" * 129 + "]" * 129), "Invalid JSON: recursion limit "
                 "exceeded at line 1 column 129", id="epoch-change-too-deep"),
    pytest.param(lambda c: c.send_admin_transaction(json.dumps({"newEpoch": 2, "validators": [{
        "stake": 1, "consensusAddress": "/ip4/1.2.3.4/udp/1", "subdagSyncAddress": "/ip4/1.2.3.4/tcp/2",
        "networkServiceAddress": "/ip4/1.2.3.4/udp/3", "hostname": "h", "authorityKey": "a", "protocolKey": "p",
        "networkKey": "n", "signingKey": "s"}]})),
                 "[Network:2003] Invalid network service address: must be a TCP-host multiaddr of the shape "
                 "/{ip4,ip6,dns,dns4,dns6}/<host>/tcp/<port> (canonically followed by /http or /https) "
                 "(got '/ip4/1.2.3.4/udp/3')", id="epoch-change-udp-service-address"),
    pytest.param(lambda c: c.confirm_transaction("abc"),
                 "[Network:2003] Invalid signature: string decoded to wrong size for signature",
                 id="confirm-no-signature"),
])
def test_own_checks_send_nothing(client, node, call, text):
    with raises_text(text) as raised:
        call(client)
    assert not hasattr(raised.value, "__notes__")
    assert node.requests() == []


@pytest.mark.parametrize(("request_object", "error", "message"), [
    pytest.param(object(), AttributeError, "'object' object has no attribute 'signature'", id="no-signature"),
    pytest.param({"signature": "x"}, AttributeError, "'dict' object has no attribute 'signature'", id="dict"),
    pytest.param(type("Request", (), {"signature": 5})(), TypeError, "'int' object cannot be converted to 'str'",
                 id="signature-not-text"),
])
def test_workflow_lineage_request_errors_name_no_parameter(client, node, request_object, error, message):
    with pytest.raises(error) as raised:
        client.get_workflow_lineage(request_object)
    assert str(raised.value) == message and not hasattr(raised.value, "__notes__")
    assert node.requests() == []


def test_shared_borrows_coexist(client):
    """An argument whose conversion makes another call on the same object while the first holds its borrow."""
    height = client.get_block_height()
    assert client.get_blocks(ReentrantIndex(client.get_block_height), None) == list(range(height + 1))


def test_only_a_call_that_reaches_its_operation_makes_the_runtime(node):
    """Neither the constructor nor a call refused before its operation starts a thread; the first call that
    runs does (the shared pool), and later calls reuse it."""
    script = textwrap.dedent(
        f"""
        import os
        import velmo_py_cdk as velmo

        def threads():
            return len(os.listdir("/proc/self/task"))

        before = threads()
        client = velmo.PyHttpRpcClient({node.url!r})
        refused = [
            lambda: client.get_balance("abc"),
            lambda: client.get_signature_statuses(["abc"]),
            lambda: client.send_admin_transaction("{{}}"),
            lambda: client.get_workflow_lineage(object()),
        ]
        for call in refused:
            try:
                call()
            except Exception:
                pass
        after_refusals = threads()
        client.get_health()
        after_call = threads()
        velmo.InMemoryKeyringProvider().list()
        print(before, after_refusals, after_call, threads())
        """
    )
    before, after_refusals, after_call, after_second = map(int, printed_by_subprocess(script).split())
    assert before == after_refusals < after_call == after_second


def test_a_forked_child_has_its_own_connections_and_workers(node):
    """After fork() the child must not talk over the parent's open connections (each would read replies meant for
    the other) nor wait on the parent's worker threads, which the child does not have (a deploy would hang)."""
    if UNDER_ADDRESS_SANITIZER:
        pytest.skip("the address sanitizer does not hold its allocator's locks across fork()")
    script = textwrap.dedent(
        f"""
        import os
        import pathlib
        import signal
        import tempfile
        import velmo_py_cdk as velmo

        client = velmo.PyHttpRpcClient({node.url!r})
        payer = velmo.Keyring("payer", velmo.generate_keypair())
        client.request_airdrop_and_confirm(payer.get_public_key(), velmo.KELVIN_PER_VMO)
        balances = {{"parent": 1000, "child": 2000}}
        keys = {{}}
        for name, kelvin in balances.items():
            keys[name] = velmo.public_key_from_keypair(velmo.generate_keypair())
            client.request_airdrop_and_confirm(keys[name], kelvin)
        program = pathlib.Path(tempfile.mkdtemp()) / "program.pvm"
        program.write_bytes(b"PVM\\x00" + bytes(100))
        velmo.PyProgramDeployment(str(program)).deploy_with_keyring(client, payer)  # the workers of a batch start

        child = os.fork()
        me = "parent" if child else "child"
        if not child:
            signal.alarm(30)  # a child that hangs is ended by the system
        wrong = sum(client.get_balance(keys[me]) != balances[me] for _ in range(200))
        if not child:
            program_id = velmo.PyProgramDeployment(str(program)).deploy_with_keyring(client, payer)
            print("child", wrong, type(program_id).__name__, flush=True)
            os._exit(0)
        print("parent", wrong, os.waitpid(child, 0)[1])
        """
    )
    assert printed_by_subprocess(script).splitlines() == ["child 0 PyPublicKey", "parent 0 0"]


def test_a_signal_during_a_call_takes_effect_after_it_returns(node):
    """The call holds the interpreter lock while it waits: a Python signal handler runs only once the answer
    is in, and the signal does not break the exchange."""
    node.add_knob(kind="delay", method="getHealth", ms=1000)
    script = textwrap.dedent(
        f"""
        import signal
        import time
        import velmo_py_cdk as velmo

        def interrupt(*_):
            raise KeyboardInterrupt

        client = velmo.PyHttpRpcClient({node.url!r})
        signal.signal(signal.SIGALRM, interrupt)
        start = time.monotonic()
        signal.setitimer(signal.ITIMER_REAL, 0.2)
        try:
            client.get_health()
        except KeyboardInterrupt:
            print(time.monotonic() - start)
        """
    )
    assert float(printed_by_subprocess(script)) >= 1.0
    assert [entry["method"] for entry in node.requests()] == ["getHealth"]
