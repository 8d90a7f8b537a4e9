#!/usr/bin/env python3
"""Measures how long a fresh client takes to get a player slot: connects as the game does (a
Connect padded to 32 bytes every 0.25 s, the value echoed at once), notes the time to the Accept
that gives a slot, leaves, and repeats. Run it by hand against a server in a private network
namespace (tools/junk_flood_run.sh runs it during its flood). --late-ms 5-60 echoes the value
that many milliseconds late (drawn for each echo), as a client across the internet does.

  tools/join_probe.py [--to 127.0.0.1:27015] [--every 2] [--seconds 60] [--give-up 10] [--late-ms 0]
                      [--from 127.0.0.1] [--hold 0]

--from joins from that address of this machine, each time from a new port: after its first join it
is a player coming back after a lost connection; --hold holds each slot that long before leaving.
"""
import argparse
import random
import select
import socket
import struct
import sys
import time

MAGIC = 0x5447
PROTOCOL = 43
CONNECT_BYTES = 32


def connect_datagram(cookie):
    words = [MAGIC | (1 << 16) | (PROTOCOL << 24), cookie >> 32, cookie & 0xFFFFFFFF]
    data = struct.pack("<3I", *words)
    return data + bytes(CONNECT_BYTES - len(data))


class Bits:
    """Fields packed least significant bit first into little-endian 32-bit words."""

    def __init__(self, data):
        self.value = int.from_bytes(data[: len(data) // 4 * 4], "little")
        self.limit = len(data) // 4 * 32
        self.at = 0

    def read(self, bits):
        if self.at + bits > self.limit:
            raise ValueError("short")
        out = (self.value >> self.at) & ((1 << bits) - 1)
        self.at += bits
        return out


def read_accept(data):
    """(admitted, slot, cookie) of an Accept, or None."""
    try:
        bits = Bits(data)
        if bits.read(16) != MAGIC or bits.read(8) != 2:
            return None
        slot = bits.read(8)
        bits.read(32)  # the server's tick
        bits.read(24)  # its build
        cookie = bits.read(32) << 32
        cookie |= bits.read(32)
        admitted = bits.read(1) == 1
        return admitted, slot, cookie
    except ValueError:
        return None


def join_once(target, give_up, late, source="127.0.0.1", hold=0.0):
    """Seconds from the first Connect to the Accept that gives a slot, or None. The slot is held
    `hold` seconds before the client leaves."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((source, 0))
    start = time.monotonic()
    cookie = 0
    last_sent = -1.0
    echo_at = None
    try:
        while time.monotonic() - start < give_up:
            now = time.monotonic()
            if echo_at is not None and now >= echo_at:
                sock.sendto(connect_datagram(cookie), target)
                last_sent = now
                echo_at = None
            elif echo_at is None and now - last_sent >= 0.25:
                sock.sendto(connect_datagram(cookie), target)
                last_sent = now
            wait = 0.01 if echo_at is None else max(0.0, min(0.01, echo_at - now))
            ready, _, _ = select.select([sock], [], [], wait)
            if not ready:
                continue
            data, sender = sock.recvfrom(2048)
            if sender != target:
                continue
            accept = read_accept(data)
            if accept is None:
                continue
            admitted, _, value = accept
            if admitted:
                took = time.monotonic() - start
                time.sleep(hold)
                return took
            cookie = value
            if late[1] <= 0:
                sock.sendto(connect_datagram(cookie), target)  # echo at once, as the game does
                last_sent = time.monotonic()
            elif echo_at is None:
                echo_at = time.monotonic() + random.uniform(late[0], late[1]) / 1000.0
        return None
    finally:
        sock.sendto(struct.pack("<I", MAGIC | (4 << 16)), target)  # leave
        sock.close()


def main():
    parser = argparse.ArgumentParser(description="how long fresh clients take to get a slot")
    parser.add_argument("--to", default="127.0.0.1:27015")
    parser.add_argument("--every", type=float, default=2.0)
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--give-up", type=float, default=10.0)
    parser.add_argument("--late-ms", default="0", help="echo this many ms late: N or LO-HI")
    parser.add_argument("--from", dest="source", default="127.0.0.1", help="the address to join from")
    parser.add_argument("--hold", type=float, default=0.0, help="seconds to hold each slot before leaving")
    args = parser.parse_args()
    low, _, high = args.late_ms.partition("-")
    late = (float(low), float(high or low))
    host, _, port = args.to.rpartition(":")
    target = (host or "127.0.0.1", int(port))
    times = []
    failed = 0
    end = time.monotonic() + args.seconds
    while time.monotonic() < end:
        began = time.monotonic()
        took = join_once(target, args.give_up, late, args.source, args.hold)
        if took is None:
            failed += 1
        else:
            times.append(took)
        time.sleep(max(0.0, args.every - (time.monotonic() - began)))
    if times:
        print("[probe] each join, in order: " + " ".join("%.2f" % t for t in times))
    times.sort()
    if times:
        within = sum(1 for t in times if t <= 1.0)
        print("[probe] %d joins (echo %s ms late): min %.3f s, median %.3f s, max %.3f s; %d within 1 s; %d gave up "
              "after %.0f s" % (len(times), args.late_ms, times[0], times[len(times) // 2], times[-1], within, failed,
                                args.give_up))
    else:
        print("[probe] no join in %.0f s; %d gave up" % (args.seconds, failed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
