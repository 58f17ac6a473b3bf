#!/usr/bin/python3
"""Common entity properties of DXF files as ezdxf reads them.
Reads one path per line on stdin; for each file prints
  F <path> <1 when read, else 0> <1 when its entities carry handles (group 5), else 0>
  E <block> <type> <handle> <color> <true color> <linetype> <lineweight> <ltscale> <invisible> <nearest>
    <in file> <handle in file> <file colour>
(tab-separated) for every entity of every block, an INSERT's attributes after it,
then a line "END". An absent colour index is -999, an absent true colour -1; <nearest> is
the index of ezdxf's palette nearest to the true colour (0 without one); <in file> is 0 for
entities ezdxf made itself on loading (in blocks the file does not have); <handle in file> is 0
when the handle is ezdxf's own; <file colour> is the group 62 the file gives the entity of that
handle (-999: none, or not known)."""
import re
import sys
import ezdxf
from ezdxf import recover
from ezdxf.colors import DXF_DEFAULT_COLORS


def nearest_index(rgb):
    r, g, b = (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255
    def distance(i):
        c = DXF_DEFAULT_COLORS[i]
        return ((c >> 16) - r) ** 2 + (((c >> 8) & 255) - g) ** 2 + ((c & 255) - b) ** 2
    return min(range(1, 256), key=lambda i: (distance(i), i))


def attr(d, name, default):
    """The attribute when the entity has it; some kinds lack common attributes."""
    try:
        return d.get(name, default) if d.hasattr(name) else default
    except Exception:
        return default


def ascii_name(name):
    """Block names compared in ASCII: other characters (or their \\U+XXXX form) become '?'."""
    name = re.sub(r"\\U\+[0-9A-Fa-f]{4}", "?", name)
    return "".join(c if ord(c) < 128 else "?" for c in name).upper()


def in_file(block, blocks):
    """Whether an entity comes from the file: ezdxf adds blocks of its own (arrow heads)."""
    return blocks is None or block in blocks or block.startswith("*MODEL_SPACE") or \
        block.startswith("*PAPER_SPACE")


def entity_line(block, e, inside, handles):
    d = e.dxf
    true_color = attr(d, "true_color", -1)
    fields = [block, e.dxftype(), attr(d, "handle", "") or "", attr(d, "color", -999), true_color,
              (attr(d, "linetype", "BYLAYER") or "BYLAYER").upper(), attr(d, "lineweight", -1),
              repr(float(attr(d, "ltscale", 1.0))), attr(d, "invisible", 0),
              nearest_index(true_color) if true_color >= 0 else 0]
    fields.append(int(inside))
    handle = str(fields[2]).upper()
    fields.append(int(handles is None or handle in handles[0]))
    fields.append(handles[1].get(handle, -999) if handles else -999)
    return "E\t" + "\t".join(str(f) for f in fields)


def file_handles(path):
    """Whether the ENTITIES section of an ASCII file gives handles, the handles (group 5) and
    the block names of the file; None for binary files (taken to give handles)."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        return True, None, None
    try:  # names count characters: UTF-8 from 2007 on, one byte each in older files
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("latin-1")
    lines = re.split(r"\r\n|\r|\n", text)
    handles, blocks, colors = {}, set(), {}
    entities = given = False
    record, current = "", None
    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i].strip(), lines[i + 1].strip()
        if code == "0":
            record, current = value, None
        if code == "2" and value == "ENTITIES":
            entities = True
        elif code == "0" and value == "ENDSEC":
            entities = False
        elif code == "62" and current and current not in colors:
            try:
                colors[current] = int(value)
            except ValueError:
                pass
        elif code == "2" and record == "BLOCK":
            blocks.add(ascii_name(value))
        elif code == "5":
            try:
                if int(value, 16) > 0:
                    current = value.upper()
                    handles[current] = record
                    given = given or entities
            except ValueError:
                pass
    return given, (handles, colors), blocks


def dump(path):
    try:
        try:
            doc = ezdxf.readfile(path)
        except Exception:
            doc, _ = recover.readfile(path)
    except Exception:
        print(f"F\t{path}\t0\t0")
        return
    given, handles, blocks = file_handles(path)
    lines = [f"F\t{path}\t1\t{int(given)}"]
    try:
        for block in doc.blocks:
            name = ascii_name(block.name)
            for e in block:
                inside = in_file(name, blocks)
                lines.append(entity_line(name, e, inside, handles))
                if e.dxftype() == "INSERT":
                    for a in e.attribs:
                        lines.append(entity_line(name, a, inside, handles))
    except Exception:
        lines = [f"F\t{path}\t0\t0"]
    print("\n".join(lines))


if __name__ == "__main__":
    for line in sys.stdin:
        path = line.rstrip("\n")
        if path:
            dump(path)
            print("END", flush=True)
