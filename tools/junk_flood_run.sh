#!/usr/bin/env bash
# The junk-flood experiment, run by hand: a dedicated server with 16 bots-harness clients playing
# in two rooms, then a flood for a while (60,000 datagrams a second for 60 s by default), then a
# quiet spell. Prints the bots' prediction corrections a second before, during and after the
# flood, the server's tick rate during it, the kernel's drops at the server's socket, and how long
# fresh clients took to get a slot before and during the flood (tools/join_probe.py, one join
# every 2 s, and a fresh bots harness of 16 started 10 s into the flood). Runs itself in a private
# network namespace (the game port is fixed), so it needs the rights for `unshare -n`.
#
#   tools/junk_flood_run.sh [build-dir] [flood seconds] [rate] [junk|mixed|old41]
#
# The server runs on the cores ZW_SERVER_CPUS names (default 0,1), beside ZW_BUSY_LOOPS busy loops
# (default 2) that keep the machine busy as other work on a host would, on the cores ZW_BUSY_CPUS
# names (default: wherever the system puts them). The flood comes
# from ZW_FLOOD_HOSTS addresses of this machine (default 64; 0 sends from 127.0.0.1). Besides the
# drops at the server's socket it reports the namespace's RcvbufErrors (/proc/net/snmp) per phase.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
seconds="${2:-60}"
rate="${3:-60000}"
mix="${4:-junk}"
cpus="${ZW_SERVER_CPUS:-0,1}"
busy="${ZW_BUSY_LOOPS:-2}"
hosts="${ZW_FLOOD_HOSTS:-64}"
if [ -z "${ZW_FLOOD_NAMESPACE:-}" ]; then
    exec env ZW_FLOOD_NAMESPACE=1 unshare -n "$0" "$build" "$seconds" "$rate" "$mix"
fi
ip link set lo up
logs="$(mktemp -d)"
cd "$build/bin"
quiet=30
taskset -c "$cpus" ./zellwar --server > "$logs/server.log" 2>&1 &
server=$!
for _ in $(seq 1 600); do
    grep -q "listening on port" "$logs/server.log" && break
    sleep 0.1
done
./zellwar --bots 16 --bot-rooms 2 --seconds $((quiet * 2 + seconds + 20)) > "$logs/bots.log" 2>&1 &
bots=$!
sleep 20  # connect, make the rooms, start the matches
loops=()
for _ in $(seq 1 "$busy"); do
    if [ -n "${ZW_BUSY_CPUS:-}" ]; then
        taskset -c "$ZW_BUSY_CPUS" sh -c 'while :; do :; done' &
    else
        sh -c 'while :; do :; done' &
    fi
    loops+=($!)
done
# The kernel's count of datagrams dropped at the server's full socket (port 27015 is 6987 in hex).
drops() { awk '$2 ~ /:6987$/ { print $NF }' /proc/net/udp | head -1; }
# The namespace's count of datagrams the kernel dropped for a full receive buffer, any socket.
rcvbuf() { awk '/^Udp:/ { if (!n) { for (i = 1; i <= NF; i++) if ($i == "RcvbufErrors") c = i; n = 1 } else print $c }' /proc/net/snmp; }
mark() { echo "$1 $(wc -l < "$logs/bots.log") $(wc -l < "$logs/server.log") $(drops) $(rcvbuf)" >> "$logs/marks"; }
mark before
python3 "$here/join_probe.py" --seconds $((quiet - 4)) > "$logs/probe_before.log" 2>&1 &
probe=$!
sleep "$quiet"
wait "$probe" || true
mark flood
python3 "$here/join_probe.py" --seconds $((seconds - 4)) > "$logs/probe_during.log" 2>&1 &
probe=$!
( sleep 10; exec ./zellwar --bots 16 --bot-rooms 2 --seconds 30 ) > "$logs/fresh_bots.log" 2>&1 &
fresh=$!
python3 "$here/junk_flood.py" --rate "$rate" --sockets 512 --seconds "$seconds" --mix "$mix" --hosts "$hosts" \
    > "$logs/flood.log" 2>&1
mark after
wait "$probe" || true
wait "$fresh" || true
sleep "$quiet"
mark end
for loop in "${loops[@]}"; do
    kill "$loop" 2>/dev/null || true
done
kill -TERM "$bots" 2>/dev/null || true
wait "$bots" || true
kill -TERM "$server"
wait "$server" || true
python3 - "$logs" <<'PY'
import re, sys
logs = sys.argv[1]
bots = open(logs + "/bots.log").read().splitlines()
server = open(logs + "/server.log").read().splitlines()
marks = {}
for line in open(logs + "/marks"):
    name, b, s, d, r = line.split()
    marks[name] = (int(b), int(s), int(d), int(r))

def corrections(upto):
    value = 0
    for line in bots[:upto]:
        m = re.search(r"\| (\d+) corrections", line)
        if m:
            value = int(m.group(1))
    return value

def ticks(start, end):
    rates = [float(m.group(1)) for line in server[start:end]
             for m in [re.search(r"\| ([\d.]+)/64 ticks/s", line)] if m]
    return rates

phases = [("before the flood", "before", "flood"), ("during the flood", "flood", "after"),
          ("after the flood", "after", "end")]
for label, a, b in phases:
    c = corrections(marks[b][0]) - corrections(marks[a][0])
    lines = [l for l in bots[marks[a][0]:marks[b][0]] if "corrections" in l]
    seconds = 2.0 * max(len(lines), 1)
    rates = ticks(marks[a][1], marks[b][1])
    tick = "ticks/s min %.1f mean %.1f" % (min(rates), sum(rates) / len(rates)) if rates else "no tick lines"
    dropped = marks[b][2] - marks[a][2]
    rcvbuf = marks[b][3] - marks[a][3]
    print("[flood] %s: %d corrections over ~%.0f s (%.2f a second), server %s, %d datagrams dropped at its socket"
          ", RcvbufErrors +%d" % (label, c, seconds, c / seconds, tick, dropped, rcvbuf))
connected = [l for l in bots if "connected," in l]
print("[flood] last bots line: " + (connected[-1] if connected else "none"))
for line in server:
    if "refused" in line and "[server]" in line:
        print("[flood] a summary line: " + line)
        break
for name in ("flood", "probe_before", "probe_during"):
    for line in open(logs + "/" + name + ".log").read().splitlines():
        if line.startswith("[flood]") or line.startswith("[probe]"):
            print("[flood] %s: %s" % (name.replace("_", " "), line))
fresh = open(logs + "/fresh_bots.log").read().splitlines()
status = [l for l in fresh if "connected," in l]
full = next((i for i, l in enumerate(status) if l.startswith("[bots] 16/16 connected")), None)
print("[flood] fresh harness of 16 started 10 s into the flood: " +
      ("16/16 connected by its status line %d (every 2 s)" % (full + 1) if full is not None else
       "never 16/16; its lines: " + " / ".join(status[:4])))
for line in server:
    if "listening on port" in line:
        print("[flood] " + line)
print("[flood] logs in " + logs)
PY
