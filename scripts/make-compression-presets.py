#!/usr/bin/env python3
"""Writes the application's compression presets into resources/presets.

Each preset is an XML property list; "settings" holds the exporter settings as
an atom container (12-byte header, root atom 'sean', then 'vide' with 'tprl',
'sptl', 'drat', 'wdth' and 'hegt'; all numbers big-endian)."""
import os
import plistlib
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "presets")


def atom(kind, payload=b"", children=()):
    body = b"".join(children) if children else payload
    return struct.pack(">I4sIHHI", 20 + len(body), kind, 1, 0, len(children), 0) + body


def container(codec, width, height, fps, key_frames, bytes_per_second, quality=0x200):
    video = atom(b"vide", children=[
        atom(b"tprl", struct.pack(">III", quality, int(fps * 65536), key_frames)),
        atom(b"sptl", struct.pack(">4sIHI", codec, 0, 24, quality)),
        atom(b"drat", struct.pack(">IIII", bytes_per_second, 0, 0, 0)),
        atom(b"wdth", struct.pack(">I", width << 16)),
        atom(b"hegt", struct.pack(">I", height << 16)),
    ])
    return bytes(12) + atom(b"sean", children=[video])


PRESETS = [
    ("high-h264.compressSetting",
     {"name": "High (H.264)", "ordering": 100, "type": 1,
      "settings": container(b"avc1", 640, 480, 0, 0, 150000)}),
    ("medium-h264-15fps.compressSetting",
     {"name": "Medium (H.264 15fps)", "ordering": 200, "type": 1,
      "settings": container(b"avc1", 320, 240, 15, 30, 50000)}),
    ("medium-mp4.compressSetting",
     {"name": "Medium (mp4)", "ordering": 300, "type": 0,
      "settings": container(b"mp4v", 320, 240, 15, 30, 50000)}),
    ("h264-box-800x600.compressSetting",
     {"name": "H.264 up to 800x600", "ordering": 400, "type": 1,
      "compressionSettingClassName": "RQElgatoCompressionSetting", "compressKey": "ApTV"}),
    ("h264-box-640x480.compressSetting",
     {"name": "H.264 up to 640x480", "ordering": 410, "type": 1,
      "compressionSettingClassName": "RQElgatoCompressionSetting", "compressKey": "IpdB"}),
    ("h264-box-320x240.compressSetting",
     {"name": "H.264 up to 320x240", "ordering": 420, "type": 1,
      "compressionSettingClassName": "RQElgatoCompressionSetting", "compressKey": "IpdS"}),
]

for file_name, preset in PRESETS:
    with open(os.path.join(OUT, file_name), "wb") as f:
        plistlib.dump(preset, f, fmt=plistlib.FMT_XML)
