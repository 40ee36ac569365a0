#!/usr/bin/env python3
"""Uploads a file to a server through the peer protocol, as a sending peer does, and prints
the seconds from BEGINTRANSFER until the server closed the connection."""
import socket
import sys
import time

host, port, path, name = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
s = socket.create_connection((host, port))
s.sendall(b"UPLOAD")
s.sendall(b" FILE")
s.sendall(b"||" + name.encode() + b"||")
reply = b""
while len(reply) < 13:
    got = s.recv(64)
    if not got:
        sys.exit("refused")
    reply += got
if reply != b"BEGINTRANSFER":
    sys.exit("unexpected reply %r" % reply)
start = time.monotonic()
with open(path, "rb") as f:
    while True:
        piece = f.read(2048)
        if not piece:
            break
        s.sendall(piece)
s.sendall(b"END")
while s.recv(65536):
    pass
print("%.3f" % (time.monotonic() - start))
