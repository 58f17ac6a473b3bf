#!/usr/bin/python3
"""Makes a large ASCII DXF for timing by repeating the model-space entities of a smaller one.

Usage: make_large_dxf.py SOURCE.dxf OUTPUT.dxf SIZE_MB

The ENTITIES section of SOURCE is copied again and again until OUTPUT reaches
SIZE_MB. Copies get new handles (group 5) above every handle of the source,
and $HANDSEED is raised past them, so the drawing stays valid.
"""
import re
import sys


def read_pairs(path):
    with open(path, "rb") as source:
        lines = source.read().replace(b"\r\n", b"\n").split(b"\n")
    return [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    pairs = read_pairs(argv[1])
    target = int(float(argv[3]) * 1024 * 1024)

    start = end = None
    for i, (code, value) in enumerate(pairs):
        if code == b"2" and value.strip() == b"ENTITIES" and i and pairs[i - 1][1].strip() == b"SECTION":
            start = i + 1
        elif start is not None and end is None and code == b"0" and value.strip() == b"ENDSEC":
            end = i
    if start is None or end is None or end == start:
        sys.exit(f"make_large_dxf: {argv[1]} has no entities to repeat")
    entities = pairs[start:end]

    handles = [int(v.strip(), 16) for c, v in pairs if c == b"5" and re.fullmatch(rb"[0-9A-Fa-f]+", v.strip())]
    next_handle = max(handles, default=0x100) + 1
    with_handles = any(c == b"5" for c, _ in entities)

    def encode(chunk):
        return b"".join(c.rjust(3) + b"\r\n" + v + b"\r\n" for c, v in chunk)

    head, tail = pairs[:start], pairs[end:]
    body = []
    size = len(encode(head)) + len(encode(tail))
    while size < target:
        for code, value in entities:
            if with_handles and code == b"5":
                value = b"%X" % next_handle
                next_handle += 1
            line = code.rjust(3) + b"\r\n" + value + b"\r\n"
            body.append(line)
            size += len(line)

    # $HANDSEED past the new handles.
    for i in range(len(head) - 1):
        if head[i][0] == b"9" and head[i][1].strip() == b"$HANDSEED":
            head[i + 1] = (head[i + 1][0], b"%X" % (next_handle + 1))
    with open(argv[2], "wb") as out:
        out.write(encode(head))
        out.write(b"".join(body))
        out.write(encode(tail))
    print(f"make_large_dxf: {argv[2]}: {size / 1024 / 1024:.1f} MiB from {argv[1]}")


if __name__ == "__main__":
    main(sys.argv)
