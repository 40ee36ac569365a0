#!/usr/bin/env python3
"""Uploads a file as the upload page's script does (PUT /upload/NAME with its length), handing
the file to the kernel (sendfile) so that the client costs little, and prints the answer's
status and the seconds from the first byte sent until the answer arrived."""
import os
import socket
import sys
import time
import urllib.parse

host, port, path, name = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
size = os.path.getsize(path)
s = socket.create_connection((host, port))
head = "PUT /upload/%s HTTP/1.1\r\nHost: %s:%d\r\nContent-Length: %d\r\n\r\n" % (
    urllib.parse.quote(name), host, port, size)
start = time.monotonic()
s.sendall(head.encode())
with open(path, "rb") as f:
    s.sendfile(f)
answer = b""
while b"\r\n" not in answer:
    got = s.recv(4096)
    if not got:
        break
    answer += got
seconds = time.monotonic() - start
status = answer.split(b" ")[1].decode() if answer.startswith(b"HTTP/1.1 ") else "none"
print("%s %.3f" % (status, seconds))
