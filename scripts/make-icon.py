#!/usr/bin/env python3
"""Draws the program's icon: one 32 x 32 picture in the 16 standard colours.

A page with a folded corner, a column of addresses (blue) and a column of
data (red), the three lists the program shows. From the one picture come
ui/cfgview.ico (the MAINICON resource and the window's icon), and for the
desktop's icon theme data/icons/cfgview.svg and data/icons/<size>/cfgview.png.
Run from the project's root after changing the drawing.
"""
import os
import struct
import sys
import zlib

PALETTE = [  # the 16 standard colours, as (r, g, b)
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREY, LIGHT, WHITE, BLUE, RED = 0, 8, 7, 15, 12, 9
SIZE = 32


def draw():
    pixels = [[None] * SIZE for _ in range(SIZE)]  # None is transparent
    left, right, top, bottom, fold = 5, 26, 2, 29, 6
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - (right - fold) > y - top:
                continue  # cut-off corner
            edge = x in (left, right) or y in (top, bottom) or x - (right - fold) == y - top
            pixels[y][x] = BLACK if edge else WHITE
    for i in range(1, fold):  # the folded flap
        for x in range(right - fold, right - fold + i):
            pixels[top + i][x] = LIGHT
    for row, y in enumerate(range(top + 9, bottom - 2, 3)):
        for x in range(left + 3, left + 9):
            pixels[y][x] = BLUE
        for x in range(left + 11, right - 3 - (row % 3) * 2):
            pixels[y][x] = RED
    for x in range(left + 3, right - 3):
        pixels[top + 5][x] = GREY
    return pixels


def ico(pixels):
    xor = b""
    for y in reversed(range(SIZE)):  # bottom-up rows
        row = bytearray()
        for x in range(0, SIZE, 2):
            hi = pixels[y][x] or 0
            lo = pixels[y][x + 1] or 0
            row.append((hi << 4) | lo)
        xor += bytes(row)
    mask = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if pixels[y][x] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    return directory + image


def svg(pixels):
    rects = []
    for y, row in enumerate(pixels):
        x = 0
        while x < SIZE:  # one rectangle per run of one colour
            colour = row[x]
            end = x
            while end < SIZE and row[end] == colour:
                end += 1
            if colour is not None:
                r, g, b = PALETTE[colour]
                rects.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" fill="#{r:02x}{g:02x}{b:02x}"/>')
            x = end
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
            f'viewBox="0 0 {SIZE} {SIZE}" shape-rendering="crispEdges">\n'
            + "\n".join(rects) + "\n</svg>\n")


def png(pixels, size):
    """The picture scaled to size x size by nearest pixel, in RGBA."""
    raw = b""
    for y in range(size):
        raw += b"\0"
        for x in range(size):
            colour = pixels[y * SIZE // size][x * SIZE // size]
            raw += bytes(PALETTE[colour]) + b"\xff" if colour is not None else b"\0\0\0\0"

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


PNG_SIZES = (16, 32, 48, 64, 128, 256)

if __name__ == "__main__":
    pixels = draw()
    with open("ui/cfgview.ico", "wb") as out:
        out.write(ico(pixels))
    os.makedirs("data/icons", exist_ok=True)
    with open("data/icons/cfgview.svg", "w") as out:
        out.write(svg(pixels))
    for size in PNG_SIZES:
        os.makedirs(f"data/icons/{size}", exist_ok=True)
        with open(f"data/icons/{size}/cfgview.png", "wb") as out:
            out.write(png(pixels, size))
