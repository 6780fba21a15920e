"""The request that PyHttpRpcClient sends and the URL it sends it to: a read goes out again on a fresh connection
where a kept-alive one closed before any byte of its reply, a request that changes state on the node never does;
every URL that the URL Standard reads reaches its host, at the path the standard's serialisation gives; and no text
of the kit's own shows a URL's password, query or fragment."""

import re

import pytest

import velmo_py_cdk as velmo
from helpers import NEEDS_SCHEME, closed_port

KEY = velmo.PyPublicKey(bytes([7]) * 32)


def sent(node, method):
    return [entry["method"] for entry in node.requests()].count(method)


# The node closes a kept-alive connection after reading the request whole and before any byte of its reply, once.
# Each row: the method, its call, and the error's text by the method's error path, or None where the call is
# answered after the node read the request a second time, on a fresh connection.
CLOSED_AFTER_READING = [
    pytest.param("getBalance", lambda c: c.get_balance(KEY), None, id="read-method"),
    pytest.param("requestAirdrop", lambda c: c.request_airdrop(KEY, 1_000_000_000),
                 "Network error: Empty reply from server", id="request-airdrop"),
    pytest.param("sendTransaction", lambda c: c.send_transaction(b"\x00"),
                 "[Internal:9001] Network error: Empty reply from server", id="send-transaction"),
    pytest.param("submitEpochChange", lambda c: c.send_admin_transaction('{"newEpoch": 1, "validators": []}'),
                 "[Internal:9001] Network error: Empty reply from server", id="epoch-change"),
]


@pytest.mark.parametrize(("method", "call", "text"), CLOSED_AFTER_READING)
def test_only_a_read_goes_out_again_after_a_reused_connection_closed(node, method, call, text):
    client = velmo.PyHttpRpcClient(node.url)
    assert client.get_health() == '"ok"'  # the connection that the next call reuses
    node.add_knob(kind="close", method=method)
    if text is None:
        call(client)
        assert sent(node, method) == 2
        return
    with pytest.raises(velmo.VelmoException) as reused:
        call(client)
    assert str(reused.value) == text
    assert sent(node, method) == 1
    assert client.get_health() == '"ok"'
    # A fresh client fails alike.
    node.add_knob(kind="close", method=method)
    with pytest.raises(velmo.VelmoException) as fresh:
        call(velmo.PyHttpRpcClient(node.url))
    assert str(fresh.value) == str(reused.value)


# Each row: the URL's form around the node's address, and the path of the request target that the node receives
# (it logs no query).
URL_FORMS = [
    pytest.param(" \t{url} \t", "/", id="blanks-around"),
    pytest.param("http://127.0.\t0.1:{port}/r\npc", "/rpc", id="tab-and-newline-inside"),
    pytest.param("http:127.0.0.1:{port}", "/", id="no-slashes"),
    pytest.param("http:\\\\127.0.0.1:{port}\\a\\b", "/a/b", id="backslashes"),
    pytest.param("http://127.0.0.1:{port}/a b", "/a%20b", id="space-in-path"),
    pytest.param("HTTP://LocalHost:{port}/./x/../rpc?k=a b'", "/rpc", id="case-dots-and-query"),
    pytest.param("http://127.1:{port}/\u00e9", "/%C3%A9", id="shorthand-address-and-non-ascii"),
    pytest.param("http://127.0.0.1:{port}/p#fragment", "/p", id="fragment"),
]


@pytest.mark.parametrize(("form", "path"), URL_FORMS)
def test_every_url_that_the_standard_reads_reaches_its_host(node, form, path):
    client = velmo.PyHttpRpcClient(form.format(url=node.url, port=node.port))
    assert client.get_health() == '"ok"'
    assert [entry["path"] for entry in node.requests()] == [path]


SECRETS = "user:PASSWORD@"
QUERY = "?api-key=KEY"

# Each row: the URL (with a password, a query or a fragment, where it has one), and the whole text of get_health's
# error, or a pattern for the texts that libcurl words.
REFUSED_AND_FAILING = [
    pytest.param(f"ftp://{SECRETS}127.0.0.1/{QUERY}",
                 'Network error: unsupported URL scheme "ftp" in "ftp://user:***@127.0.0.1/?***": only http and '
                 "https are allowed", id="other-scheme"),
    pytest.param(f"velmo://{SECRETS}host:1/path{QUERY}#part",
                 'Network error: unsupported URL scheme "velmo" in "velmo://user:***@host:1/path?***#***": only '
                 "http and https are allowed", id="non-special-scheme"),
    pytest.param(f"mailto:someone{QUERY}",
                 'Network error: unsupported URL scheme "mailto" in "mailto:***": only http and https are allowed',
                 id="opaque-path"),
    pytest.param(f"{SECRETS}127.0.0.1:4104/{QUERY}",
                 'Network error: unsupported URL scheme "user" in "user:***": only http and https are allowed',
                 id="user-information-read-as-a-scheme"),
    pytest.param("ftp://127.0.0.1/#KEY?api-key=KEY",
                 'Network error: unsupported URL scheme "ftp" in "ftp://127.0.0.1/#***": only http and https are '
                 "allowed", id="fragment"),
    pytest.param(f"http://{SECRETS}127.0.0.1:99999/{QUERY}",
                 'Network error: invalid URL "http://127.0.0.1": invalid port number', id="bad-port"),
    pytest.param(f"https://{SECRETS}999.0.0.1/{QUERY}",
                 'Network error: invalid URL "https://": invalid IPv4 address', id="bad-address"),
    pytest.param(f"http://{SECRETS}/{QUERY}", 'Network error: invalid URL "http://": empty host', id="no-host"),
    pytest.param(f"//{SECRETS}127.0.0.1/{QUERY}", NEEDS_SCHEME, id="no-scheme"),
    pytest.param("127.0.0.1:4104", NEEDS_SCHEME, id="address-and-port"),
    # A host and port read as a scheme and a path ("localhost" and "4104").
    pytest.param("localhost:4104", NEEDS_SCHEME, id="host-and-port"),
    pytest.param(f"node.example.com:4104/rpc{QUERY}", NEEDS_SCHEME, id="domain-port-and-path"),
    pytest.param(f"http://{SECRETS}127.0.0.1:{{closed_port}}/{QUERY}",
                 re.compile(r"Network error: Failed to connect to 127\.0\.0\.1 port [0-9]+ after [0-9]+ ms: "
                            r"Couldn't connect to server"), id="refused-connection"),
    pytest.param(f"https://{SECRETS}127.0.0.1:{{node_port}}/{QUERY}", re.compile(r"Network error: .*SSL.*"),
                 id="tls-to-a-plain-server"),
]


@pytest.mark.parametrize(("url", "text"), REFUSED_AND_FAILING)
def test_no_text_shows_a_password_a_query_or_a_fragment(node, url, text):
    client = velmo.PyHttpRpcClient(url.format(closed_port=closed_port(), node_port=node.port))
    with pytest.raises(velmo.VelmoException) as raised:
        client.get_health()
    message = str(raised.value)
    assert "PASSWORD" not in message and "KEY" not in message
    if isinstance(text, str):
        assert message == text
    else:
        assert text.fullmatch(message), message
