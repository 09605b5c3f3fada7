#!/usr/bin/env python3
"""Draws the four clip-cell badges as PNG files (standard library only).

dv_badge.png           12x12  imported DV original: blue rounded square, white "DV" bars
dv_captured_badge.png  12x12  captured DV original: red rounded square, white dot (record)
compressed_badge.png   12x12  compressed preview: green rounded square, white play triangle
keyword_badge_sm.png   18x12  keyword count: dark orange rounded tag, the count is drawn over it

Run from the project root: python3 scripts/make-clip-badges.py
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "images")


def png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row.extend(pixel(x + 0.5, y + 0.5))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def inside_rounded(x, y, w, h, r):
    cx = min(max(x, r), w - r)
    cy = min(max(y, r), h - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def badge(w, h, fill, mark):
    def pixel(x, y):
        if not inside_rounded(x, y, w, h, 3.0):
            return (0, 0, 0, 0)
        edge = not inside_rounded(x, y, w, h, 3.0) or x < 1 or y < 1 or x > w - 1 or y > h - 1
        if mark(x, y):
            return (255, 255, 255, 255)
        shade = 0.75 if edge else 1.0 - 0.25 * (y / h)
        return tuple(int(c * shade) for c in fill) + (255,)

    return pixel


def dv_mark(x, y):
    # "D": a bar with a rounded right side; "V": two slanted strokes.
    if 3 <= y <= 9:
        if 2 <= x <= 3:
            return True
        if (x - 3) ** 2 / 4.0 + (y - 6) ** 2 / 9.0 <= 1.0 and (x - 3) ** 2 / 1.2 + (y - 6) ** 2 / 4.5 >= 1.0:
            return True
        t = (y - 3) / 6.0
        if abs(x - (6.5 + 1.5 * t)) < 0.7 or abs(x - (10.0 - 1.5 * t)) < 0.7:
            return True
    return False


def record_mark(x, y):
    return (x - 6) ** 2 + (y - 6) ** 2 <= 7.5


def play_mark(x, y):
    return 4 <= x <= 9 and abs(y - 6) <= (9 - x) * 0.6


def no_mark(x, y):
    return False


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "dv_badge.png"), 12, 12, badge(12, 12, (40, 90, 200), dv_mark))
    png(os.path.join(OUT, "dv_captured_badge.png"), 12, 12, badge(12, 12, (200, 40, 40), record_mark))
    png(os.path.join(OUT, "compressed_badge.png"), 12, 12, badge(12, 12, (30, 150, 60), play_mark))
    png(os.path.join(OUT, "keyword_badge_sm.png"), 18, 12, badge(18, 12, (210, 110, 20), no_mark))
