#!/usr/bin/python3
"""Reference figures from python3-ephem (Debian) for the sun and night mask tests.

  sun_ephem.py subsolar FILE   lines "YYYY/MM/DD HH:MM:SS"; prints per line the
                               subsolar latitude (apparent declination) and
                               longitude (apparent right ascension minus
                               Greenwich apparent sidereal time), degrees
  sun_ephem.py altitude FILE   lines "YYYY/MM/DD HH:MM:SS LAT LON" (degrees);
                               prints the sun's altitude there, degrees,
                               without refraction (pressure 0)
"""
import math
import sys

import ephem


def subsolar(moment):
    sun = ephem.Sun()
    sun.compute(moment)
    greenwich = ephem.Observer()
    greenwich.lon = "0"
    greenwich.lat = "0"
    greenwich.date = moment
    gst = greenwich.sidereal_time()
    lon = math.degrees(sun.g_ra - gst)
    lon = (lon + 180.0) % 360.0 - 180.0
    return math.degrees(sun.g_dec), lon


def altitude(moment, lat, lon):
    o = ephem.Observer()
    o.date = moment
    o.lat = str(lat)
    o.lon = str(lon)
    o.elevation = 0
    o.pressure = 0
    sun = ephem.Sun(o)
    return math.degrees(sun.alt)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    out = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            moment = parts[0] + " " + parts[1]
            if kind == "subsolar":
                out.append("%.6f %.6f" % subsolar(moment))
            else:
                out.append("%.6f" % altitude(moment, float(parts[2]), float(parts[3])))
    print("\n".join(out))


if __name__ == "__main__":
    main()
