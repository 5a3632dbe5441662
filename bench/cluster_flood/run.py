#!/usr/bin/env python3
"""A DX cluster node flooding the real program, and what the flood costs it.

    bench/cluster_flood/run.py BUILD_DIR [--phases 15:0,60:1000,25:0,30:10000,40:0]
                                         [--refresh 10] [--keep] [--program PATH]

Starts a telnet node on a free port of 127.0.0.1, writes a first-start user
data folder whose cluster settings name that node (flood_home), and runs
BUILD_DIR/bin/Kova4 offscreen in a temporary home with the GUI probe
preloaded (libkova_guiprobe.so: every 10 ms an event posted to the GUI
thread, its wait noted). When the program has logged in, the node sends
the phases, SECONDS:SPOTS_PER_SECOND each: valid telnet spots of distinct
calls that resolve through the shipped country file, in batches every
10 ms. Per phase it prints the spots sent and how late the node got them
out (the program reads what it can; TCP holds the rest back), the GUI
thread's event waits (median, p99, max), the GUI thread's CPU in % of a
core, the resident memory's growth over the first phase (its peak, and at
the phase's end), and the spot table's rows and first call after the phase
against the newest calls sent. The goals of a busy band: at 1,000 spots/s
a p99 wait of at most 100 ms and at most 50 % CPU, and at every rate a
growth of at most 150 MB with the table showing the newest spots.
--refresh sets the table's refresh countdown (seconds; the program's own
default is 60), so that the table is reloaded in every phase.
"""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

PREFIXES = ["DL", "G", "F", "I", "EA", "OH", "SM", "OK", "SP", "HA", "YO", "LZ", "ON", "PA", "OE", "JA",
            "VE", "K", "W", "N", "UA", "LU", "PY", "VK", "ZL", "ZS"]
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def call_of(i):
    p = PREFIXES[i % len(PREFIXES)]
    i //= len(PREFIXES)
    d = i % 10
    i //= 10
    s = LETTERS[i % 26] + LETTERS[(i // 26) % 26] + LETTERS[(i // 676) % 26]
    return "%s%d%s" % (p, d, s)


def spot_line(i, hhmm):
    head = ("DX de DL%dAB:" % (i % 10)).ljust(15)
    fq = "%.1f" % (14000.0 + (i % 3500) / 10.0)
    return "%s%9s  %-13s%-31s%sZ JO31\r\n" % (head, fq, call_of(i), "CW 25 dB 28 WPM", hhmm)


class Node:
    def __init__(self, phases):
        self.phases = phases
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.logged_in = threading.Event()
        self.done = threading.Event()
        self.log = []  # (phase, rate, start, end scheduled, end actual, sent, last calls)
        self.error = None

    def serve(self):
        try:
            conn, _ = self.server.accept()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn.sendall(b"Welcome to the bench node\r\nlogin: ")
            got = b""
            conn.settimeout(120)
            while b"\r\n" not in got:
                chunk = conn.recv(4096)
                if not chunk:
                    raise RuntimeError("the program closed the connection at the login")
                got += chunk
            conn.settimeout(None)
            threading.Thread(target=self.drain, args=(conn,), daemon=True).start()
            conn.sendall(b"Hello DL1TST\r\n")
            self.logged_in.set()
            n = 0
            for k, (seconds, rate) in enumerate(self.phases):
                start = time.time()
                sent = 0
                last = []
                ticks = seconds * 100
                for t in range(ticks):
                    due = start + (t + 1) / 100.0
                    delay = due - time.time()
                    if delay > 0:
                        time.sleep(delay)
                    want = rate * (t + 1) // 100 - sent
                    if want <= 0:
                        continue
                    hhmm = time.strftime("%H%M", time.gmtime())
                    batch = "".join(spot_line(n + j, hhmm) for j in range(want))
                    conn.sendall(batch.encode("ascii"))
                    last = [call_of(n + j) for j in range(max(0, want - 100), want)]
                    n += want
                    sent += want
                self.log.append((k, rate, start, start + seconds, time.time(), sent, last))
        except Exception as e:  # noqa: BLE001 - reported by the driver
            self.error = str(e)
        finally:
            self.done.set()

    def drain(self, conn):
        try:
            while conn.recv(65536):
                pass
        except OSError:
            pass


def cpu_ticks(path):
    try:
        with open(path) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError):
        return None


def rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def percentile(values, q):
    if not values:
        return float("nan")
    v = sorted(values)
    return v[min(len(v) - 1, int(q * len(v)))]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--phases", default="15:0,60:1000,25:0,30:10000,40:0")
    ap.add_argument("--refresh", type=int, default=10)
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--program", help="the program to run (default BUILD_DIR/bin/Kova4), e.g. an older build's")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.abspath(args.program) if args.program else os.path.join(build, "bin", "Kova4")
    probe = os.path.join(build, "bench", "libkova_guiprobe.so")
    homer = os.path.join(build, "bench", "flood_home")
    for f in (program, probe, homer):
        if not os.path.exists(f):
            sys.exit("%s not built" % f)
    phases = [tuple(int(x) for x in p.split(":")) for p in args.phases.split(",")]

    scratch = tempfile.mkdtemp(prefix="kova4-flood.")
    env = dict(os.environ)
    for k in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        d = os.path.join(scratch, k.lower())
        os.makedirs(d, mode=0o700)
        env[k] = d
    env.update(QT_QPA_PLATFORM="offscreen", LANG="C.UTF-8")
    env.pop("DISPLAY", None)
    node = Node(phases)
    out = subprocess.run([homer, str(node.port), str(args.refresh)], env=env, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("flood_home failed: " + out.stderr)
    probe_out = os.path.join(scratch, "probe.txt")
    env_run = dict(env, LD_PRELOAD=probe, KOVA_GUIPROBE_OUT=probe_out)
    threading.Thread(target=node.serve, daemon=True).start()
    proc = subprocess.Popen([program], env=env_run, stdout=open(os.path.join(scratch, "program.log"), "w"),
                            stderr=subprocess.STDOUT)
    samples = []  # (wall, rss MB, GUI thread ticks)
    stop = threading.Event()

    def sample():
        stat = "/proc/%d/task/%d/stat" % (proc.pid, proc.pid)
        while not stop.is_set():
            samples.append((time.time(), rss_mb(proc.pid), cpu_ticks(stat)))
            time.sleep(0.5)

    threading.Thread(target=sample, daemon=True).start()
    try:
        if not node.logged_in.wait(120):
            sys.exit("the program did not log in to the node")
        print("# %s UTC, %d cores, load %s; node on port %d; table refresh %d s" % (
            time.strftime("%F %T", time.gmtime()), os.cpu_count(), open("/proc/loadavg").read().split()[0],
            node.port, args.refresh))
        node.done.wait()
        time.sleep(2)
    finally:
        stop.set()
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if node.error:
        print("node: " + node.error)

    epoch = None
    waits = []
    tables = []
    with open(probe_out) as f:
        for line in f:
            p = line.split()
            if p[0] == "S":
                epoch = int(p[1]) / 1000.0
            elif p[0] == "L":
                waits.append((epoch + int(p[1]) / 1000.0, int(p[2]) / 1000.0))
            elif p[0] == "T":
                tables.append((epoch + int(p[1]) / 1000.0, p[2:]))
    ticks = os.sysconf("SC_CLK_TCK")
    base = [s[1] for s in samples if node.log and s[0] < node.log[0][3] and s[1]]
    base_rss = base[-1] if base else float("nan")
    print("resident memory before the flood: %.0f MB" % base_rss)
    for k, rate, start, end, end_actual, sent, last in node.log:
        w = [x[1] for x in waits if start <= x[0] < end_actual]
        cs = [s for s in samples if start <= s[0] <= end_actual and s[2] is not None]
        cpu = (100.0 * (cs[-1][2] - cs[0][2]) / ticks / (cs[-1][0] - cs[0][0])) if len(cs) > 1 else float("nan")
        rss = [s[1] for s in samples if start <= s[0] <= end_actual and s[1]]
        peak = max(rss) if rss else float("nan")
        at_end = rss[-1] if rss else float("nan")
        # A flood: the table as the quiet phase after it leaves it; a quiet
        # phase: the table at its end.
        if rate:
            until = node.log[k + 1][4] if k + 1 < len(node.log) else float("inf")
            after = [t for t in tables if end_actual <= t[0] < until]
        else:
            after = [t for t in tables if start <= t[0] <= end_actual]
        shown = after[-1][1] if after else []
        rows = shown[0] if shown else "-"
        first = shown[1] if len(shown) > 1 else "-"
        newest = "yes" if (rate == 0 or first in last) else "NO"
        print("phase %d: %5d spots/s for %3.0f s: sent %7d (%+.1f s late); GUI waits median %6.1f ms, p99 %7.1f ms, "
              "max %7.1f ms; GUI CPU %5.1f %%; RSS peak %+6.0f MB, at end %+6.0f MB; table %s rows, first %s%s" % (
                  k, rate, end - start, sent, end_actual - end, percentile(w, 0.5), percentile(w, 0.99),
                  max(w) if w else float("nan"), cpu, peak - base_rss, at_end - base_rss, rows, first,
                  "" if rate == 0 else (" (newest sent: %s)" % newest)))
    if args.keep:
        print("kept: " + scratch)
    else:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
