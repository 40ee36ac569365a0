#!/usr/bin/env python3
"""Upload attacks kept as a regression, against a running server on loopback with uploads
allowed. Prints PASS or FAIL per check and exits 1 on any FAIL.

  many-files  one multipart POST of COUNT one-byte files while GET /index.htm is sent one after
              another: the POST is answered, no GET waits longer than a bound, and files.htm
              lists every file soon after.
  full-disk   the share folder's file system (a small one) is filled with PUTs, then a
              zero-byte and a one-byte PUT are sent: every upload gets an answer, and files.htm
              is still served whole.

Every loop is bounded in count and time; only loopback addresses are used.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from many_uploads import Prober, exchange, multipart, status_of  # noqa: E402

failures = 0


def check(ok, text):
    global failures
    failures += not ok
    print("  %s %s" % ("PASS" if ok else "FAIL", text))


def put(port, name, size, timeout):
    """The status of a PUT of `size` bytes; 0 when no answer came."""
    request = (b"PUT /upload/" + name.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               b"Content-Length: " + str(size).encode() + b"\r\n\r\n" + b"u" * size)
    try:
        return status_of(exchange(port, request, timeout))
    except OSError:
        return 0


def get(port, path, timeout):
    try:
        answer = exchange(port, b"GET /" + path + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                          timeout)
    except OSError:
        return 0, b""
    end = answer.find(b"\r\n\r\n")
    return status_of(answer), answer[end + 4:] if end >= 0 else b""


def many_files(args):
    print("== many files in one POST: %d one-byte files" % args.count)
    prober = Prober(args.port, args.pid, args.timeout)
    prober.start()
    start = time.monotonic()
    try:
        status = status_of(exchange(args.port, multipart(args.count, "attack-"), args.timeout))
    except OSError:
        status = 0
    seconds = time.monotonic() - start
    prober.stop.set()
    prober.join(args.timeout)
    check(status == 201, "the POST is answered 201 (%s, after %.1f s)" % (status, seconds))
    worst = max(prober.times) if prober.times else float("inf")
    check(worst < args.get_limit_ms and prober.failures == 0,
          "GET answered meanwhile in under %.0f ms (%s)" % (args.get_limit_ms, prober.summary()))
    listed = 0
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        code, body = get(args.port, b"files.htm", args.timeout)
        listed = body.count(b"/ATTACK-")
        if code == 200 and listed >= args.count:
            break
        time.sleep(0.2)
    check(listed == args.count, "files.htm lists every file (%d of %d)" % (listed, args.count))


def full_disk(args):
    print("== uploads into a full share folder")
    unanswered = 0
    filled = 0
    for size in (65536, 4096, 512, 1):
        for i in range(2000):  # the file system is small: it is full long before
            status = put(args.port, "fill-%d-%d.bin" % (size, i), size, args.timeout)
            unanswered += status == 0
            if status != 201:
                break
            filled += size
    check(unanswered == 0, "every filling PUT answered (%d kB stored)" % (filled // 1024))
    for name, size in (("zero.txt", 0), ("one.txt", 1)):
        status = put(args.port, name, size, args.timeout)
        check(status != 0, "a %d-byte PUT on the full disk is answered (%s)" % (size, status))
    time.sleep(1)  # a rebuild of files.htm the uploads asked for
    code, body = get(args.port, b"files.htm", args.timeout)
    check(code == 200 and body.rstrip().endswith(b"</html>"),
          "files.htm served whole (%s, %d bytes, ends %r)" % (code, len(body), body[-20:]))
    code, _ = get(args.port, b"index.htm", args.timeout)
    check(code == 200, "the home page still answers (%s)" % code)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("attack", choices=["many-files", "full-disk"])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--count", type=int, default=3000)
    parser.add_argument("--get-limit-ms", type=float, default=1000.0)
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()
    if args.attack == "many-files":
        many_files(args)
    else:
        full_disk(args)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
