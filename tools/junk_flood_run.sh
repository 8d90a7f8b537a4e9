#!/usr/bin/env bash
# The junk-flood experiment, run by hand: a dedicated server with 16 bots-harness clients playing
# in two rooms, then a flood for a while (60,000 datagrams a second for 60 s by default), then a
# quiet spell. Prints the bots' prediction corrections a second before, during and after the
# flood, the server's tick rate during it, the kernel's drops at the server's socket, and how long
# fresh clients took to get a slot before and during the flood (tools/join_probe.py, one join
# every 2 s, and a fresh bots harness of 16 started 10 s into the flood). Runs itself in a private
# network namespace (the game port is fixed), so it needs the rights for `unshare -n`.
#
#   tools/junk_flood_run.sh [build-dir] [flood seconds] [rate] [junk|mixed|old41|requests|echoes]
#
# requests: value requests from ZW_FORGED made-up addresses (default 1000); echoes: one host's
# correct echoes from ZW_ECHO_PORTS ports (default 1000). The probe echoes ZW_LATE_MS late (for
# example 5-60; default 0). ZW_QUIET sets the quiet spells' seconds (default 30). It also reports the
# server's CPU a second per phase (the flood's share is what the intake costs), and for every
# statistics line under 60 ticks a second, what the server's main thread did in that window: the
# milliseconds it ran and the milliseconds it waited for a core (from its schedstat, sampled
# every 50 ms), and the same for the whole flood.
#
# The server runs on the cores ZW_SERVER_CPUS names (default 0,1), at the niceness ZW_SERVER_NICE
# (default 0; -15 keeps the other work of a shared machine from taking its cores; ZW_BOTS_NICE does
# the same for the bots harnesses and ZW_FLOOD_NICE for the flood, default 0), or with
# ZW_SERVER_REALTIME=N at real-time priority N (chrt -f), which a heavily loaded machine needs, beside
# ZW_BUSY_LOOPS busy loops
# (default 2) that keep the machine busy as other work on a host would, on the cores ZW_BUSY_CPUS
# names (default: wherever the system puts them). The flood comes
# from ZW_FLOOD_HOSTS addresses of this machine (default 64; 0 sends from 127.0.0.1), sent by
# ZW_FLOOD_PROCESSES processes (default 4; one sends about 40,000 a second). Besides the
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
forged="${ZW_FORGED:-1000}"
late="${ZW_LATE_MS:-0}"
quiet="${ZW_QUIET:-30}"
sockets=512
if [ "$mix" = echoes ]; then
    sockets="${ZW_ECHO_PORTS:-1000}"
fi
if [ -z "${ZW_FLOOD_NAMESPACE:-}" ]; then
    exec env ZW_FLOOD_NAMESPACE=1 unshare -n "$0" "$build" "$seconds" "$rate" "$mix"
fi
ip link set lo up
logs="$(mktemp -d)"
: > "$logs/server.log"
cd "$build/bin"
# Each server line with the time it was printed.
realtime=()
if [ -n "${ZW_SERVER_REALTIME:-}" ]; then
    realtime=(chrt -f "$ZW_SERVER_REALTIME")
fi
"${realtime[@]}" nice -n "${ZW_SERVER_NICE:-0}" taskset -c "$cpus" ./zellwar --server > >(while IFS= read -r line; do
    echo "$(date +%s.%N) $line"; done > "$logs/server.log") 2>&1 &
server=$!
for _ in $(seq 1 600); do
    grep -q "listening on port" "$logs/server.log" && break
    sleep 0.1
done
nice -n "${ZW_BOTS_NICE:-0}" ./zellwar --bots 16 --bot-rooms 2 --seconds $((quiet * 2 + seconds + 20)) \
    > "$logs/bots.log" 2>&1 &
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
# The server's CPU time so far, in clock ticks (utime + stime).
cpu() { awk '{ print $14 + $15 }' "/proc/$server/stat"; }
mark() {
    echo "$1 $(wc -l < "$logs/bots.log") $(wc -l < "$logs/server.log") $(drops) $(rcvbuf) $(cpu) $(date +%s.%N)" \
        >> "$logs/marks"
}
# The main thread's time on a core and waiting for one (ns), every 50 ms.
( while kill -0 "$server" 2>/dev/null; do
    echo "$(date +%s.%N) $(cat "/proc/$server/task/$server/schedstat" 2>/dev/null)"; sleep 0.05
  done ) > "$logs/sched" 2>/dev/null &
sampler=$!
mark before
python3 "$here/join_probe.py" --seconds $((quiet - 4)) --late-ms "$late" > "$logs/probe_before.log" 2>&1 &
probe=$!
sleep "$quiet"
wait "$probe" || true
mark flood
python3 "$here/join_probe.py" --seconds $((seconds - 4)) --late-ms "$late" > "$logs/probe_during.log" 2>&1 &
probe=$!
( sleep 10; exec nice -n "${ZW_BOTS_NICE:-0}" ./zellwar --bots 16 --bot-rooms 2 --seconds 30 ) \
    > "$logs/fresh_bots.log" 2>&1 &
fresh=$!
nice -n "${ZW_FLOOD_NICE:-0}" python3 "$here/junk_flood.py" --rate "$rate" --sockets "$sockets" --seconds "$seconds" --mix "$mix" --hosts "$hosts" \
    --forged "$forged" --processes "${ZW_FLOOD_PROCESSES:-4}" > "$logs/flood.log" 2>&1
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
kill "$sampler" 2>/dev/null || true
python3 - "$logs" <<'PY'
import os, re, sys
logs = sys.argv[1]
bots = open(logs + "/bots.log").read().splitlines()
server = open(logs + "/server.log").read().splitlines()
marks = {}
for line in open(logs + "/marks"):
    name, b, s, d, r, c, t = line.split()
    marks[name] = (int(b), int(s), int(d), int(r), int(c), float(t))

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
    wall = marks[b][5] - marks[a][5]
    cpu_ms = (marks[b][4] - marks[a][4]) * 1000.0 / os.sysconf("SC_CLK_TCK") / wall if wall > 0 else 0.0
    print("[flood] %s: %d corrections over ~%.0f s (%.2f a second), server %s, %d datagrams dropped at its socket"
          ", RcvbufErrors +%d, server CPU %.0f ms a second" % (label, c, seconds, c / seconds, tick, dropped, rcvbuf,
                                                                cpu_ms))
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
# What the main thread did in each statistics window under 60 ticks a second.
samples = []
for line in open(logs + "/sched"):
    parts = line.split()
    if len(parts) == 4:
        samples.append((float(parts[0]), int(parts[1]), int(parts[2])))
previous = None
for line in server:
    m = re.search(r"\| ([\d.]+)/64 ticks/s", line)
    if not m:
        continue
    at = float(line.split()[0])
    if previous is not None and float(m.group(1)) < 60.0:
        inside = [s for s in samples if previous <= s[0] <= at]
        if len(inside) >= 2:
            steps = [(b[0] - a[0], (b[1] - a[1]) / 1e6, (b[2] - a[2]) / 1e6) for a, b in zip(inside, inside[1:])]
            worst = max(steps, key=lambda s: s[2])
            print("[flood] tick dip %s ticks/s: the main thread ran %.0f ms and waited %.0f ms for a core in %.1f s;"
                  " the longest wait, %.0f ms, came in %.2f s in which it ran %.0f ms | %s"
                  % (m.group(1), sum(s[1] for s in steps), sum(s[2] for s in steps), at - previous, worst[2],
                     worst[0], worst[1], line.split(" ", 1)[1]))
    previous = at
inside = [s for s in samples if marks["flood"][5] + 2 <= s[0] <= marks["after"][5]]
if len(inside) >= 2:
    span = inside[-1][0] - inside[0][0]
    print("[flood] the main thread during the flood: ran %.0f ms and waited %.0f ms for a core a second"
          % ((inside[-1][1] - inside[0][1]) / 1e6 / span, (inside[-1][2] - inside[0][2]) / 1e6 / span))
print("[flood] logs in " + logs)
PY
