#!/usr/bin/env python3
"""Checks a screenshot: not blank (enough distinct colours), and optionally that a rectangle holds
text-coloured pixels. Standard library only.

usage: png_check.py FILE [--text X Y W H R G B]   (text colour with a tolerance of 40 per channel)
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise SystemExit(f"{path}: expected 8-bit RGB or RGBA")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def main():
    args = sys.argv[1:]
    if not args:
        raise SystemExit(__doc__)
    width, height, ch, rows = read_png(args[0])
    colours = set()
    for y in range(0, height, 7):
        row = rows[y]
        for x in range(0, width, 7):
            colours.add(tuple(row[x * ch:x * ch + 3]))
    if len(colours) < 50:
        raise SystemExit(f"{args[0]}: looks blank ({len(colours)} colours)")
    print(f"{args[0]}: {width}x{height}, {len(colours)} sampled colours")
    if len(args) >= 8 and args[1] == "--text":
        x0, y0, w, h, r, g, b = map(int, args[2:9])
        hits = 0
        for y in range(y0, min(y0 + h, height)):
            row = rows[y]
            for x in range(x0, min(x0 + w, width)):
                px = row[x * ch:x * ch + 3]
                if abs(px[0] - r) < 40 and abs(px[1] - g) < 40 and abs(px[2] - b) < 40:
                    hits += 1
        if hits < 30:
            raise SystemExit(f"{args[0]}: no text-coloured pixels in the text region ({hits})")
        print(f"text region: {hits} text-coloured pixels")


main()
