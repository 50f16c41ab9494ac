#!/usr/bin/env python3
"""Regenerates the small demo media under content/raw: the pictures of the demo skeletons and
two sound effects. Pictures are written directly (PNG through zlib); sounds are synthesised as
WAV and encoded with oggenc (Debian package vorbis-tools) when it is there. The outputs are
committed, so building never needs this script."""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "raw")


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def wav(path, seconds, tone):
    rate = 22050
    n = int(seconds * rate)
    frames = bytearray()
    for i in range(n):
        t = i / rate
        fade = min(1.0, (n - i) / (0.02 * rate))
        frames += struct.pack("<h", int(12000 * fade * tone(t)))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVEfmt ")
        f.write(struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(frames)) + frames)


def main():
    demo = os.path.join(ROOT, "demo")
    os.makedirs(demo, exist_ok=True)
    # Page layouts match the .atlas files next to them.
    png(os.path.join(demo, "tower.png"), 32, 32,
        lambda x, y: (90, 90, 110, 255) if y >= 8 else ((200, 40, 40, 255) if x < 16 else (240, 200, 60, 255)))
    png(os.path.join(demo, "monster.png"), 32, 16,
        lambda x, y: (60, 150, 60, 255) if x < 16 else (120, 90, 40, 255))
    png(os.path.join(demo, "bullet.png"), 8, 8,
        lambda x, y: (250, 230, 120, 255) if (x - 3.5) ** 2 + (y - 3.5) ** 2 <= 12 else (0, 0, 0, 0))

    sounds = {
        "click": (0.08, lambda t: math.sin(2 * math.pi * 1800 * t)),
        "upgrade": (0.6, lambda t: math.sin(2 * math.pi * (440 + 600 * t) * t)),
    }
    oggenc = shutil.which("oggenc")
    if not oggenc:
        print("oggenc not found (apt-get install vorbis-tools): sounds left as they are", file=sys.stderr)
        return
    with tempfile.TemporaryDirectory() as tmp:
        for name, (seconds, tone) in sounds.items():
            w = os.path.join(tmp, name + ".wav")
            wav(w, seconds, tone)
            subprocess.run([oggenc, "-Q", "-q", "0", "-o", os.path.join(ROOT, name + ".ogg"), w], check=True)


if __name__ == "__main__":
    main()
