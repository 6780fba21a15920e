"""A CONNECT proxy for the transport tests, which tunnels to this machine only.

    python3 connect_proxy.py [--credentials USER:PASSWORD]

Listens on one free port on 127.0.0.1, prints "PORT <n>" on the first line of standard output and serves until it
is killed. A connection asks for one tunnel, "CONNECT <host>:<port>", and then carries bytes both ways until either
end closes, when it closes the other. With --credentials the request must carry them (Proxy-Authorization: Basic),
else it is answered 407. The tunnel goes only to a loopback address (127.0.0.0/8, ::1, localhost): any other host
gets 403 and is never looked up, but for CUT_ANSWER_HOST, whose CONNECT is answered with a status line alone before
the connection closes. Any other request gets 405.
"""

import base64
import ipaddress
import select
import socket
import sys
import threading

MAX_HEAD_BYTES = 65536
CUT_ANSWER_HOST = "answer-cut.invalid"
CHUNK = 65536


def read_head(connection):
    """The request's head up to its blank line and the bytes that came after it, or None when the client closed
    first or sent too much."""
    received = b""
    while b"\r\n\r\n" not in received:
        data = connection.recv(CHUNK)
        if not data or len(received) + len(data) > MAX_HEAD_BYTES:
            return None
        received += data
    head, after = received.split(b"\r\n\r\n", 1)
    return head.decode("latin-1"), after


def loopback_target(authority):
    """(host, port) of "<host>:<port>" when the host is a loopback address, else None."""
    host, _, port = authority.rpartition(":")
    host = host[1:-1] if host.startswith("[") and host.endswith("]") else host
    if host == "localhost":
        host = "127.0.0.1"
    try:
        return (host, int(port)) if ipaddress.ip_address(host).is_loopback else None
    except ValueError:
        return None


def answer(connection, status, headers=()):
    lines = [f"HTTP/1.1 {status}", *(f"{name}: {value}" for name, value in headers), "Content-Length: 0", "", ""]
    connection.sendall("\r\n".join(lines).encode())


def carry(client, node):
    """Bytes both ways until either end closes or fails."""
    ends = [client, node]
    try:
        while True:
            readable, _, _ = select.select(ends, [], [])
            for end in readable:
                data = end.recv(CHUNK)
                if not data:
                    return
                (node if end is client else client).sendall(data)
    except OSError:
        return


def serve(client, credentials):
    with client:
        read = read_head(client)
        if read is None:
            return
        head, early = read
        request_line, *header_lines = head.split("\r\n")
        method, _, rest = request_line.partition(" ")
        authority = rest.partition(" ")[0]
        headers = {name.strip().lower(): value.strip()
                   for name, _, value in (line.partition(":") for line in header_lines)}
        if method != "CONNECT":
            return answer(client, "405 Method Not Allowed")
        if credentials is not None and headers.get("proxy-authorization") != "Basic " + credentials:
            return answer(client, "407 Proxy Authentication Required", [("Proxy-Authenticate", 'Basic realm="test"')])
        if authority.rpartition(":")[0] == CUT_ANSWER_HOST:
            return client.sendall(b"HTTP/1.1 200 Connection established\r\n")
        target = loopback_target(authority)
        if target is None:
            return answer(client, "403 Forbidden")
        try:
            node = socket.create_connection(target)
        except OSError:
            return answer(client, "502 Bad Gateway")
        with node:
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            node.sendall(early)
            carry(client, node)


def main():
    credentials = None
    if sys.argv[1:2] == ["--credentials"]:
        credentials = base64.b64encode(sys.argv[2].encode()).decode()
    listener = socket.create_server(("127.0.0.1", 0))
    print(f"PORT {listener.getsockname()[1]}", flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, credentials), daemon=True).start()


if __name__ == "__main__":
    main()
