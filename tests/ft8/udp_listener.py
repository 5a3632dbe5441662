#!/usr/bin/env python3
"""Reads the FT8 mode's status and decode datagrams on 127.0.0.1 and prints
each one's fields as a JSON line, decoded with struct (big-endian) alone.

Usage: udp_listener.py COUNT
Prints "port N" once bound to a free port, then COUNT JSON lines, then exits
(after 20 s without a datagram it gives up with status 1)."""

import json
import socket
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise ValueError("datagram too short")
        (value,) = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return value

    def text(self):
        length = self.take(">I")
        if length == 0xFFFFFFFF:
            return None  # Qt's null array: to be told apart from empty
        value = self.data[self.pos:self.pos + length]
        if len(value) != length:
            raise ValueError("text runs past the end")
        self.pos += length
        return value.decode("latin-1")


def decode(data):
    r = Reader(data)
    fields = {"magic": r.take(">i"), "schema": r.take(">i"), "type": r.take(">i"), "id": r.text()}
    if fields["type"] == 1:
        fields.update(dial=r.take(">Q"), mode=r.text(), dx_call=r.text(), report=r.text(), tx_mode=r.text(),
                      tx_enabled=r.take(">?"), transmitting=r.take(">?"), decoding=r.take(">?"),
                      rx_df=r.take(">i"), tx_df=r.take(">i"), de_call=r.text(), de_grid=r.text(),
                      dx_grid=r.text(), watchdog=r.take(">?"), sub_mode=r.text(), fast_mode=r.take(">?"))
    elif fields["type"] == 2:
        fields.update(new=r.take(">?"), time_ms=r.take(">I"), snr=r.take(">i"), dt=r.take(">d"),
                      df=r.take(">I"), mode=r.text(), message=r.text(), low_confidence=r.take(">?"),
                      off_air=r.take(">?"))
    fields["rest"] = len(data) - r.pos
    return fields


def main():
    count = int(sys.argv[1])
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    sock.settimeout(20)
    print("port", sock.getsockname()[1], flush=True)
    for _ in range(count):
        try:
            data, _ = sock.recvfrom(65536)
        except socket.timeout:
            return 1
        print(json.dumps(decode(data)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
