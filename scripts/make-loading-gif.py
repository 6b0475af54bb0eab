#!/usr/bin/env python3
"""Draws the batch overlay's turning spinner as an animated GIF (our own drawing).

Eight dots on a ring, the brightest one moving a step each frame. Writes
resources/image/loading.gif; run it again after changing the drawing.
Usage: python3 scripts/make-loading-gif.py [output]
"""
import math
import os
import struct
import sys

SIZE = 64
FRAMES = 8
DOTS = 8
RING = 22.0
DOT_R = 5.0
# Index 0 is transparent; 1..7 run from faint to full accent blue (#4164F6).
PALETTE = [(0, 0, 0)] + [
    tuple(int(255 + (c - 255) * (i / 7.0)) for c in (0x41, 0x64, 0xF6)) for i in range(1, 8)
]


def frame_pixels(step):
    pixels = bytearray(SIZE * SIZE)
    for d in range(DOTS):
        angle = 2 * math.pi * d / DOTS - math.pi / 2
        cx = SIZE / 2 + RING * math.cos(angle)
        cy = SIZE / 2 + RING * math.sin(angle)
        age = (step - d) % DOTS
        shade = max(1, 7 - age)
        for y in range(int(cy - DOT_R) - 1, int(cy + DOT_R) + 2):
            for x in range(int(cx - DOT_R) - 1, int(cx + DOT_R) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= DOT_R ** 2:
                    pixels[y * SIZE + x] = shade
    return pixels


def lzw(pixels, min_size=3):
    """Plain LZW codes: a clear code every few codes keeps the code width fixed."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    width = min_size + 1
    codes = [clear]
    run = 0
    for p in pixels:
        codes.append(p)
        run += 1
        if run == (1 << width) - (1 << min_size) - 3:
            codes.append(clear)
            run = 0
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for c in codes:
        acc |= c << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return blocks + b"\x00"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "resources", "image", "loading.gif")
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0xF2, 0, 0)  # global table of 8 colours
    for r, g, b in PALETTE:
        gif += bytes((r, g, b))
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for step in range(FRAMES):
        gif += b"\x21\xF9\x04\x09" + struct.pack("<H", 10) + b"\x00\x00"  # 100 ms, transparent 0
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        gif += lzw(frame_pixels(step))
    gif += b"\x3B"
    with open(target, "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    main()
