#!/usr/bin/env python3
"""Checks that a screenshot is a real rendered frame: a valid PNG of the expected size that is not
blank (one colour), not nearly black and has detail. Standard library only.

usage: check_png.py FILE [WIDTH HEIGHT]   exit 0 when fine, 1 with a reason otherwise"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise ValueError("expected 8-bit RGB/RGBA without interlacing, got depth %d type %d" % (depth, colour_type))
    bpp = 4 if colour_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, k = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[k], bytearray(raw[k + 1:k + 1 + stride])
        k += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def main():
    if len(sys.argv) not in (2, 4):
        print(__doc__)
        return 2
    path = sys.argv[1]
    try:
        width, height, bpp, rows = read_png(path)
    except (OSError, ValueError, zlib.error) as e:
        print("%s: unreadable: %s" % (path, e))
        return 1
    if len(sys.argv) == 4 and (width, height) != (int(sys.argv[2]), int(sys.argv[3])):
        print("%s: %dx%d, expected %sx%s" % (path, width, height, sys.argv[2], sys.argv[3]))
        return 1
    # Sample a grid of pixels: colours, brightness spread and how much one colour dominates.
    counts, lum = {}, []
    for y in range(0, height, max(1, height // 90)):
        row = rows[y]
        for x in range(0, width, max(1, width // 160)):
            r, g, b = row[x * bpp], row[x * bpp + 1], row[x * bpp + 2]
            counts[(r >> 3, g >> 3, b >> 3)] = counts.get((r >> 3, g >> 3, b >> 3), 0) + 1
            lum.append(0.3 * r + 0.59 * g + 0.11 * b)
    n = len(lum)
    mean = sum(lum) / n
    spread = (sum((v - mean) ** 2 for v in lum) / n) ** 0.5
    dominant = max(counts.values()) / n
    problems = []
    if len(counts) < 40:
        problems.append("only %d distinct colours" % len(counts))
    if dominant > 0.6:
        problems.append("one colour covers %.0f%% of the frame" % (dominant * 100))
    if mean < 12:
        problems.append("nearly black (mean brightness %.1f)" % mean)
    if spread < 8:
        problems.append("almost flat (brightness spread %.1f)" % spread)
    if problems:
        print("%s: looks blank: %s" % (path, "; ".join(problems)))
        return 1
    print("%s: %dx%d, %d colours sampled, mean brightness %.0f, spread %.0f: ok" % (
        path, width, height, len(counts), mean, spread))
    return 0


if __name__ == "__main__":
    sys.exit(main())
