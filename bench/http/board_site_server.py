#!/usr/bin/env python3
"""A stand-in for the ranking site on 127.0.0.1: /buzz?b=... answers with PAGE, /api/board?... with JSON; each
of them answers 404 (empty body) when its file is "-". Every other path answers 404. One connection at a time,
each closed after its answer, as http_static_server.py does.

Usage: board_site_server.py PAGE JSON. Prints the port it listens on, then serves until it is stopped.
"""
import socket
import sys


def response(status, content_type, body):
    return (b"HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
            % (status, content_type, len(body)) + body)


def load(path, content_type):
    if path == "-":
        return response(b"404 Not Found", b"text/html", b"")
    with open(path, "rb") as file:
        return response(b"200 OK", content_type, file.read())


def main():
    page = load(sys.argv[1], b"text/html")
    endpoint = load(sys.argv[2], b"application/json")
    missing = response(b"404 Not Found", b"text/html", b"")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(128)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        with connection:
            connection.settimeout(5)
            try:
                request = b""
                while b"\r\n\r\n" not in request:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    request += chunk
                else:
                    target = request.split(b" ", 2)[1] if request.count(b" ") >= 2 else b""
                    if target.startswith(b"/buzz?"):
                        connection.sendall(page)
                    elif target.startswith(b"/api/board?"):
                        connection.sendall(endpoint)
                    else:
                        connection.sendall(missing)
                    connection.shutdown(socket.SHUT_WR)
            except OSError:
                pass


if __name__ == "__main__":
    main()
