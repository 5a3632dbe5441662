#!/usr/bin/env python3
"""An HTTP server for the web cluster tests, on a free port of 127.0.0.1.

Usage: httpstub.py LOG

Every request's path (with its query) is appended to LOG, one a line. The
first part of the path chooses the answer: /ok/... the spot page of
tests/data/cluster/web.html,
/err500/... status 500, /empty/... an empty 200 body, /huge/... 10 MB,
/hang/... no answer at all.
/SendSpot.aspx answers as the JSON file LOG.spot says: {"status": code,
"body": text} or {"hang": true} (no answer at all).
The port is printed on the first line of standard output.
"""
import http.server
import json
import os
import time
import sys

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "cluster", "web.html"), "rb") as f:
    PAGE = f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(sys.argv[1], "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        kind = self.path.strip("/").split("/")[0]
        status, body = 200, PAGE
        if kind.startswith("SendSpot.aspx"):
            with open(sys.argv[1] + ".spot", encoding="utf-8") as f:
                answer = json.load(f)
            if answer.get("hang"):
                time.sleep(30)
                return
            status, body = answer.get("status", 200), answer.get("body", "").encode("utf-8")
        elif kind == "hang":
            time.sleep(30)
            return
        elif kind == "err500":
            status, body = 500, b"server error"
        elif kind == "empty":
            body = b""
        elif kind == "huge":
            body = b"x" * (10 * 1024 * 1024)
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
