#!/usr/bin/env python3
"""Many small uploads against a running server on loopback, while a prober asks for a page.

  post  one multipart POST /upload.htm of COUNT one-byte files (what a form with a multiple
        file chooser sends); its time until the answer, the server's RSS, and the answer
        times of GET /index.htm sent one after another while it is received.
  put   one-byte PUT /upload/NAME, one after another, for SECONDS; PUTs per second and the
        GET answer times meanwhile (run it against a share folder that already holds many
        files).

Prints one line of figures per run; with --target-get-ms and --target-puts, PASS or FAIL
against them, and exits 1 on any FAIL. Every loop is bounded in count and time; only loopback
addresses are used.
"""
import argparse
import socket
import statistics
import sys
import threading
import time

HOST = "127.0.0.1"


def rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def exchange(port, request, timeout):
    """Sends the request, reads until the server closes; the answer's bytes."""
    with socket.create_connection((HOST, port), timeout=timeout) as s:
        s.sendall(request)
        answer = b""
        while True:
            got = s.recv(65536)
            if not got:
                return answer
            answer += got


def status_of(answer):
    parts = answer.split(b" ", 2)
    return int(parts[1]) if len(parts) > 1 and parts[0].startswith(b"HTTP/") else 0


class Prober(threading.Thread):
    """GET /index.htm one after another (a pause between) until stopped; times in ms, and the
    server's largest RSS seen."""

    def __init__(self, port, pid, timeout):
        super().__init__(daemon=True)
        self.port, self.pid, self.timeout = port, pid, timeout
        self.times, self.failures, self.peak_rss = [], 0, 0.0
        self.stop = threading.Event()

    def run(self):
        # One answer a connection: the time is the answer's, not a kept connection's idle end.
        request = b"GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
        while not self.stop.is_set():
            self.peak_rss = max(self.peak_rss, rss_mb(self.pid))
            start = time.monotonic()
            try:
                ok = status_of(exchange(self.port, request, self.timeout)) == 200
            except OSError:
                ok = False
            self.times.append((time.monotonic() - start) * 1000.0)
            self.failures += not ok
            self.stop.wait(0.02)

    def summary(self):
        if not self.times:
            return "no GET answered"
        return "GET while it ran: %d, median %.1f ms, max %.1f ms%s" % (
            len(self.times), statistics.median(self.times), max(self.times),
            (", %d failed" % self.failures) if self.failures else "")


def multipart(count, prefix):
    boundary = b"tavloBenchBoundary7"
    parts = []
    for i in range(count):
        parts.append(b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"file\"; "
                     b"filename=\"" + ("%s%05d.txt" % (prefix, i)).encode() + b"\"\r\n"
                     b"Content-Type: text/plain\r\n\r\nx\r\n")
    body = b"".join(parts) + b"--" + boundary + b"--\r\n"
    head = (b"POST /upload.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
            b"boundary=" + boundary + b"\r\nContent-Length: " + str(len(body)).encode() + b"\r\n\r\n")
    return head + body


def verdict(ok):
    return "PASS" if ok else "FAIL"


def run_post(args, count):
    request = multipart(count, "post%d-" % count)
    prober = Prober(args.port, args.pid, args.timeout)
    before = rss_mb(args.pid)
    prober.start()
    start = time.monotonic()
    try:
        answer = exchange(args.port, request, args.timeout)
        status = status_of(answer)
        received = answer.count(b": received") if status else 0
    except OSError as e:
        status, received = "none (%s)" % e, 0
    seconds = time.monotonic() - start
    prober.stop.set()
    prober.join(args.timeout)
    print("POST of %5d one-byte files (%d kB): answered %s in %.2f s, %d received; RSS %.0f -> "
          "peak %.0f MB; %s" % (count, len(request) // 1024, status, seconds, received, before,
                                max(prober.peak_rss, rss_mb(args.pid)), prober.summary()))
    return prober


def run_put(args):
    prober = Prober(args.port, args.pid, args.timeout)
    prober.start()
    done, refused = 0, 0
    start = time.monotonic()
    while time.monotonic() - start < args.seconds and done < 1000000:
        name = "put%07d.txt" % done
        request = (b"PUT /upload/" + name.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   b"Content-Length: 1\r\n\r\nx")
        try:
            refused += status_of(exchange(args.port, request, args.timeout)) != 201
        except OSError:
            refused += 1
        done += 1
    seconds = time.monotonic() - start
    prober.stop.set()
    prober.join(args.timeout)
    rate = done / seconds
    print("PUTs of one byte, one after another, %.1f s: %d (%.0f/s, %d not 201); RSS %.0f MB; %s"
          % (seconds, done, rate, refused, rss_mb(args.pid), prober.summary()))
    return prober, rate, refused


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["post", "put"])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--count", type=int, action="append", help="files per POST (repeatable)")
    parser.add_argument("--seconds", type=float, default=5.0, help="how long PUTs are sent")
    parser.add_argument("--timeout", type=float, default=300.0, help="longest wait for an answer")
    parser.add_argument("--target-get-ms", type=float)
    parser.add_argument("--target-puts", type=float)
    args = parser.parse_args()

    ok = True
    if args.mode == "post":
        for count in args.count or [3000]:
            prober = run_post(args, count)
            if args.target_get_ms is not None:
                worst = max(prober.times) if prober.times else float("inf")
                good = worst < args.target_get_ms and prober.failures == 0
                print("  %s GET answered in under %.0f ms while it ran (max %.1f ms)" % (
                    verdict(good), args.target_get_ms, worst))
                ok &= good
    else:
        prober, rate, refused = run_put(args)
        if args.target_puts is not None:
            good = rate >= args.target_puts and refused == 0
            print("  %s at least %.0f PUTs/s, all 201 (%.0f/s)" % (verdict(good), args.target_puts,
                                                                   rate))
            ok &= good
        if args.target_get_ms is not None:
            worst = max(prober.times) if prober.times else float("inf")
            good = worst < args.target_get_ms and prober.failures == 0
            print("  %s GET answered in under %.0f ms meanwhile (max %.1f ms)" % (
                verdict(good), args.target_get_ms, worst))
            ok &= good
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
