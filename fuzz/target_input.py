#!/usr/bin/env python3
"""Turns a whole drawing into an input of a fuzz target: target_input.py TARGET DRAWING OUT

The DWG reader-path targets put a version text in front of their input: the
paths with several texts take the first byte to pick it (its index in the
list below) and the bytes behind the text; r2007_dwg takes the bytes behind
"AC1021". Other targets take the file as it is.
"""
import sys

VERSION_TEXTS = {
    "r2000_dwg": [b"AC1015", b"AC1014", b"AC1012"],
    "paged_dwg": [b"AC1018", b"AC1024", b"AC1027", b"AC1032"],
    "r2007_dwg": [b"AC1021"],
    "legacy_dwg": [b"AC1009", b"AC1006", b"AC1004", b"AC2.10"],
}


def main():
    target, drawing, out = sys.argv[1:4]
    data = open(drawing, "rb").read()
    texts = VERSION_TEXTS.get(target)
    if texts:
        if data[:6] not in texts:
            sys.exit(f"{drawing}: no version text of {target}")
        data = data[6:] if len(texts) == 1 else bytes([texts.index(data[:6])]) + data[6:]
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
