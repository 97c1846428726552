#!/usr/bin/env python3
"""A slow X link for the benchmarks: a TCP display that relays to another TCP display of
this host (an X server started with -listen tcp), every byte held back a given time in
each direction, as over a distant network. With --count it
also reads the protocol as it passes and, when it ends (SIGTERM or SIGINT), prints how
many replies each kind of request waited for: the round trips a client makes; and again
those since SIGUSR1, when it came (the end of a warm-up, say). With --trace FILE it writes
each reply there as it passes: when, the request, how long it waited at the relay and
the requests sent just before it (what made a client wait).

    x_relay.py --display 5 --listen 7 --delay-ms 30 [--count] [--trace FILE]   # then DISPLAY=localhost:7
"""

import argparse
import asyncio
import signal
import struct
import sys
import time

CORE_NAMES = {
    3: "GetWindowAttributes", 14: "GetGeometry", 15: "QueryTree", 16: "InternAtom", 17: "GetAtomName",
    2: "ChangeWindowAttributes", 8: "MapWindow", 10: "UnmapWindow", 12: "ConfigureWindow", 18: "ChangeProperty",
    20: "GetProperty", 23: "GetSelectionOwner", 38: "QueryPointer", 39: "GetMotionEvents",
    55: "CreateGC", 59: "SetClipRectangles", 60: "FreeGC", 72: "PutImage",
    40: "TranslateCoordinates", 43: "GetInputFocus", 44: "QueryKeymap", 47: "QueryFont", 49: "ListFonts",
    73: "GetImage", 84: "AllocColor", 91: "QueryColors", 97: "QueryBestSize", 98: "QueryExtension",
    99: "ListExtensions", 101: "GetKeyboardMapping", 103: "GetKeyboardControl", 106: "GetPointerControl",
    108: "GetScreenSaver", 119: "GetModifierMapping",
}


class Protocol:
    """Follows one connection's requests and replies, to name what each reply answered."""

    def __init__(self, counts, trace=None):
        self.counts = counts
        self.trace = trace
        self.up = bytearray()
        self.down = bytearray()
        self.setup_sent = False
        self.setup_answered = False
        self.little = True
        self.sequence = 0
        self.requests = {}  # sequence & 0xffff -> name, when the relay got it, the requests before it
        self.recent = []  # the last requests, oldest first: what led to a sync
        self.extension_asked = {}  # sequence -> name asked
        self.extensions = {}  # major opcode -> name

    def u16(self, data, at):
        return struct.unpack_from("<H" if self.little else ">H", data, at)[0]

    def u32(self, data, at):
        return struct.unpack_from("<I" if self.little else ">I", data, at)[0]

    def client_bytes(self, data):
        self.up += data
        while True:
            if not self.setup_sent:
                if len(self.up) < 12:
                    return
                self.little = self.up[0] == ord("l")
                pad = lambda n: (n + 3) & ~3
                size = 12 + pad(self.u16(self.up, 6)) + pad(self.u16(self.up, 8))
                if len(self.up) < size:
                    return
                del self.up[:size]
                self.setup_sent = True
                continue
            if len(self.up) < 4:
                return
            length = self.u16(self.up, 2) * 4
            if length == 0:  # BIG-REQUESTS
                if len(self.up) < 8:
                    return
                length = self.u32(self.up, 4) * 4
            if len(self.up) < length:
                return
            opcode, minor = self.up[0], self.up[1]
            self.sequence = (self.sequence + 1) & 0xFFFF
            if opcode >= 128:
                name = "%s.%d" % (self.extensions.get(opcode, "extension %d" % opcode), minor)
            else:
                name = CORE_NAMES.get(opcode, "request %d" % opcode)
            if opcode == 98:
                n = self.u16(self.up, 4)
                self.extension_asked[self.sequence] = bytes(self.up[8 : 8 + n]).decode("latin-1")
            self.requests[self.sequence] = (name, time.monotonic(), self.recent)
            self.recent = self.recent[-2:] + [name]
            del self.up[:length]

    def server_bytes(self, data):
        self.down += data
        while True:
            if not self.setup_answered:
                if len(self.down) < 8:
                    return
                size = 8 + self.u16(self.down, 6) * 4
                if len(self.down) < size:
                    return
                del self.down[:size]
                self.setup_answered = True
                continue
            if len(self.down) < 32:
                return
            kind = self.down[0] & 0x7F
            size = 32
            if kind in (1, 35):  # a reply, a generic event: longer than 32 bytes
                size += self.u32(self.down, 4) * 4
            if len(self.down) < size:
                return
            if kind == 1:
                sequence = self.u16(self.down, 2)
                name, asked_at, before = self.requests.get(sequence, ("?", None, []))
                self.counts[name] = self.counts.get(name, 0) + 1
                if self.trace and asked_at is not None:
                    now = time.monotonic()
                    self.trace.write("%.3f %s waited %.1f ms, after %s\n" % (now, name, 1000 * (now - asked_at), " ".join(before)))
                asked = self.extension_asked.pop(sequence, None)
                if asked and self.down[8]:
                    self.extensions[self.down[9]] = asked
            del self.down[:size]


async def pipe(reader, writer, delay, watch):
    """Copies reader to writer, each chunk sent `delay` seconds after it came."""
    queue = asyncio.Queue()

    async def send():
        while True:
            due, chunk = await queue.get()
            if chunk is None:
                break
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(chunk)
            await writer.drain()
        writer.close()

    sender = asyncio.ensure_future(send())
    try:
        while True:
            chunk = await reader.read(65536)
            if not chunk:
                break
            if watch:
                watch(chunk)
            queue.put_nowait((time.monotonic() + delay, chunk))
    finally:
        queue.put_nowait((0, None))
        await sender


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--display", type=int, required=True, help="the display number to relay to")
    parser.add_argument("--listen", type=int, required=True, help="the display number to offer, over TCP")
    parser.add_argument("--delay-ms", type=float, default=30)
    parser.add_argument("--count", action="store_true")
    parser.add_argument("--trace", help="a file to write each reply to: its time, request and wait in ms")
    args = parser.parse_args()
    delay = args.delay_ms / 1000
    counts = {}
    trace = open(args.trace, "w", buffering=1) if args.trace else None

    async def serve(client_reader, client_writer):
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", 6000 + args.display)
        protocol = Protocol(counts, trace) if args.count or trace else None
        await asyncio.gather(
            pipe(client_reader, server_writer, delay, protocol and protocol.client_bytes),
            pipe(server_reader, client_writer, delay, protocol and protocol.server_bytes),
            return_exceptions=True,
        )

    server = await asyncio.start_server(serve, "127.0.0.1", 6000 + args.listen)
    stop = asyncio.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        asyncio.get_running_loop().add_signal_handler(sig, stop.set)
    marked = {}

    def mark():
        marked.update(counts)
        marked["(marked)"] = True

    asyncio.get_running_loop().add_signal_handler(signal.SIGUSR1, mark)
    print("relaying", flush=True)
    await stop.wait()
    server.close()
    if args.count:
        for name, count in sorted(counts.items(), key=lambda item: -item[1]):
            print("%8d %s" % (count, name))
        if marked:
            since = {name: count - marked.get(name, 0) for name, count in counts.items()}
            print("since the mark:")
            for name, count in sorted(since.items(), key=lambda item: -item[1]):
                if count:
                    print("%8d %s" % (count, name))
    sys.stdout.flush()


if __name__ == "__main__":
    asyncio.run(main())
