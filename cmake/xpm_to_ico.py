#!/usr/bin/env python3
"""Writes the program's icon (resources/screensetup.xpm) as a Windows .ico: one 32 x 32
image of 32-bit pixels with its transparency mask, which Windows scales for the title bar,
the task bar, the Start menu and the installer.

usage: xpm_to_ico.py ICON.xpm OUT.ico"""
import re
import struct
import sys


def read_xpm(path):
    rows = re.findall(r'"([^"]*)"', open(path, encoding="ascii").read())
    width, height, colours, per_pixel = (int(n) for n in rows[0].split()[:4])
    palette = {}
    for line in rows[1:1 + colours]:
        key, fields = line[:per_pixel], line[per_pixel:].split()
        value = fields[fields.index("c") + 1]
        palette[key] = None if value.lower() == "none" else int(value[1:], 16)
    pixels = []
    for line in rows[1 + colours:1 + colours + height]:
        pixels.append([palette[line[i:i + per_pixel]] for i in range(0, width * per_pixel, per_pixel)])
    return width, height, pixels


def ico(width, height, pixels):
    colour = b""
    for row in reversed(pixels):  # bottom-up, as a BMP
        for rgb in row:
            if rgb is None:
                colour += b"\0\0\0\0"
            else:
                colour += struct.pack("<BBBB", rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16, 0xFF)
    stride = (width + 31) // 32 * 4
    mask = b""
    for row in reversed(pixels):
        bits = bytearray(stride)
        for x, rgb in enumerate(row):
            if rgb is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[2], "wb") as out:
        out.write(ico(*read_xpm(sys.argv[1])))
