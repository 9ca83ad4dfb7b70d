#!/usr/bin/env python3
"""Answers every request on 127.0.0.1 with one file, one connection at a time, and closes each connection.

Usage: http_static_server.py FILE. Prints the port it listens on, then serves until it is stopped.
"""
import socket
import sys


def main():
    with open(sys.argv[1], "rb") as file:
        body = file.read()
    response = (
        b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(body)
        + body
    )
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
                    connection.sendall(response)
                    connection.shutdown(socket.SHUT_WR)
            except OSError:
                pass


if __name__ == "__main__":
    main()
