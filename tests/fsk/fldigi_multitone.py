#!/usr/bin/env python3
"""Olivia and Contestia against fldigi, one preset and one direction a run.

    fldigi_multitone.py ENCODE DECODE MODE TONES BW DIRECTION [OPTIONS]

MODE is OLIVIA or CONTESTI (our plug-in), DIRECTION "to-fldigi" (our
mtfsk_encode WAV at 1500 Hz, played into the null sink, must appear whole in
fldigi's received text) or "from-fldigi" (fldigi's transmission recorded
from the monitor must decode in mtfsk_decode to exactly the text).
--offset H: the peer sits H half spacings above our centre.
--snr DB: white noise (sox) at DB in 3 kHz is mixed into the WAV that is
played or decoded; the noise before and after the signal may decode as a few
characters, so then the text must come through whole as one unbroken
substring. --save-wav PATH keeps a copy of that WAV.
Runs inside tests/common/with-fldigi (null sink at 8000 Hz); starts fldigi with a config written
before its first start and stops it (and everything else it started) by pid.
Prints "PASS:"/"FAIL:" lines and a result line for the run table.
"""
import argparse, array, os, re, shutil, signal, socket, subprocess, sys, tempfile, time, wave, xmlrpc.client

CENTRE = 1500.0
RATE = 8000


def fail(msg):
    print("FAIL: " + msg, flush=True)
    return 1


def free_ports(n):
    socks = []
    for _ in range(n):
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        socks.append(s)
    ports = [s.getsockname()[1] for s in socks]
    for s in socks:
        s.close()
    return ports


def fldigi_name(mode, tones, bw):
    kind = "OLIVIA" if mode == "OLIVIA" else "Cont"
    bwname = "%dK" % (bw // 1000) if bw >= 1000 else str(bw)
    return "%s-%d/%s" % (kind, tones, bwname)


class Peer:
    def __init__(self, work):
        self.work = work
        self.proc = None
        self.rpc = None

    def start(self):
        cfg = os.path.join(self.work, "cfg")
        os.makedirs(cfg)
        # With a config in place fldigi skips its first-run wizard, which
        # would keep its XML-RPC server from starting.
        with open(os.path.join(cfg, "fldigi_def.xml"), "w") as f:
            f.write("<FLDIGI_DEFS>\n<AUDIOIO>2</AUDIOIO>\n"
                    "<PULSESERVER>unix:%s/native</PULSESERVER>\n"
                    "<CONFIRMEXIT>0</CONFIRMEXIT>\n<SAVECONFIG>0</SAVECONFIG>\n"
                    "<CHECK_FOR_UPDATES>0</CHECK_FOR_UPDATES>\n<KMLSERVER_ENABLED>0</KMLSERVER_ENABLED>\n"
                    "<RECEIVERSID>0</RECEIVERSID>\n<TRANSMITRSID>0</TRANSMITRSID>\n"
                    # No start and stop tones before and after Contestia:
                    # at its default threshold our receiver takes them for
                    # a few characters.
                    "<CONTESTIASTARTTONES>0</CONTESTIASTARTTONES>\n"
                    "<TX_TIMEOUT>30</TX_TIMEOUT>\n%s\n</FLDIGI_DEFS>\n" % (
                        os.environ["PULSE_RUNTIME_PATH"], os.environ.get("KOVA_FLDIGI_CONFIG_EXTRA", "")))
        xport, aport, kport, koport = free_ports(4)
        log = open(os.path.join(self.work, "fldigi.log"), "w")
        self.proc = subprocess.Popen(
            ["fldigi", "--config-dir", cfg + "/", "--home-dir", self.work + "/",
             "--xmlrpc-server-address", "127.0.0.1", "--xmlrpc-server-port", str(xport),
             "--arq-server-port", str(aport), "--kiss-server-port-io", str(kport),
             "--kiss-server-port-o", str(koport),
             "--rx-ipc-key", str(0x4000 + xport % 4096), "--tx-ipc-key", str(0x5000 + xport % 4096)],
            stdout=log, stderr=subprocess.STDOUT)
        self.rpc = xmlrpc.client.ServerProxy("http://127.0.0.1:%d/" % xport, allow_none=True)
        t0 = time.time()
        while time.time() - t0 < 40:
            try:
                return self.rpc.fldigi.name_version()
            except (OSError, xmlrpc.client.Error):
                if self.proc.poll() is not None:
                    break
                time.sleep(0.2)
        raise RuntimeError("fldigi's XML-RPC server did not answer")

    def stop(self):
        if not self.proc or self.proc.poll() is not None:
            return
        try:
            self.rpc.fldigi.terminate(0)
        except (OSError, xmlrpc.client.Error):
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def setup(self, name, carrier, squelch):
        names = self.rpc.modem.get_names()
        if name not in names:
            raise RuntimeError("fldigi knows no mode %s" % name)
        self.rpc.modem.set_by_name(name)
        time.sleep(0.5)
        self.rpc.modem.set_carrier(int(round(carrier)))
        self.rpc.main.set_squelch(bool(squelch))
        time.sleep(0.3)

    def received(self):
        n = self.rpc.text.get_rx_length()
        return self.rpc.text.get_rx(0, n).data if n else b""


def signal_rms(path):
    """RMS (full scale 1) of a mono 16-bit WAV between its first and last
    sample above 1 % of its peak: the signal without the silence around it,
    as bench/mtfsk_loop measures the signal it sets the noise against."""
    with wave.open(path) as w:
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    floor = max((abs(x) for x in data), default=0) / 100.0
    inside = [i for i, x in enumerate(data) if abs(x) > floor]
    if not inside:
        raise RuntimeError("%s holds no signal" % path)
    span = data[inside[0]:inside[-1] + 1]
    return (sum(float(x) * x for x in span) / len(span)) ** 0.5 / 32768.0


def add_noise(src, dst, snr, work):
    """Mixes white noise at snr dB in 3 kHz into src."""
    quiet = os.path.join(work, "quiet.wav")
    subprocess.run(["sox", src, quiet, "vol", "0.05"], check=True)
    sig = signal_rms(quiet)
    dur = subprocess.run(["soxi", "-D", quiet], capture_output=True, text=True, check=True).stdout.strip()
    white = os.path.join(work, "white.wav")
    subprocess.run(["sox", "-R", "-n", "-r", str(RATE), "-b", "16", "-c", "1", white,
                    "synth", dur, "whitenoise", "vol", "0.1"], check=True)
    stat = subprocess.run(["sox", white, "-n", "stat"], capture_output=True, text=True)
    wrms = float(re.search(r"RMS\s+amplitude:\s+([0-9.]+)", stat.stderr).group(1))
    # White noise of variance v holds v * 3000 / (rate / 2) of its power in 3 kHz.
    v = sig * sig / (10 ** (snr / 10.0) * 6000.0 / RATE)
    gain = v ** 0.5 / wrms
    subprocess.run(["sox", "-m", "-v", "1", quiet, "-v", "%.6f" % gain, white, dst], check=True)


def record(peer, text, a, work, attempt):
    """fldigi sends text; the monitor of the null sink is recorded to a WAV."""
    raw = os.path.join(work, "rec%d.raw" % attempt)
    with open(raw, "wb") as f:
        parec = subprocess.Popen(["parec", "--device=kova_null.monitor", "--rate=%d" % RATE,
                                  "--channels=1", "--format=s16le", "--raw"], stdout=f)
    try:
        time.sleep(0.5)
        peer.rpc.text.clear_tx()
        peer.rpc.text.add_tx(text + "^r")  # ^r: back to receive after the text
        peer.rpc.main.tx()
        t0, seen_tx = time.time(), False
        while time.time() - t0 < 60 + 40 * len(text) * a.tones / a.bw * 8:
            state = peer.rpc.main.get_trx_state()
            if state == "TX":
                seen_tx = True
            elif seen_tx or time.time() - t0 > 8:
                break
            time.sleep(0.1)
        if not seen_tx:
            raise RuntimeError("fldigi did not transmit")
        time.sleep(1.5)  # the tail drains into the monitor
    finally:
        parec.send_signal(signal.SIGINT)
        try:
            parec.wait(10)
        except subprocess.TimeoutExpired:
            parec.kill()
            parec.wait()
    wav = os.path.join(work, "fldigi%d.wav" % attempt)
    subprocess.run(["sox", "-q", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-c", "1", raw, wav],
                   check=True)
    return wav


def text_errors(expected, got):
    """Characters of expected that did not come through in got: the least
    edit distance between expected and any substring of got. Returns it with
    the number of characters of got outside that substring."""
    m = len(expected)
    # row[j]: distance of expected[:i] to the best substring ending at got[j];
    # start[j]: where that substring begins.
    row, start = [0] * (len(got) + 1), list(range(len(got) + 1))
    for i in range(1, m + 1):
        new, nstart = [i] + [0] * len(got), [0] * (len(got) + 1)
        for j in range(1, len(got) + 1):
            cands = [(row[j - 1] + (expected[i - 1] != got[j - 1]), start[j - 1]),
                     (row[j] + 1, start[j]), (new[j - 1] + 1, nstart[j - 1])]
            new[j], nstart[j] = min(cands)
        row, start = new, nstart
    best = min(range(len(got) + 1), key=lambda j: (row[j], -(j - start[j])))
    return row[best], len(got) - (best - start[best])


def wait_quiet(peer, quiet, limit):
    t0, last, seen = time.time(), None, time.time()
    while time.time() - t0 < limit:
        text = peer.received()
        if text != last:
            last, seen = text, time.time()
        elif time.time() - seen >= quiet:
            break
        time.sleep(0.5)
    return last or b""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("encode")
    ap.add_argument("decode")
    ap.add_argument("mode", choices=["OLIVIA", "CONTESTI"])
    ap.add_argument("tones", type=int)
    ap.add_argument("bw", type=int)
    ap.add_argument("direction", choices=["to-fldigi", "from-fldigi"])
    ap.add_argument("--offset", type=float, default=0.0)
    ap.add_argument("--snr", type=float)
    ap.add_argument("--text")
    ap.add_argument("--save-wav", help="keeps a copy of the WAV that was played or decoded")
    a = ap.parse_args()
    if not shutil.which("fldigi"):
        return fail("fldigi is not installed (scripts/install-deps installs it)")
    for tool in ("paplay", "parec", "sox", "soxi"):
        if not shutil.which(tool):
            return fail("%s is not installed" % tool)
    text = a.text or "cq cq de K1ABC, 73!"
    # Contestia carries capitals only: the lower case arrives upper-cased.
    expected = text if a.mode == "OLIVIA" else text.upper()
    name = fldigi_name(a.mode, a.tones, a.bw)
    spacing = a.bw / a.tones
    peer_carrier = CENTRE + a.offset * spacing / 2.0
    work = tempfile.mkdtemp(prefix="fldigi-mt.", dir=os.environ.get("TMPDIR"))
    peer = Peer(work)
    try:
        version = peer.start()
        print("# %s, %s %s, peer at %.2f Hz, our centre %.0f Hz" % (version, name, a.direction, peer_carrier, CENTRE))
        # Contestia's squelch loses the first character; it stays off.
        peer.setup(name, peer_carrier, a.mode == "OLIVIA")
        if a.direction == "to-fldigi":
            wav = os.path.join(work, "ours.wav")
            subprocess.run([a.encode, a.mode, str(a.tones), str(a.bw), str(CENTRE), str(RATE), text, wav],
                           check=True, stderr=subprocess.DEVNULL)
            if a.snr is not None:
                add_noise(wav, os.path.join(work, "noisy.wav"), a.snr, work)
                wav = os.path.join(work, "noisy.wav")
            if a.save_wav:
                shutil.copy(wav, a.save_wav)
            peer.rpc.text.clear_rx()
            subprocess.run(["paplay", "--device=kova_null", wav], check=True, timeout=900)
            got = wait_quiet(peer, 4.0 + 2.0 * 64 / spacing, 120).decode("latin-1")
            ok = expected in got
        else:
            # A real-time recording can lose a capture block on a loaded
            # machine; one of up to three recordings must decode exactly,
            # and every attempt is printed.
            for attempt in range(1, 4):
                wav = record(peer, text, a, work, attempt)
                if a.snr is not None:
                    add_noise(wav, os.path.join(work, "noisy.wav"), a.snr, work)
                    wav = os.path.join(work, "noisy.wav")
                if a.save_wav:
                    shutil.copy(wav, a.save_wav)
                out = subprocess.run([a.decode, a.mode, str(a.tones), str(a.bw), str(CENTRE), wav],
                                     capture_output=True, check=True)
                got = out.stdout.decode("latin-1").rstrip("\n")
                print("# recording %d: %r" % (attempt, got), flush=True)
                ok = got == expected if a.snr is None else expected in got
                if ok:
                    break
        wrong, extra = text_errors(expected, got)
        snr = "clean" if a.snr is None else "%+.0fdB" % a.snr
        print("RESULT: %s %d/%d %s offset %+g snr %s wrong %d extra %d" % (
            a.mode, a.tones, a.bw, a.direction, a.offset, snr, wrong, extra))
        print(("PASS: " if ok else "FAIL: ") + "%s %s: %r" % (name, a.direction, got), flush=True)
        return 0 if ok else 1
    except (RuntimeError, OSError, subprocess.SubprocessError, xmlrpc.client.Error) as e:
        return fail("%s %s: %s" % (name, a.direction, e))
    finally:
        peer.stop()
        if os.environ.get("KOVA_KEEP_PEER") != "1":
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
