#!/usr/bin/env python3
"""A telnet DX cluster for tests, on a free port of 127.0.0.1.

Usage: fakecluster.py SCRIPT LOG

SCRIPT is a JSON list with one list of steps per connection, in the order
the connections come (the last one serves every later connection). Steps:
  {"send": "text"}       write the text (UTF-8) as one chunk
  {"wait": "text"}       wait until the bytes received on this connection
                         hold the text (10 s at most)
  {"sleep": ms}          pause
  {"file": path}         write the file's bytes as they stand, as one chunk,
                         or with "seed": N in chunks of random length
                         (1 to 160 bytes, 1 ms apart) drawn from seed N
  {"close": true}        close the connection
After the last step the connection stays open until the peer closes it.
Every byte received on connection N is appended to LOG.N as it comes.
The port is printed on the first line of standard output.
"""
import json
import random
import socket
import sys
import threading
import time


def serve(conn, steps, log_path):
    got = bytearray()
    lock = threading.Lock()
    done = threading.Event()

    def reader():
        with open(log_path, "ab", buffering=0) as log:
            while True:
                try:
                    data = conn.recv(65536)
                except OSError:
                    break
                if not data:
                    break
                log.write(data)
                with lock:
                    got.extend(data)
        done.set()

    threading.Thread(target=reader, daemon=True).start()
    try:
        for step in steps:
            if "send" in step:
                conn.sendall(step["send"].encode("utf-8"))
            elif "file" in step:
                with open(step["file"], "rb") as f:
                    data = f.read()
                if "seed" not in step:
                    conn.sendall(data)
                    continue
                rng = random.Random(step["seed"])
                pos = 0
                while pos < len(data):
                    n = rng.randint(1, 160)
                    conn.sendall(data[pos:pos + n])
                    pos += n
                    time.sleep(0.001)
            elif "wait" in step:
                want = step["wait"].encode("utf-8")
                end = time.time() + 10
                while time.time() < end:
                    with lock:
                        if want in got:
                            break
                    time.sleep(0.01)
            elif "sleep" in step:
                time.sleep(step["sleep"] / 1000.0)
            elif step.get("close"):
                conn.shutdown(socket.SHUT_RDWR)
                conn.close()
                return
        done.wait()
    except OSError:
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        script = json.load(f)
    log = sys.argv[2]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    print(server.getsockname()[1], flush=True)
    n = 0
    while True:
        conn, _ = server.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        steps = script[min(n, len(script) - 1)] if script else []
        open("%s.%d" % (log, n), "wb").close()
        threading.Thread(target=serve, args=(conn, steps, "%s.%d" % (log, n)), daemon=True).start()
        n += 1


if __name__ == "__main__":
    main()
