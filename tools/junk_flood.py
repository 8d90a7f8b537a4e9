#!/usr/bin/env python3
"""Floods a game server's UDP port with junk from many sockets, as a stranger on the internet
could: random bytes, empty datagrams, messages with the game's magic from addresses that hold no
slot, and Connects that speak another protocol. Run it by hand against a server in a private
network namespace (tools/junk_flood_run.sh does the whole experiment).

  tools/junk_flood.py [--to 127.0.0.1:27015] [--rate 60000] [--sockets 512] [--seconds 60]
                      [--processes 4] [--mix junk|mixed|old41] [--hosts 0]

--hosts N binds the sockets to N addresses of this machine (127.0.2.1 and on) instead of
127.0.0.1, as a flood from N hosts (old41 is a flood of protocol-41 Connects, 4 bytes each).
"""
import argparse
import multiprocessing
import os
import random
import socket
import struct
import sys
import time

MAGIC = 0x5447


def junk_datagrams(seed):
    rng = random.Random(seed)
    out = []
    for i in range(4096):
        kind = i % 8
        if kind < 4:
            out.append(bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 64))))
        elif kind < 6:
            # The magic and a message type a player would send, with a random body.
            head = struct.pack("<I", MAGIC | (rng.randint(4, 26) << 16) | (rng.getrandbits(8) << 24))
            out.append(head + bytes(rng.getrandbits(8) for _ in range(4 * rng.randint(0, 15))))
        elif kind == 6:
            out.append(struct.pack("<I", MAGIC | (1 << 16) | (40 << 24)))  # Connect, protocol 40
        else:
            out.append(b"")
    return out


def mixed_datagrams(seed):
    """The mixed flood, a fifth each: random bytes, truncated headers, datagrams longer than a game
    datagram may be (1,201 to 8,000 bytes), Connects of protocols 41 and 42 (4 and 12 bytes), and
    Connects of protocol 43 (32 bytes) that ask for the value or echo a made-up one."""
    rng = random.Random(seed)
    out = []
    header = struct.pack("<I", MAGIC | (1 << 16) | (41 << 24))
    for i in range(4096):
        kind = i % 5
        if kind == 0:
            out.append(bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 64))))
        elif kind == 1:
            cut = rng.randint(1, 3)
            out.append(header[:cut] if rng.random() < 0.5 else header + header[:cut])
        elif kind == 2:
            out.append(os.urandom(rng.randint(1201, 8000)))
        elif kind == 3:
            if rng.random() < 0.5:
                out.append(header)
            else:
                out.append(struct.pack("<III", MAGIC | (1 << 16) | (42 << 24), 0, 0))
        else:
            cookie = 0 if rng.random() < 0.5 else rng.getrandbits(64)
            head = struct.pack("<III", MAGIC | (1 << 16) | (43 << 24), cookie >> 32, cookie & 0xFFFFFFFF)
            out.append(head + bytes(32 - len(head)))
    return out


def old41_datagrams(seed):
    """Protocol-41 Connects, 4 bytes each: no round trip, forgeable from any address."""
    return [struct.pack("<I", MAGIC | (1 << 16) | (41 << 24))]


def flood(index, target, rate, sockets, seconds, counter, mix="junk", hosts=0, first=0):
    socks = []
    for n in range(sockets):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setblocking(False)
        host = "127.0.0.1" if hosts <= 0 else "127.0.2.%d" % ((first + n) % hosts + 1)
        s.bind((host, 0))
        socks.append(s)
    makers = {"mixed": mixed_datagrams, "old41": old41_datagrams, "junk": junk_datagrams}
    datagrams = makers[mix](index + 1)
    sent = 0
    start = time.monotonic()
    end = start + seconds
    batch = max(1, rate // 1000)  # paced in millisecond batches
    i = 0
    while True:
        now = time.monotonic()
        if now >= end:
            break
        due = int((now - start) * rate)
        if sent >= due:
            time.sleep(0.0005)
            continue
        for _ in range(min(batch, due - sent)):
            try:
                socks[i % sockets].sendto(datagrams[i % len(datagrams)], target)
            except (BlockingIOError, OSError):
                pass  # a full send buffer loses the datagram, as a flood would
            i += 1
            sent += 1
    with counter.get_lock():
        counter.value += sent


def main():
    parser = argparse.ArgumentParser(description="junk flood against a game server's UDP port")
    parser.add_argument("--to", default="127.0.0.1:27015")
    parser.add_argument("--rate", type=int, default=60000, help="datagrams a second in all")
    parser.add_argument("--sockets", type=int, default=512)
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--processes", type=int, default=4)
    parser.add_argument("--mix", choices=("junk", "mixed", "old41"), default="junk",
                        help="junk: small junk and Connects; mixed: adds truncated headers, 1,201-8,000-byte "
                        "datagrams and Connects of protocols 41, 42 and 43; old41: protocol-41 Connects only")
    parser.add_argument("--hosts", type=int, default=0, help="send from this many addresses (0: 127.0.0.1)")
    args = parser.parse_args()
    host, _, port = args.to.rpartition(":")
    target = (host or "127.0.0.1", int(port))
    processes = max(1, args.processes)
    counter = multiprocessing.Value("Q", 0)
    workers = [
        multiprocessing.Process(
            target=flood,
            args=(i, target, args.rate // processes, max(1, args.sockets // processes), args.seconds, counter,
                  args.mix, args.hosts, i * max(1, args.sockets // processes)),
        )
        for i in range(processes)
    ]
    started = time.monotonic()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    elapsed = time.monotonic() - started
    print("[flood] sent %d datagrams from %d sockets in %.1f s (%.0f a second)"
          % (counter.value, args.sockets, elapsed, counter.value / elapsed if elapsed > 0 else 0.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
