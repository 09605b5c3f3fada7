#!/usr/bin/env python3
"""Draws the main window's toolbar images and the search field's images and
writes them as PNG files into resources/images/, with the shape and painting
helpers of make-artwork.py. Toolbar images are 32 x 32; the search field's
scope image and stop image are 16 x 16."""
import importlib.util
import math
import os

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("artwork", os.path.join(_here, "make-artwork.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)

rounded_rect, circle, ring, polygon = art.rounded_rect, art.circle, art.ring, art.polygon
union, subtract, outline, translate = art.union, art.subtract, art.outline, art.translate
vertical, solid = art.vertical, art.solid

INK = (48, 52, 60, 255)


def segment(ax, ay, bx, by, width):
    """A stroke from a to b with round ends."""
    def d(x, y):
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        return math.hypot(x - ax - ex * t, y - ay - ey * t) - width / 2
    return d


def camera_layers():
    body = rounded_rect(3, 10, 22, 25, 2.5)
    lens = polygon([(22, 15), (29, 11), (29, 24), (22, 20)])
    return [
        (body, vertical((96, 104, 120, 255), (48, 52, 62, 255), 10, 25)),
        (outline(body, 0.8), solid((20, 22, 28, 255))),
        (lens, vertical((80, 86, 100, 255), (40, 44, 52, 255), 11, 24)),
        (outline(lens, 0.8), solid((20, 22, 28, 255))),
        (circle(8, 14, 1.6), solid((220, 60, 50, 255))),
        (rounded_rect(6, 18, 19, 22, 1), solid((150, 162, 178, 255))),
    ]


def arrow_down(cx, top, bottom, color):
    shaft = rounded_rect(cx - 2.2, top, cx + 2.2, bottom - 5, 0.8)
    head = polygon([(cx - 6, bottom - 7), (cx + 6, bottom - 7), (cx, bottom)])
    return [(union(shaft, head), solid(color))]


def import_layers():
    tray = polygon([(4, 20), (28, 20), (26, 29), (6, 29)])
    return [
        (tray, vertical((200, 206, 216, 255), (150, 158, 172, 255), 20, 29)),
        (outline(tray, 0.8), solid((80, 86, 98, 255))),
    ] + arrow_down(16, 2, 24, (46, 126, 214, 255))


def compress_layers():
    box = rounded_rect(6, 6, 26, 26, 2)
    arrows = union(polygon([(16, 14), (11, 8), (21, 8)]), polygon([(16, 18), (11, 24), (21, 24)]))
    return [
        (box, vertical((250, 226, 160, 255), (214, 170, 80, 255), 6, 26)),
        (outline(box, 0.8), solid((120, 86, 30, 255))),
        (arrows, solid((90, 60, 16, 255))),
        (rounded_rect(8, 15.2, 24, 16.8, 0.6), solid((90, 60, 16, 255))),
    ]


def export_layers():
    page = polygon([(6, 3), (20, 3), (26, 9), (26, 29), (6, 29)])
    arrow = union(rounded_rect(10, 16, 22, 19, 0.8), polygon([(20, 11.5), (29, 17.5), (20, 23.5)]))
    return [
        (page, solid((250, 250, 250, 255))),
        (outline(page, 0.8), solid((110, 116, 128, 255))),
        (polygon([(20, 3), (20, 9), (26, 9)]), solid((200, 204, 212, 255))),
        (arrow, solid((52, 156, 82, 255))),
    ]


def keywords_layers():
    tag = polygon([(3, 16), (11, 7), (28, 7), (28, 25), (11, 25)])
    return [
        (tag, vertical((250, 214, 120, 255), (226, 170, 60, 255), 7, 25)),
        (outline(tag, 0.8), solid((130, 90, 20, 255))),
        (circle(11, 16, 2), solid((255, 255, 255, 255))),
        (outline(circle(11, 16, 2), 0.7), solid((130, 90, 20, 255))),
        (rounded_rect(16, 12, 25, 13.4, 0.6), solid((130, 90, 20, 255))),
        (rounded_rect(16, 15.3, 25, 16.7, 0.6), solid((130, 90, 20, 255))),
        (rounded_rect(16, 18.6, 22, 20, 0.6), solid((130, 90, 20, 255))),
    ]


def burn_layers():
    disc = ring(16, 17, 12.5, 2)

    def sheen(x, y):
        t = 0.5 + 0.5 * math.cos(2 * math.atan2(y - 17, x - 16))
        return (int(190 + 50 * t), int(196 + 40 * t), int(214 + 30 * t), 255)
    flame = union(circle(24, 9, 4.5), polygon([(19.6, 8), (28.4, 8), (24, 0.5)]))
    return [
        (disc, sheen),
        (outline(circle(16, 17, 12.5), 0.8), solid((110, 118, 132, 255))),
        (outline(circle(16, 17, 2), 0.7), solid((110, 118, 132, 255))),
        (flame, vertical((255, 210, 60, 255), (230, 80, 30, 255), 1, 13)),
        (circle(24, 10, 2), solid((255, 240, 160, 255))),
    ]


def inspector_layers():
    disc = circle(16, 16, 13)
    return [
        (disc, vertical((110, 160, 230, 255), (40, 96, 190, 255), 3, 29)),
        (outline(disc, 0.8), solid((24, 60, 130, 255))),
        (circle(16, 9.5, 2.2), solid((255, 255, 255, 255))),
        (rounded_rect(14, 13.5, 18, 24, 1), solid((255, 255, 255, 255))),
    ]


def scope_layers():
    # The magnifier with a small arrow: a click opens the scope menu.
    arrow = polygon([(11, 12), (16, 12), (13.5, 15)])
    lens = ring(6, 6, 4.6, 3.1)
    handle = segment(9.2, 9.2, 12, 12, 2)
    return [(union(lens, handle), solid((90, 94, 102, 255))), (arrow, solid((90, 94, 102, 255)))]


def stop_layers():
    cross = union(segment(5.5, 5.5, 10.5, 10.5, 1.6), segment(10.5, 5.5, 5.5, 10.5, 1.6))
    return [(subtract(circle(8, 8, 7), cross), solid((150, 154, 162, 255)))]


def display_icon_layers():
    cells = union(*[rounded_rect(x, y, x + 5, y + 5, 0.8) for x in (2, 9) for y in (2, 9)])
    return [(cells, solid(INK))]


def display_detail_layers():
    rows = union(*[rounded_rect(2, y, 14, y + 2, 0.6) for y in (2.5, 7, 11.5)])
    return [(rows, solid(INK))]


def print_layers():
    paper_in = rounded_rect(9, 3, 23, 14, 0.5)
    body = rounded_rect(3, 12, 29, 24, 2.5)
    paper_out = rounded_rect(8, 19, 24, 29, 0.5)
    return [
        (paper_in, solid((250, 250, 250, 255))),
        (outline(paper_in, 0.8), solid((120, 126, 138, 255))),
        (body, vertical((150, 158, 172, 255), (90, 96, 108, 255), 12, 24)),
        (outline(body, 0.8), solid((40, 44, 52, 255))),
        (circle(25, 15.5, 1.1), solid((110, 220, 120, 255))),
        (paper_out, solid((255, 255, 255, 255))),
        (outline(paper_out, 0.8), solid((120, 126, 138, 255))),
        (rounded_rect(11, 22, 21, 23, 0.4), solid((150, 156, 168, 255))),
        (rounded_rect(11, 25, 18, 26, 0.4), solid((150, 156, 168, 255))),
    ]


def customize_layers():
    # A wrench over a small bar of three buttons.
    bar = rounded_rect(3, 20, 29, 29, 2)
    cells = union(*[rounded_rect(x, 22, x + 6, 27, 1) for x in (5, 13, 21)])
    head = subtract(circle(20, 9, 6), union(rounded_rect(18.2, 1, 21.8, 9, 0.5)))
    handle = segment(16, 13, 7, 22, 3.6)
    return [
        (bar, vertical((226, 228, 234, 255), (180, 184, 194, 255), 20, 29)),
        (outline(bar, 0.8), solid((110, 116, 128, 255))),
        (cells, solid((130, 136, 148, 255))),
        (union(head, handle), vertical((176, 182, 194, 255), (96, 102, 114, 255), 2, 22)),
        (outline(union(head, handle), 0.8), solid((50, 54, 62, 255))),
    ]


IMAGES = {
    "CaptureToolbarImage": (32, 32, camera_layers()),
    "ImportToolbarImage": (32, 32, import_layers()),
    "CompressToolbarImage": (32, 32, compress_layers()),
    "ExportToolbarImage": (32, 32, export_layers()),
    "KeywordsToolbarImage": (32, 32, keywords_layers()),
    "BurnToolbarImage": (32, 32, burn_layers()),
    "InspectorToolbarImage": (32, 32, inspector_layers()),
    "PrintToolbarImage": (32, 32, print_layers()),
    "CustomizeToolbarImage": (32, 32, customize_layers()),
    "SearchScope": (16, 16, scope_layers()),
    "stop.0": (16, 16, stop_layers()),
    "DisplayModeIcon": (16, 16, display_icon_layers()),
    "DisplayModeDetail": (16, 16, display_detail_layers()),
}


def main():
    folder_path = os.path.join(_here, "..", "resources", "images")
    os.makedirs(folder_path, exist_ok=True)
    for name, (width, height, layers) in IMAGES.items():
        art.png(os.path.join(folder_path, name + ".png"), width, height, art.render(width, height, layers))
        print("wrote", name + ".png")


if __name__ == "__main__":
    main()
