#!/usr/bin/env python3
"""Helpers of bench/directory_scale.sh.

  respond PORT
      One small server for every simulated server: answers GET /files.htm with 200 on PORT of
      every 127.0.0.0/8 address. It is tied to the loopback device (SO_BINDTODEVICE "lo", which
      needs root), so nothing beyond this machine can reach it.
  register COUNT RESPONDER_PORT DIRECTORY [DIRECTORY...]
      Registers COUNT servers 127.1.0.0, 127.1.0.1, ... (each request sent from its own source
      address, as a server asks for itself), spread over the directories given as HOST:PORT,
      at most 32 requests in flight per directory; a 503 (busy) is asked again. Prints the
      seconds taken and how many were listed.
"""
import asyncio
import socket
import sys
import time


def address(i):
    return "127.%d.%d.%d" % (1 + i // 65536, (i // 256) % 256, i % 256)


class Responder(asyncio.Protocol):
    ANSWER = (b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n"
              b"Connection: close\r\n\r\n<html></html>")

    def connection_made(self, transport):
        self.transport = transport
        self.got = b""

    def data_received(self, data):
        self.got += data
        if b"\r\n\r\n" in self.got:
            self.transport.write(self.ANSWER)
            self.transport.close()


async def respond(port):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_BINDTODEVICE, b"lo")
    listener.bind(("0.0.0.0", port))
    listener.listen(4096)
    server = await asyncio.get_running_loop().create_server(Responder, sock=listener)
    async with server:
        await server.serve_forever()


async def register_one(i, responder_port, host, port, counts):
    request = ("GET /add.htm?port=%d HTTP/1.1\r\nHost: %s\r\n\r\n" % (responder_port, host)).encode()
    for _ in range(100):
        try:
            reader, writer = await asyncio.open_connection(host, port, local_addr=(address(i), 0))
            writer.write(request)
            status = (await reader.readline()).split(b" ")
            writer.close()
            code = int(status[1]) if len(status) > 1 else 0
        except OSError:
            code = 0
        if code == 200:
            counts["listed"] += 1
            return
        if code not in (0, 503):
            counts["refused"] += 1
            return
        await asyncio.sleep(0.05)
    counts["gave up"] += 1


async def register(count, responder_port, directories):
    counts = {"listed": 0, "refused": 0, "gave up": 0}
    started = time.monotonic()
    queue = iter(range(count))

    async def worker(host, port):
        for i in queue:
            await register_one(i, responder_port, host, port, counts)

    workers = []
    for directory in directories:
        host, port = directory.rsplit(":", 1)
        workers += [worker(host, int(port)) for _ in range(32)]
    await asyncio.gather(*workers)
    print("%.1f %d %d %d" % (time.monotonic() - started, counts["listed"], counts["refused"],
                             counts["gave up"]))


if __name__ == "__main__":
    if sys.argv[1] == "respond":
        asyncio.run(respond(int(sys.argv[2])))
    elif sys.argv[1] == "register":
        asyncio.run(register(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]))
    else:
        sys.exit(__doc__)
