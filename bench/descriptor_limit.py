#!/usr/bin/env python3
"""Descriptor-limit attack against a server started with a low limit of open descriptors.

Holds HOLD connections open at once from 127.0.0.2 (more than the server has descriptors for),
then prints, each with PASS or FAIL: that the server lives, that every connection it did not
take was closed at once (none left waiting), that the server log holds a "Connected:" line for
exactly the connections it took, and that once the held connections close a new visitor gets
the page within a second. Exits 1 on any FAIL. Loopback only; every wait is bounded.
"""
import argparse
import os
import re
import socket
import sys
import time

HOST = "127.0.0.1"


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def visit(port, timeout, tag):
    """One page request from 127.0.0.3: the answer's bytes (empty when none came in time)."""
    data = b""
    try:
        with socket.socket() as s:
            s.bind(("127.0.0.3", 0))
            s.settimeout(timeout)
            s.connect((HOST, port))
            s.sendall(b"GET /?" + tag + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
    except OSError:
        pass
    return data


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--pid", type=int, required=True, help="the server process")
    p.add_argument("--program", required=True, help="the server's program folder (serverlog.dat)")
    p.add_argument("--hold", type=int, default=300)
    p.add_argument("--hold-seconds", type=float, default=3.0)
    args = p.parse_args()

    failed = False

    def verdict(ok, text):
        nonlocal failed
        failed |= not ok
        print("%s %s" % ("PASS" if ok else "FAIL", text), flush=True)

    # The port listens before the program has finished loading: wait for its first answer.
    started = time.monotonic()
    while not visit(args.port, 2.0, b"ready") and time.monotonic() - started < 60:
        time.sleep(0.2)

    held = []
    for _ in range(args.hold):
        s = socket.socket()
        s.bind(("127.0.0.2", 0))
        s.settimeout(5)
        try:
            s.connect((HOST, args.port))
        except OSError:
            s.close()
            continue
        held.append(s)
    time.sleep(args.hold_seconds)
    verdict(alive(args.pid), "server alive with %d connections offered at once" % len(held))
    closed = 0
    for s in held:
        s.setblocking(False)
        try:
            closed += s.recv(1) == b""
        except BlockingIOError:
            pass
        except OSError:
            closed += 1
    taken = len(held) - closed

    for s in held:
        s.close()
    started = time.monotonic()
    answer = b""
    while not answer and time.monotonic() - started < 1.0:
        answer = visit(args.port, 1.0, b"visitor")
    after_ms = (time.monotonic() - started) * 1000
    verdict(answer.startswith(b"HTTP/1.1 200") and after_ms <= 1000,
            "next visitor answered %.0f ms after the held connections closed (%d bytes)"
            % (after_ms, len(answer)))

    time.sleep(1.5)  # the log reaches the file on the server's next turn
    with open(os.path.join(args.program, "serverlog.dat"), "rb") as f:
        log = f.read().decode("latin-1")
    logged = len(re.findall(r" (?:::ffff:)?127\.0\.0\.2 Connected:", log))
    # What the server took is logged; what it had no room for it closed at once.
    verdict(logged == taken and taken > 0,
            "connections: %d taken, %d closed at once, %d logged as connected"
            % (taken, closed, logged))
    verdict("GET /?visitor HTTP/1.1" in log, "the visitor's request is in the log")
    verdict(alive(args.pid), "server alive at the end")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
