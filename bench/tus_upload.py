#!/usr/bin/env python3
"""Uploads a file through the resumable upload protocol at /tus/, handing the file to the kernel
(sendfile) so that the client costs little. Prints the last answer's status and the seconds
from the creation until the upload was complete.

    tus_upload.py HOST PORT FILE NAME one       one PATCH with the whole file
    tus_upload.py HOST PORT FILE NAME PIECE     PATCHes of PIECE bytes
    tus_upload.py HOST PORT FILE NAME resume    one PATCH cut off half-way, then the time from
                                                the HEAD until the first byte was accepted, and
                                                the rest

The resume mode prints a third figure: those seconds."""
import base64
import os
import socket
import sys
import time

host, port, path, name, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
size = os.path.getsize(path)


def exchange(head, file=None, offset=0, count=0, cut_after=None):
    s = socket.create_connection((host, port))
    s.sendall(head.encode())
    if file is not None and count > 0:
        if cut_after is not None:
            s.sendfile(file, offset, cut_after)
            s.close()
            return None, {}
        s.sendfile(file, offset, count)
    answer = b""
    while b"\r\n\r\n" not in answer:
        got = s.recv(65536)
        if not got:
            break
        answer += got
    s.close()
    lines = answer.split(b"\r\n\r\n")[0].decode("latin-1").split("\r\n")
    status = int(lines[0].split(" ")[1]) if lines[0].startswith("HTTP/1.1 ") else 0
    headers = {}
    for line in lines[1:]:
        key, _, value = line.partition(":")
        headers[key.strip().lower()] = value.strip()
    return status, headers


def tus(method, url, extra=""):
    return "%s %s HTTP/1.1\r\nHost: %s:%d\r\nTus-Resumable: 1.0.0\r\n%s\r\n" % (
        method, url, host, port, extra)


def patch(url, file, offset, count, cut_after=None):
    head = tus("PATCH", url, "Content-Type: application/offset+octet-stream\r\n"
               "Upload-Offset: %d\r\nContent-Length: %d\r\n" % (offset, count))
    return exchange(head, file, offset, count, cut_after)


start = time.monotonic()
status, headers = exchange(tus("POST", "/tus/", "Upload-Length: %d\r\nUpload-Metadata: filename %s\r\n"
                                % (size, base64.b64encode(name.encode()).decode())))
if status != 201:
    print("%d 0" % status)
    sys.exit(1)
url = headers["location"]
resume_seconds = None
with open(path, "rb") as f:
    if mode == "one":
        status, headers = patch(url, f, 0, size)
    elif mode == "resume":
        patch(url, f, 0, size, cut_after=size // 2)
        cut = time.monotonic()
        while True:
            status, headers = exchange(tus("HEAD", url))
            offset = int(headers.get("upload-offset", "0"))
            status, headers = patch(url, f, offset, 1)
            if status == 204:
                break
            time.sleep(0.01)  # the server has not yet seen the cut piece end
        resume_seconds = time.monotonic() - cut
        offset += 1
        status, headers = patch(url, f, offset, size - offset)
    else:
        piece = int(mode)
        offset = 0
        while offset < size:
            count = min(piece, size - offset)
            status, headers = patch(url, f, offset, count)
            if status != 204:
                break
            offset = int(headers["upload-offset"])
seconds = time.monotonic() - start
if resume_seconds is None:
    print("%d %.3f" % (status, seconds))
else:
    print("%d %.3f %.4f" % (status, seconds, resume_seconds))
