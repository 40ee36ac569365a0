#!/usr/bin/env python3
"""Soak run against a running server on loopback.

Opens COUNT connections, CONCURRENCY at a time, of these kinds:
  page_root  GET / and read the page
  page_x     GET /x.htm and read the page
  download   GET of a .zip (a few KB to a few MB), read until the server closes
  half_close a page or download request, shutdown(SHUT_WR), read the answer
  reset      half a request, then an RST (SO_LINGER 0)
  idle       connect and say nothing; the server should close it after its request deadline
  upload     "UPLOAD FILE||name||" + bytes (no "|") + "END" in one send (unique names)
Every connection comes from its own loopback address (127.x.y.z) and every full request
carries its own "X-Soak" header, so each one can be found in the server log. With more
connections than the server has slots, some get full.htm from the overflow socket; those are
counted apart.

Then it waits out the server's deadlines and prints, each with PASS or FAIL: answers per kind,
connections the server still holds, the server's RSS after warm-up and at the end, the server
log against what was sent, and the highest descriptor count seen. Exits 1 on any FAIL.
Every loop is bounded in count and time; only loopback addresses are used.
"""
import argparse
import asyncio
import os
import random
import re
import socket
import struct
import sys
import time
import zlib

HOST = "127.0.0.1"
IDLE_AT_ONCE = 8  # idle clients hold a slot for the whole request deadline


def client_address(conn_id):
    """A loopback source address of its own for every connection (never .0 or .255)."""
    n = conn_id
    c = n % 254 + 1
    n //= 254
    b = n % 256
    a = n // 256 + 1
    if a > 254:
        raise ValueError("too many connections for distinct source addresses")
    return "127.%d.%d.%d" % (a, b, c)


def without_date(answer):
    """The answer with the Date line of its head left out: answers of other seconds compare."""
    end = answer.find(b"\r\n\r\n")
    if end < 0:
        return answer
    lines = [line for line in answer[:end].split(b"\r\n") if not line.startswith(b"Date: ")]
    return b"\r\n".join(lines) + answer[end:]


def body_of(answer):
    end = answer.find(b"\r\n\r\n")
    return answer[end + 4:] if end >= 0 else b""


def request_bytes(path, conn_id):
    return (
        b"GET /" + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Soak: "
        + str(conn_id).encode() + b"\r\n\r\n"
    )


class Outcome:
    """What one connection saw."""

    ANSWERED = "answered"  # the expected answer (for idle: closed by the server, silently)
    OVERFLOW = "overflow"  # full.htm from the overflow socket
    WRONG = "wrong"  # some other answer, or the answer cut short
    NONE = "no answer"  # nothing before the time ran out, or a connection failure
    SENT = "sent"  # reset: nothing to wait for


class Soak:
    def __init__(self, args, references, downloads):
        self.args = args
        self.references = references  # path -> expected full answer bytes
        self.downloads = downloads  # name -> (size, crc32)
        self.full_body = body_of(references["full.htm"])
        self.results = {}  # kind -> {outcome: count}
        self.slot_ids = set()  # connections known to have had a slot
        self.overflow_ids = set()  # connections known to have been answered by the overflow
        self.logged_requests = set()  # connections whose request the server had to log
        self.uploads = {}  # name -> (conn_id, crc32, size) of uploads that got BEGINTRANSFER
        self.done = 0
        self.overflow_left_open = 0  # full.htm answers the server did not close
        self.warm_rss = None
        self.warm_at = max(1, args.connections // 10)

    def note(self, conn_id, kind, text):
        if self.args.verbose:
            print("connection %d (%s, %s): %s" % (conn_id, kind, client_address(conn_id), text),
                  file=sys.stderr, flush=True)

    def record(self, kind, outcome, conn_id=None):
        self.results.setdefault(kind, {}).setdefault(outcome, 0)
        self.results[kind][outcome] += 1
        self.done += 1
        if self.done == self.warm_at:
            self.warm_rss = rss_kb(self.args.pid)
        if conn_id is None:
            return
        if outcome == Outcome.OVERFLOW:
            self.overflow_ids.add(conn_id)
        elif outcome in (Outcome.ANSWERED, Outcome.WRONG):
            self.slot_ids.add(conn_id)

    async def connect(self, conn_id):
        loop = asyncio.get_running_loop()
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.bind((client_address(conn_id), 0))
            await asyncio.wait_for(loop.sock_connect(s, (HOST, self.args.port)), 10)
        except BaseException:
            s.close()
            raise
        return s

    async def read_all(self, s, limit, timeout):
        """Bytes until the server closes (or limit bytes, or the time runs out): (data, closed)."""
        loop = asyncio.get_running_loop()
        chunks = []
        total = 0
        deadline = loop.time() + timeout
        while total <= limit:
            left = deadline - loop.time()
            if left <= 0:
                return b"".join(chunks), False
            try:
                got = await asyncio.wait_for(loop.sock_recv(s, 262144), left)
            except asyncio.TimeoutError:
                return b"".join(chunks), False
            except (ConnectionResetError, BrokenPipeError):
                return b"".join(chunks), True
            if not got:
                return b"".join(chunks), True
            chunks.append(got)
            total += len(got)
        return b"".join(chunks), False

    def is_full(self, data):
        """The overflow answer: 503 with full.htm."""
        return data.startswith(b"HTTP/1.1 503 ") and body_of(data) == self.full_body

    async def read_download(self, s, timeout):
        """Length and CRC of the body received, the head, and whether the server closed."""
        loop = asyncio.get_running_loop()
        crc = 0
        total = 0
        head = b""
        in_body = False
        deadline = loop.time() + timeout
        closed = False
        while True:
            left = deadline - loop.time()
            if left <= 0:
                break
            try:
                got = await asyncio.wait_for(loop.sock_recv(s, 262144), left)
            except (asyncio.TimeoutError, ConnectionResetError, BrokenPipeError):
                break
            if not got:
                closed = True
                break
            if not in_body:
                head += got
                end = head.find(b"\r\n\r\n")
                if end < 0:
                    continue
                got = head[end + 4:]
                head = head[: end + 4]
                in_body = True
            crc = zlib.crc32(got, crc)
            total += len(got)
        return (total, crc), head, closed

    def classify_page(self, conn_id, kind, data, closed, expected):
        if closed and without_date(data) == without_date(expected):
            return Outcome.ANSWERED
        if self.is_full(data):
            self.overflow_left_open += 0 if closed else 1
            return Outcome.OVERFLOW
        self.note(conn_id, kind, "%d bytes %r..., %s" % (
            len(data), data[:40], "closed by the server" if closed else "not closed in time"))
        return Outcome.WRONG if data else Outcome.NONE

    async def page(self, kind, conn_id, path):
        s = await self.connect(conn_id)
        try:
            await asyncio.get_running_loop().sock_sendall(s, request_bytes(path, conn_id))
            data, closed = await self.read_all(s, 1 << 20, self.args.answer_timeout)
        finally:
            s.close()
        outcome = self.classify_page(conn_id, kind, data, closed, self.references[path])
        if outcome != Outcome.OVERFLOW:
            self.logged_requests.add(conn_id)
        self.record(kind, outcome, conn_id)

    async def download(self, kind, conn_id, name, half_close=False):
        loop = asyncio.get_running_loop()
        s = await self.connect(conn_id)
        try:
            await loop.sock_sendall(s, request_bytes(name, conn_id))
            if half_close:
                s.shutdown(socket.SHUT_WR)
            got, head, closed = await self.read_download(s, self.args.download_timeout)
        finally:
            s.close()
        if closed and got == self.downloads[name] and head.startswith(b"HTTP/1.1 200 "):
            outcome = Outcome.ANSWERED
        elif head.startswith(b"HTTP/1.1 503 ") and got[0] == len(self.full_body):
            outcome = Outcome.OVERFLOW
            self.overflow_left_open += 0 if closed else 1
        else:
            outcome = Outcome.WRONG if got[0] else Outcome.NONE
            self.note(conn_id, kind, "%s: %d of %d bytes, %s" % (
                name, got[0], self.downloads[name][0],
                "closed by the server" if closed else "not closed in time"))
        if outcome != Outcome.OVERFLOW:
            self.logged_requests.add(conn_id)
        self.record(kind, outcome, conn_id)

    async def half_close(self, conn_id):
        if conn_id % 2:
            await self.download("half_close", conn_id, "small.zip", half_close=True)
            return
        s = await self.connect(conn_id)
        try:
            await asyncio.get_running_loop().sock_sendall(s, request_bytes("x.htm", conn_id))
            s.shutdown(socket.SHUT_WR)
            data, closed = await self.read_all(s, 1 << 20, self.args.answer_timeout)
        finally:
            s.close()
        outcome = self.classify_page(conn_id, "half_close", data, closed,
                                     self.references["x.htm"])
        if outcome != Outcome.OVERFLOW:
            self.logged_requests.add(conn_id)
        self.record("half_close", outcome, conn_id)

    async def reset(self, conn_id):
        s = await self.connect(conn_id)
        data = b""
        try:
            await asyncio.get_running_loop().sock_sendall(s, b"GET /soak-reset-%d.h" % conn_id)
            await asyncio.sleep(0.02)
            try:
                data = s.recv(65536)  # the overflow socket answers at once
            except (BlockingIOError, ConnectionError):
                pass
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        finally:
            s.close()
        if data.startswith(b"HTTP/1.1 503 "):
            self.record("reset", Outcome.OVERFLOW, conn_id)
        else:
            self.record("reset", Outcome.SENT)  # slot or overflow: unknown

    async def idle(self, conn_id):
        s = await self.connect(conn_id)
        try:
            data, closed = await self.read_all(s, 1 << 20, self.args.idle_timeout)
        finally:
            s.close()
        if self.is_full(data):
            outcome = Outcome.OVERFLOW
            self.overflow_left_open += 0 if closed else 1
        elif closed and not data:
            outcome = Outcome.ANSWERED
        else:
            outcome = Outcome.WRONG if data else Outcome.NONE
        if outcome == Outcome.NONE:
            self.slot_ids.add(conn_id)  # the overflow socket would have answered at once
            self.note(conn_id, "idle", "not closed by the server")
        self.record("idle", outcome, conn_id)

    async def upload(self, conn_id):
        name = "soak-%d-%d.zip" % (os.getpid(), conn_id)
        # Sent with the command before BEGINTRANSFER, so it holds no "||": the receiver refuses
        # a command chunk with a third separator (a name that holds one).
        body = random.Random(conn_id).randbytes(1024 + conn_id % 7168).replace(b"|", b"_")
        s = await self.connect(conn_id)
        try:
            loop = asyncio.get_running_loop()
            await loop.sock_sendall(s, b"UPLOAD FILE||" + name.encode() + b"||" + body + b"END")
            data, closed = await self.read_all(s, 1 << 20, self.args.answer_timeout)
        finally:
            s.close()
        if data == b"BEGINTRANSFER" and closed:
            outcome = Outcome.ANSWERED
            self.uploads[name] = (conn_id, zlib.crc32(body), len(body))
        elif self.is_full(data):
            outcome = Outcome.OVERFLOW
            self.overflow_left_open += 0 if closed else 1
        else:
            outcome = Outcome.WRONG if data else Outcome.NONE
            self.note(conn_id, "upload", "%r, %s" % (data[:40], "closed" if closed else "open"))
        self.record("upload", outcome, conn_id)

    async def run_one(self, kind, conn_id):
        try:
            if kind == "page_root":
                await self.page(kind, conn_id, "")
            elif kind == "page_x":
                await self.page(kind, conn_id, "x.htm")
            elif kind == "download":
                names = sorted(self.downloads)
                await self.download(kind, conn_id, names[conn_id % len(names)])
            elif kind == "half_close":
                await self.half_close(conn_id)
            elif kind == "reset":
                await self.reset(conn_id)
            elif kind == "idle":
                await self.idle(conn_id)
            elif kind == "upload":
                await self.upload(conn_id)
        except (OSError, asyncio.TimeoutError) as e:
            self.record(kind, Outcome.NONE)
            self.note(conn_id, kind, repr(e))


def plan(count, seed):
    """The kinds of all connections, in a fixed shuffled order."""
    uploads = max(1, count // 100)
    idles = max(1, count // 2000)
    downloads = count * 12 // 100
    half = count * 15 // 100
    resets = count * 10 // 100
    pages = count - uploads - idles - downloads - half - resets
    kinds = (
        ["upload"] * uploads + ["idle"] * idles + ["download"] * downloads
        + ["half_close"] * half + ["reset"] * resets
        + ["page_root"] * (pages // 2) + ["page_x"] * (pages - pages // 2)
    )
    random.Random(seed).shuffle(kinds)
    return kinds


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def fd_count(pid):
    try:
        return len(os.listdir("/proc/%d/fd" % pid))
    except OSError:
        return 0


TCP_STATES = {"01": "ESTABLISHED", "02": "SYN_SENT", "03": "SYN_RECV", "04": "FIN_WAIT1",
              "05": "FIN_WAIT2", "06": "TIME_WAIT", "07": "CLOSE", "08": "CLOSE_WAIT",
              "09": "LAST_ACK", "0B": "CLOSING"}


def held_connections(pid, port):
    """Connections of the server's port that the server process still holds a descriptor of
    (the listener aside): a list of (peer address, TCP state)."""
    sockets = {}
    for kind in ("tcp", "tcp6"):
        try:
            with open("/proc/net/" + kind) as f:
                next(f)
                for line in f:
                    fields = line.split()
                    local_port = int(fields[1].rsplit(":", 1)[1], 16)
                    if local_port == port and fields[3] != "0A":  # 0A: listening
                        remote = fields[2].split(":")[0][-8:]
                        peer = ".".join(str(b) for b in reversed(bytes.fromhex(remote)))
                        sockets[fields[9]] = (peer, TCP_STATES.get(fields[3], fields[3]))
        except OSError:
            pass
    held = []
    fd_dir = "/proc/%d/fd" % pid
    for fd in os.listdir(fd_dir):
        try:
            target = os.readlink(os.path.join(fd_dir, fd))
        except OSError:
            continue
        if target.startswith("socket:[") and target[8:-1] in sockets:
            held.append(sockets[target[8:-1]])
    return held


async def fetch(port, path, timeout=10):
    """One plain request before the run: the reference answer."""
    reader, writer = await asyncio.wait_for(asyncio.open_connection(HOST, port), timeout)
    writer.write(b"GET /" + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
    await writer.drain()
    data = await asyncio.wait_for(reader.read(), timeout)
    writer.close()
    return data


def log_figures(log_path):
    """Peer addresses of the "Connected:" lines, X-Soak ids of request entries, uploads begun."""
    with open(log_path, "rb") as f:
        text = f.read().decode("latin-1")
    connected = re.findall(r" (?:::ffff:)?(127\.\d+\.\d+\.\d+) Connected:", text)
    requests = re.findall(r"X-Soak: (\d+)", text)
    uploads = re.findall(r" File Transfer Initiated\.\.\.(soak-\d+-\d+\.zip)", text)
    return connected, requests, uploads


async def main_async(args):
    share = args.share
    downloads = {}
    for name in sorted(os.listdir(share)):
        if name.endswith(".zip") and not name.startswith("soak-"):
            with open(os.path.join(share, name), "rb") as f:
                data = f.read()
            downloads[name] = (len(data), zlib.crc32(data))
    references = {}
    for path in ("", "x.htm", "full.htm"):
        references[path] = await fetch(args.port, path)
        if not references[path].startswith(b"HTTP/1.1 200 OK\r\n"):
            print("FAIL reference answer for /%s: %r" % (path, references[path][:80]))
            return 1
    log_path = os.path.join(args.program, "serverlog.dat")
    log_before = log_figures(log_path)

    soak = Soak(args, references, downloads)
    kinds = plan(args.connections, args.seed)
    queue = asyncio.Queue()
    idle_queue = asyncio.Queue()
    for conn_id, kind in enumerate(kinds, start=1):
        (idle_queue if kind == "idle" else queue).put_nowait((kind, conn_id))
    started = time.monotonic()
    stop_at = started + args.max_seconds
    max_fds = [fd_count(args.pid)]
    baseline_fds = max_fds[0]

    async def worker(q):
        while time.monotonic() < stop_at:
            try:
                kind, conn_id = q.get_nowait()
            except asyncio.QueueEmpty:
                return
            await soak.run_one(kind, conn_id)

    async def watch_fds(done):
        while not done.is_set():
            max_fds[0] = max(max_fds[0], fd_count(args.pid))
            try:
                await asyncio.wait_for(done.wait(), 0.2)
            except asyncio.TimeoutError:
                pass

    async def progress(done):
        while not done.is_set():
            try:
                await asyncio.wait_for(done.wait(), 10)
            except asyncio.TimeoutError:
                print("  %d/%d connections, %.0f s" % (soak.done, len(kinds),
                                                        time.monotonic() - started), flush=True)

    done = asyncio.Event()
    watchers = [asyncio.create_task(watch_fds(done)), asyncio.create_task(progress(done))]
    idle_workers = min(IDLE_AT_ONCE, args.concurrency // 2)
    workers = [worker(idle_queue) for _ in range(idle_workers)]
    workers += [worker(queue) for _ in range(args.concurrency - idle_workers)]
    await asyncio.gather(*workers)
    elapsed = time.monotonic() - started
    unsent = queue.qsize() + idle_queue.qsize()

    print("all connections done in %.1f s; waiting %d s for the server's deadlines"
          % (elapsed, args.settle), flush=True)
    await asyncio.sleep(args.settle)
    done.set()
    await asyncio.gather(*watchers)
    held = held_connections(args.pid, args.port)
    end_rss = rss_kb(args.pid)
    connected, requests, uploads = log_figures(log_path)
    connected = connected[len(log_before[0]):]
    requests = requests[len(log_before[1]):]
    uploads = uploads[len(log_before[2]):]

    failed = False

    def verdict(ok, text):
        nonlocal failed
        failed |= not ok
        print("%s %s" % ("PASS" if ok else "FAIL", text))

    print()
    print("%-11s %7s %9s %9s %7s %10s" % ("kind", "sent", "answered", "overflow", "wrong",
                                          "no answer"))
    answer_failures = 0
    for kind in ("page_root", "page_x", "download", "half_close", "upload", "idle", "reset"):
        r = soak.results.get(kind, {})
        sent = sum(r.values())
        answered = r.get(Outcome.ANSWERED, 0) + r.get(Outcome.SENT, 0)
        print("%-11s %7d %9d %9d %7d %10d" % (kind, sent, answered, r.get(Outcome.OVERFLOW, 0),
                                               r.get(Outcome.WRONG, 0), r.get(Outcome.NONE, 0)))
        answer_failures += r.get(Outcome.WRONG, 0) + r.get(Outcome.NONE, 0)
    print("(idle answered: closed by the server within %d s; reset: sent, nothing to answer)"
          % args.idle_timeout)
    print()
    verdict(answer_failures == 0 and unsent == 0,
            "answers: %d of %d connections wrong or unanswered, %d not started in time"
            % (answer_failures, len(kinds), unsent))
    overflow_peers = {client_address(i) for i in soak.overflow_ids}
    held_slots = [h for h in held if h[0] not in overflow_peers]
    held_overflow = [h for h in held if h[0] in overflow_peers]
    verdict(not held_slots, "slots in use after %d s: %d %s" % (
        args.settle, len(held_slots), " ".join("%s(%s)" % h for h in held_slots[:10])))
    verdict(not held_overflow, "overflow connections (full.htm) still held after %d s: %d %s;"
            " %d of %d full.htm answers were left open until the client gave up" % (
                args.settle, len(held_overflow),
                " ".join("%s(%s)" % h for h in held_overflow[:10]),
                soak.overflow_left_open, len(soak.overflow_ids)))
    warm = soak.warm_rss or end_rss
    growth = (end_rss - warm) * 100.0 / warm if warm else 0.0
    verdict(growth <= 10.0, "server RSS after warm-up (%d connections) %.1f MB, at the end %.1f MB"
            " (%+.1f%%)" % (soak.warm_at, warm / 1024.0, end_rss / 1024.0, growth))

    # Every connection that had a slot left its "Connected:" line, and every request that
    # reached a slot its entry; the overflow socket logs nothing.
    logged_addresses = {}
    for address in connected:
        logged_addresses[address] = logged_addresses.get(address, 0) + 1
    lost_connected = [i for i in soak.slot_ids if client_address(i) not in logged_addresses]
    overflow_logged = [i for i in soak.overflow_ids if client_address(i) in logged_addresses]
    twice = sum(1 for n in logged_addresses.values() if n > 1)
    logged_ids = {}
    for conn_id in requests:
        logged_ids[int(conn_id)] = logged_ids.get(int(conn_id), 0) + 1
    expected_requests = soak.logged_requests & soak.slot_ids
    lost_requests = [i for i in expected_requests if i not in logged_ids]
    repeated_requests = sum(1 for n in logged_ids.values() if n > 1)
    lost_uploads = [n for n in soak.uploads if n not in uploads]
    verdict(not lost_connected and not overflow_logged and twice == 0,
            "server log \"Connected:\" lines: %d for %d connections sent (%d known to have had a"
            " slot: %d missing; %d overflow logged; %d addresses twice)"
            % (len(connected), len(kinds) - unsent, len(soak.slot_ids), len(lost_connected),
               len(overflow_logged), twice))
    verdict(not lost_requests and repeated_requests == 0,
            "server log request entries: %d for %d requests answered on a slot (%d missing,"
            " %d twice)" % (len(requests), len(expected_requests), len(lost_requests),
                            repeated_requests))
    bad_files = 0
    for name, (_, crc, size) in soak.uploads.items():
        try:
            with open(os.path.join(share, name), "rb") as f:
                data = f.read()
            bad_files += 0 if (len(data), zlib.crc32(data)) == (size, crc) else 1
        except OSError:
            bad_files += 1
    verdict(not lost_uploads and bad_files == 0,
            "uploads: %d begun in the log for %d accepted (%d missing), %d files missing or"
            " different" % (len(uploads), len(soak.uploads), len(lost_uploads), bad_files))
    # Slots, the overflow socket, lingering closes and the files being sent, above the start.
    bound = baseline_fds + 51 + 256 + 50
    verdict(max_fds[0] <= bound, "highest descriptor count of the server: %d (%d at the start,"
            " bound %d)" % (max_fds[0], baseline_fds, bound))
    if args.verbose:
        print("missing Connected:", sorted(lost_connected)[:20], file=sys.stderr)
        print("missing requests:", sorted(lost_requests)[:20], file=sys.stderr)
    return 1 if failed else 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--pid", type=int, required=True, help="the server process")
    p.add_argument("--program", required=True, help="the server's program folder (serverlog.dat)")
    p.add_argument("--share", required=True, help="the server's share folder")
    p.add_argument("--connections", type=int, default=100000)
    p.add_argument("--concurrency", type=int, default=64)
    p.add_argument("--settle", type=int, default=40,
                   help="seconds to wait after the last connection (request deadline 30 s,"
                   " lingering close 5 s)")
    p.add_argument("--idle-timeout", type=int, default=45,
                   help="seconds an idle client waits for the server to close it")
    p.add_argument("--answer-timeout", type=int, default=30)
    p.add_argument("--download-timeout", type=int, default=120)
    p.add_argument("--max-seconds", type=int, default=3600,
                   help="no new connection after this many seconds")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args()
    if args.connections < 1 or args.concurrency < 2:
        p.error("at least one connection and two at a time")
    client_address(args.connections)  # fails early when there are too many
    sys.exit(asyncio.run(main_async(args)))


if __name__ == "__main__":
    main()
