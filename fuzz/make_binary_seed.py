#!/usr/bin/python3
"""Writes an ASCII DXF file again as binary DXF: the binary fuzz seeds are made from the ASCII ones.

Usage: make_binary_seed.py [--code-width 1|2] INPUT.dxf OUTPUT.dxf

Group codes are stored in 2 bytes (the form of R13 and later) or in 1 byte with
255 escaping the larger codes (the form of R12 and earlier). Values are stored
by the code's type: text NUL-terminated, reals as 8-byte IEEE doubles, 16-, 32-
and 64-bit little-endian integers, 1-byte flags, and binary chunks as a length
byte followed by the bytes.
"""
import struct
import sys

SENTINEL = b"AutoCAD Binary DXF\r\n\x1a\x00"

TEXT = [(0, 9), (100, 109), (300, 309), (320, 369), (390, 399), (410, 419), (430, 439),
        (470, 481), (999, 999), (1000, 1003), (1005, 1009)]
DOUBLE = [(10, 59), (110, 149), (210, 239), (460, 469), (1010, 1059)]
INT16 = [(60, 79), (170, 179), (270, 289), (370, 389), (400, 409), (1060, 1070)]
INT32 = [(90, 99), (420, 429), (440, 459), (1071, 1071)]
INT64 = [(160, 169)]
BYTE = [(290, 299)]
CHUNK = [(310, 319), (1004, 1004)]


def within(code, ranges):
    return any(first <= code <= last for first, last in ranges)


def value_bytes(code, text):
    if within(code, TEXT):
        return text.encode("cp1252", errors="replace") + b"\x00"
    if within(code, DOUBLE):
        return struct.pack("<d", float(text))
    if within(code, INT16):
        return struct.pack("<h", int(text))
    if within(code, INT32):
        return struct.pack("<i", int(text))
    if within(code, INT64):
        return struct.pack("<q", int(text))
    if within(code, BYTE):
        return struct.pack("<B", int(text) & 0xFF)
    if within(code, CHUNK):
        data = bytes.fromhex(text)
        return struct.pack("<B", len(data)) + data
    raise ValueError(f"group code {code} has no binary form")


def code_bytes(code, width):
    if width == 2:
        return struct.pack("<H", code)
    return struct.pack("<B", code) if code < 255 else b"\xff" + struct.pack("<H", code)


def convert(lines, width):
    out = bytearray(SENTINEL)
    for i in range(0, len(lines) - 1, 2):
        code = int(lines[i])
        if code == 999:
            continue  # comments have no binary form
        out += code_bytes(code, width) + value_bytes(code, lines[i + 1])
    return bytes(out)


def main(argv):
    width = 2
    if len(argv) > 1 and argv[1] == "--code-width":
        width = int(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) != 3 or width not in (1, 2):
        sys.exit(__doc__)
    with open(argv[1], encoding="cp1252", newline="") as source:
        lines = [line.rstrip("\r\n") for line in source]
    with open(argv[2], "wb") as target:
        target.write(convert([line.strip() if i % 2 == 0 else line for i, line in enumerate(lines)], width))


if __name__ == "__main__":
    main(sys.argv)
