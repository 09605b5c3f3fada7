#!/usr/bin/env python3
"""Draws the application's images and writes them as PNG files into
resources/images/. Standard library only: every shape is a signed distance
function, sampled 4x4 per pixel for smooth edges and painted in layers."""
import math
import os
import struct
import zlib

SS = 4  # samples per pixel along each axis


def png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0..255."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


# --- shapes: functions (x, y) -> signed distance, negative inside

def rounded_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: max(math.hypot(x - cx, y - cy) - r_out, r_in - math.hypot(x - cx, y - cy))


def polygon(points):
    def d(x, y):
        best, inside = float("inf"), False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def outline(shape, width):
    return lambda x, y: abs(shape(x, y)) - width / 2


def translate(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


# --- painting

def vertical(top, bottom, y0, y1):
    def paint(x, y):
        t = max(0.0, min(1.0, (y - y0) / max(y1 - y0, 1e-6)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return paint


def solid(color):
    return lambda x, y: color


def render(width, height, layers):
    """layers: (shape, paint) pairs, painted in order; paint gives (r, g, b, a)."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SS):
                for sx in range(SS):
                    x, y = px + (sx + 0.5) / SS, py + (sy + 0.5) / SS
                    r = g = b = a = 0.0
                    for shape, paint in layers:
                        if shape(x, y) <= 0:
                            cr, cg, cb, ca = paint(x, y)
                            ca /= 255.0
                            r, g, b = cr * ca + r * (1 - ca), cg * ca + g * (1 - ca), cb * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(min(255, c / n / alpha))) for c in acc[:3]) + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


# --- the images (outline icons are 32 x 32 and shown at 16 or 32 points)

def tape_layers(dx=0.0, dy=0.0, body=(52, 58, 70, 255), body_low=(28, 31, 38, 255)):
    shell = translate(rounded_rect(3, 8, 29, 25, 2.5), dx, dy)
    label = translate(rounded_rect(6, 10, 26, 15, 1), dx, dy)
    window = translate(rounded_rect(9, 16.5, 23, 22.5, 1.5), dx, dy)
    reels = translate(union(circle(12.5, 19.5, 2.2), circle(19.5, 19.5, 2.2)), dx, dy)
    hubs = translate(union(circle(12.5, 19.5, 0.9), circle(19.5, 19.5, 0.9)), dx, dy)
    return [
        (shell, vertical(body, body_low, 8 + dy, 25 + dy)),
        (outline(shell, 0.8), solid((12, 14, 18, 255))),
        (label, solid((236, 232, 214, 255))),
        (translate(rounded_rect(7, 12, 25, 12.8, 0.3), dx, dy), solid((200, 70, 60, 255))),
        (window, solid((150, 162, 178, 255))),
        (reels, solid((245, 245, 245, 255))),
        (hubs, solid((40, 44, 52, 255))),
    ]


def padlock_layers():
    body = rounded_rect(19, 20, 30, 30, 1.5)
    shackle = subtract(outline(rounded_rect(21, 14, 28, 24, 3.5), 1.8), rounded_rect(18, 21, 31, 31, 0))
    return [
        (shackle, solid((120, 124, 132, 255))),
        (body, vertical((250, 206, 80, 255), (214, 150, 30, 255), 20, 30)),
        (outline(body, 0.8), solid((130, 88, 10, 255))),
        (circle(24.5, 24.5, 1.3), solid((90, 60, 10, 255))),
        (rounded_rect(24, 24.5, 25, 27.5, 0.3), solid((90, 60, 10, 255))),
    ]


def folder(color_top, color_bottom, edge):
    back = polygon([(3, 8), (12, 8), (14.5, 10.5), (29, 10.5), (29, 26), (3, 26)])
    front = rounded_rect(3, 12.5, 29, 26.5, 1.5)
    return [
        (back, solid(tuple(int(c * 0.8) for c in color_bottom[:3]) + (255,))),
        (outline(back, 0.8), solid(edge)),
        (front, vertical(color_top, color_bottom, 12.5, 26.5)),
        (outline(front, 0.8), solid(edge)),
    ]


def tapegroup_layers():
    # Two tapes stacked in a tray.
    tray = polygon([(2, 18), (30, 18), (28, 29), (4, 29)])
    layers = tape_layers(-1.5, -5.5, (92, 98, 112, 255), (60, 64, 74, 255)) + tape_layers(1.0, -1.0)
    return layers + [
        (tray, vertical((206, 170, 120, 255), (164, 124, 76, 255), 18, 29)),
        (outline(tray, 0.8), solid((100, 70, 36, 255))),
        (rounded_rect(11, 21.5, 21, 23, 0.7), solid((120, 86, 46, 255))),
    ]


def dvd_layers():
    disc = ring(16, 16, 13.5, 2.2)

    def sheen(x, y):
        angle = math.atan2(y - 16, x - 16)
        t = 0.5 + 0.5 * math.cos(2 * angle)
        hue = [(182, 200, 236), (236, 206, 236), (206, 236, 214)][int((angle + math.pi) / (2 * math.pi) * 3) % 3]
        return tuple(int(h * (0.75 + 0.25 * t)) for h in hue) + (255,)
    return [
        (disc, sheen),
        (ring(16, 16, 5.5, 2.2), solid((226, 230, 236, 255))),
        (outline(circle(16, 16, 13.5), 0.8), solid((110, 118, 132, 255))),
        (outline(circle(16, 16, 2.2), 0.7), solid((110, 118, 132, 255))),
    ]


def group_layers():
    return folder((120, 170, 230, 255), (64, 116, 196, 255), (34, 70, 130, 255))


def smart_group_layers():
    star = polygon([(16 + r * math.sin(i * math.pi / 5), 20 - r * math.cos(i * math.pi / 5))
                    for i, r in zip(range(10), [5.2, 2.2] * 5)])
    return folder((176, 140, 226, 255), (118, 82, 186, 255), (70, 44, 120, 255)) + [
        (star, solid((255, 255, 255, 235))),
    ]


def add_popup_layers(flat):
    # A "+" with a small arrow that says a menu opens; 32 x 20.
    plus = union(rounded_rect(7, 8.8, 17, 11.2, 0.8), rounded_rect(10.8, 5, 13.2, 15, 0.8))
    arrow = polygon([(21, 8.5), (27, 8.5), (24, 12.5)])
    ink = (70, 74, 82, 255)
    layers = []
    if not flat:
        button = rounded_rect(1, 1, 31, 19, 4)
        layers += [(button, vertical((252, 252, 252, 255), (214, 216, 222, 255), 1, 19)),
                   (outline(button, 0.8), solid((150, 154, 162, 255)))]
    return layers + [(plus, solid(ink)), (arrow, solid(ink))]


IMAGES = {
    "ov_tape": (32, 32, tape_layers()),
    "ov_tape_locked": (32, 32, tape_layers() + padlock_layers()),
    "ov_tapegroup": (32, 32, tapegroup_layers()),
    "ov_dvd": (32, 32, dvd_layers()),
    "ov_group": (32, 32, group_layers()),
    "ov_smartGroup": (32, 32, smart_group_layers()),
    "addPopUpImage": (32, 20, add_popup_layers(flat=False)),
    "addPopUpImage_leo": (32, 20, add_popup_layers(flat=True)),
}


def main():
    folder_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")
    os.makedirs(folder_path, exist_ok=True)
    for name, (width, height, layers) in IMAGES.items():
        png(os.path.join(folder_path, name + ".png"), width, height, render(width, height, layers))
        print("wrote", name + ".png")


if __name__ == "__main__":
    main()
