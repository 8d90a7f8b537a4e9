#!/usr/bin/env python3
"""Floods a game server's UDP port with junk from many sockets, as a stranger on the internet
could: random bytes, empty datagrams, messages with the game's magic from addresses that hold no
slot, and Connects that speak another protocol. Run it by hand against a server in a private
network namespace (tools/junk_flood_run.sh does the whole experiment).

  tools/junk_flood.py [--to 127.0.0.1:27015] [--rate 60000] [--sockets 512] [--seconds 60]
                      [--processes 4] [--mix junk|mixed|old41|requests|echoes] [--hosts 0] [--forged 1000]

--hosts N binds the sockets to N addresses of this machine (127.0.2.1 and on) instead of
127.0.0.1, as a flood from N hosts (old41 is a flood of protocol-41 Connects, 4 bytes each).
requests: padded Connects that ask for the value, each from one of --forged N made-up addresses
(127.64.0.0 and on), written with their own IP headers on a raw socket (needs root).
echoes: one real host (127.0.3.1) asks the value for each of its --sockets ports, then sends each
port's correct echo, round and round; nothing is forged.
turns: --turn-addresses N real addresses (127.4.0.1 and on, one port each) take turns at slots:
each asks its value, echoes it, and leaves at once when admitted, then echoes again, round and
round at --rate echoes a second in all; nothing is forged.
"""
import argparse
import multiprocessing
import os
import random
import select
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


def checksum(header):
    total = sum(struct.unpack("!%dH" % (len(header) // 2), header))
    total = (total >> 16) + (total & 0xFFFF)
    total += total >> 16
    return ~total & 0xFFFF


def forged_datagram(source, target, payload):
    """An IPv4 datagram with its UDP header, from a made-up address (the UDP checksum left 0)."""
    length = 20 + 8 + len(payload)
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, length, 0, 0, 64, socket.IPPROTO_UDP, 0, source,
                         socket.inet_aton(target[0]))
    header = header[:10] + struct.pack("!H", checksum(header)) + header[12:]
    return header + struct.pack("!HHHH", 40000 + source[3], target[1], 8 + len(payload), 0) + payload


def forged_requests(index, target, rate, seconds, counter, forged):
    raw = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
    raw.setsockopt(socket.IPPROTO_IP, socket.IP_HDRINCL, 1)
    raw.setblocking(False)
    request = struct.pack("<III", MAGIC | (1 << 16) | (43 << 24), 0, 0)
    request += bytes(32 - len(request))
    packets = []
    for n in range(index, forged, 4 if forged >= 4 else 1):
        source = bytes((127, 64 + (n >> 16), (n >> 8) & 0xFF, n & 0xFF))
        packets.append(forged_datagram(source, target, request))
    return pace(rate, seconds, counter, lambda i: raw.sendto(packets[i % len(packets)], target))


def echoes_of_one_host(index, target, rate, sockets, seconds, counter, first):
    socks = []
    for n in range(sockets):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setblocking(False)
        s.bind(("127.0.3.1", 0))
        socks.append(s)
    request = struct.pack("<III", MAGIC | (1 << 16) | (43 << 24), 0, 0) + bytes(20)
    values = {}
    give_up = time.monotonic() + 10.0
    while len(values) < len(socks) and time.monotonic() < give_up:
        for n, s in enumerate(socks):
            if n not in values:
                try:
                    s.sendto(request, target)
                except OSError:
                    pass
        time.sleep(0.05)
        for n, s in enumerate(socks):
            try:
                while True:
                    data = s.recv(2048)
                    # Fields least significant bit first: magic, type, slot, tick, build, value.
                    bits = int.from_bytes(data[: len(data) // 4 * 4], "little")
                    if len(data) >= 20 and bits & 0xFFFFFF == MAGIC | (2 << 16):
                        at = 16 + 8 + 8 + 32 + 24
                        values[n] = ((bits >> at) & 0xFFFFFFFF) << 32 | (bits >> (at + 32)) & 0xFFFFFFFF
            except OSError:
                pass
    echoes = {}
    for n, value in values.items():
        echoes[n] = struct.pack("<III", MAGIC | (1 << 16) | (43 << 24), value >> 32, value & 0xFFFFFFFF) + bytes(20)
    ready = sorted(echoes)
    if not ready:
        return 0

    def send(i):
        n = ready[i % len(ready)]
        socks[n].sendto(echoes[n], target)
        if i % 4096 == 0:
            for s in socks:  # keep the replies from piling up
                try:
                    while True:
                        s.recv(2048)
                except OSError:
                    pass
    return pace(rate, seconds, counter, send)


def read_value(data):
    """(admitted, value) of an Accept, or None. Fields least significant bit first: magic, type,
    slot, tick, build, value, admitted."""
    bits = int.from_bytes(data[: len(data) // 4 * 4], "little")
    if len(data) < 20 or bits & 0xFFFFFF != MAGIC | (2 << 16):
        return None
    at = 16 + 8 + 8 + 32 + 24
    value = ((bits >> at) & 0xFFFFFFFF) << 32 | (bits >> (at + 32)) & 0xFFFFFFFF
    return (bits >> (at + 64)) & 1 == 1, value


def addresses_taking_turns(index, target, rate, addresses, seconds, counter, first, admissions):
    socks = []
    for n in range(first, first + addresses):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setblocking(False)
        s.bind(("127.4.%d.%d" % ((n + 1) // 256, (n + 1) % 256), 0))
        socks.append(s)
    request = struct.pack("<III", MAGIC | (1 << 16) | (43 << 24), 0, 0) + bytes(20)
    leave = struct.pack("<I", MAGIC | (4 << 16))
    connects = [request] * len(socks)
    admitted = [0]

    def read(s, n):
        try:
            while True:
                accept = read_value(s.recv(2048))
                if accept is None:
                    continue
                if accept[0]:
                    s.sendto(leave, target)  # leaves at once, and takes its turn again
                    admitted[0] += 1
                connects[n] = struct.pack("<III", MAGIC | (1 << 16) | (43 << 24), accept[1] >> 32,
                                          accept[1] & 0xFFFFFFFF) + bytes(20)
        except OSError:
            pass

    # Replies are read as they come, not only at a socket's next turn to send, so that an admitted
    # address leaves at once however many take turns.
    poller = select.epoll()
    by_fd = {}
    for n, s in enumerate(socks):
        poller.register(s.fileno(), select.EPOLLIN)
        by_fd[s.fileno()] = n

    def send(i):
        if i % 16 == 0:
            for fd, _ in poller.poll(0):
                read(socks[by_fd[fd]], by_fd[fd])
        n = i % len(socks)
        socks[n].sendto(connects[n], target)

    pace(rate, seconds, counter, send)
    with admissions.get_lock():
        admissions.value += admitted[0]


def pace(rate, seconds, counter, send):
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
                send(i)
            except (BlockingIOError, OSError):
                pass  # a full send buffer loses the datagram, as a flood would
            i += 1
            sent += 1
    with counter.get_lock():
        counter.value += sent
    return sent


def flood(index, target, rate, sockets, seconds, counter, mix="junk", hosts=0, first=0, forged=1000,
          turns=(0, 0, None)):
    if mix == "turns":
        addresses_taking_turns(index, target, rate, turns[1], seconds, counter, turns[0], turns[2])
        return
    if mix == "requests":
        forged_requests(index, target, rate, seconds, counter, forged)
        return
    if mix == "echoes":
        echoes_of_one_host(index, target, rate, sockets, seconds, counter, first)
        return
    socks = []
    for n in range(sockets):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setblocking(False)
        host = "127.0.0.1" if hosts <= 0 else "127.0.2.%d" % ((first + n) % hosts + 1)
        s.bind((host, 0))
        socks.append(s)
    makers = {"mixed": mixed_datagrams, "old41": old41_datagrams, "junk": junk_datagrams}
    datagrams = makers[mix](index + 1)

    def send(i):
        socks[i % sockets].sendto(datagrams[i % len(datagrams)], target)

    pace(rate, seconds, counter, send)


def main():
    parser = argparse.ArgumentParser(description="junk flood against a game server's UDP port")
    parser.add_argument("--to", default="127.0.0.1:27015")
    parser.add_argument("--rate", type=int, default=60000, help="datagrams a second in all")
    parser.add_argument("--sockets", type=int, default=512)
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--processes", type=int, default=4)
    parser.add_argument("--mix", choices=("junk", "mixed", "old41", "requests", "echoes", "turns"), default="junk",
                        help="junk: small junk and Connects; mixed: adds truncated headers, 1,201-8,000-byte "
                        "datagrams and Connects of protocols 41, 42 and 43; old41: protocol-41 Connects only")
    parser.add_argument("--hosts", type=int, default=0, help="send from this many addresses (0: 127.0.0.1)")
    parser.add_argument("--forged", type=int, default=1000, help="made-up source addresses of the requests mix")
    parser.add_argument("--turn-addresses", type=int, default=2000, help="real addresses of the turns mix")
    args = parser.parse_args()
    host, _, port = args.to.rpartition(":")
    target = (host or "127.0.0.1", int(port))
    processes = max(1, args.processes)
    counter = multiprocessing.Value("Q", 0)
    admissions = multiprocessing.Value("Q", 0)
    share = max(1, args.turn_addresses // processes)
    workers = [
        multiprocessing.Process(
            target=flood,
            args=(i, target, args.rate // processes, max(1, args.sockets // processes), args.seconds, counter,
                  args.mix, args.hosts, i * max(1, args.sockets // processes), args.forged,
                  (i * share, share, admissions)),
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
    if args.mix == "turns":
        # An echo already on its way when its address was admitted gets that slot's Accept again:
        # the server's log counts the admissions themselves.
        print("[flood] %d addresses taking turns got %d Accepts that give a slot (%.1f a second)"
              % (share * processes, admissions.value, admissions.value / elapsed if elapsed > 0 else 0.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
