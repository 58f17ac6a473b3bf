#!/usr/bin/python3
"""Makes a large, valid ASCII DXF R2000 (AC1015) drawing for speed and memory benchmarks.

Usage: make_bench_drawing.py OUTPUT.dxf SIZE_MB [--seed N]

SIZE_MB is in MiB (1024 * 1024 bytes); the file comes out within a couple of
kilobytes of it (the last entity may run past). The same seed and size always give a byte-identical file
(the default seed is 1).

The drawing is a complete R2000 file: HEADER ($HANDSEED past every handle,
$INSUNITS millimetres, $EXTMIN/$EXTMAX of the drawing), CLASSES, all nine
symbol tables (20 layers, a dashed linetype, ten user blocks in
BLOCK_RECORD), BLOCKS (*Model_Space, *Paper_Space and ten furniture and
symbol blocks of lines, circles and arcs with one or two ATTDEFs each),
ENTITIES and OBJECTS (the root dictionary, ACAD_GROUP, and ACAD_LAYOUT with
the Model and Layout1 layouts tied to their block records).

Model space holds a frame rectangle around the 100 m x 70 m drawing area
followed by a random mix of ten entity kinds (shares of the top-level
entities):

  LINE 47%   ARC 10%   CIRCLE 10%   ELLIPSE 3%   TEXT 11%   LWPOLYLINE 7%
  SPLINE 2%   INSERT 2.5%   HATCH 1.5%   POINT 6%

LWPOLYLINEs have 2 to 40 vertices, some closed, some with bulges; SPLINEs
are degree 3 with 4 to 12 control points on a clamped knot vector; each
INSERT carries an ATTRIB for every ATTDEF of its block, some one more
(2 or 3 in all) and a SEQEND; HATCHes are solid or ANSI31/ANSI37/ANSI33
pattern fills bounded by a polyline path or by line edges, with a seed point.

Entity counts here and in the summary printed at the end are top-level
model-space entities, what a reader lists for model space: an INSERT counts
once, its ATTRIBs and SEQEND are not counted (the summary gives the ATTRIB
total apart). A 40 MiB drawing holds about 242,000 entities (~174 bytes each)
and 13,000 ATTRIBs besides, 255,000 if the ATTRIBs are counted too; a 100 MiB
one about 605,000 and 33,000. Lines end in LF. A 100 MiB drawing takes a few
seconds; the whole file is held in memory until it is written, because
$HANDSEED, near the top, is known only at the end.
"""
import argparse
import math
import random
import sys
import time

# Drawing area in millimetres: everything lies inside it (the frame polyline
# is its outline), and every generated entity stays within MARGIN of the
# point it is placed at, so the random placements are kept MARGIN inside.
WIDTH, HEIGHT, MARGIN = 100000.0, 70000.0, 9000.0

LAYERS = [
    # name, colour, linetype, lineweight
    ("A-WALL", 1, "Continuous", 50), ("A-WALL-PATT", 8, "Continuous", 13),
    ("A-DOOR", 4, "Continuous", 25), ("A-GLAZ", 5, "Continuous", 18),
    ("A-FURN", 6, "Continuous", 18), ("A-FLOR", 3, "Continuous", 18),
    ("A-COLS", 2, "Continuous", 35), ("A-STRS", 30, "Continuous", 25),
    ("A-ANNO-TEXT", 7, "Continuous", -3), ("A-ANNO-NOTE", 2, "Continuous", -3),
    ("A-ANNO-SYMB", 1, "Continuous", 18), ("A-ANNO-TTLB", 7, "Continuous", 70),
    ("A-HIDD", 9, "DASHED", 13), ("S-GRID", 140, "DASHED", 13),
    ("S-BEAM", 150, "Continuous", 35), ("M-DUCT", 200, "Continuous", 25),
    ("E-LITE", 40, "Continuous", 18), ("P-FIXT", 170, "Continuous", 18),
    ("L-PLNT", 94, "Continuous", 18), ("C-TOPO", 32, "Continuous", 9),
]

# User blocks: name, geometry in block coordinates ("L", x1, y1, x2, y2),
# ("C", x, y, r), ("A", x, y, r, start, end), and ATTDEFs (tag, prompt, x, y, height).
BLOCKS = [
    ("DOOR-900", [("L", 0, 0, 0, 900), ("L", 0, 900, 50, 900), ("A", 0, 0, 900, 0, 90)],
     [("DOOR_NO", "Door number", 450, -250, 120), ("FIRE", "Fire rating", 450, -420, 100)]),
    ("WINDOW-1200", [("L", 0, 0, 1200, 0), ("L", 0, 100, 1200, 100), ("L", 0, 200, 1200, 200),
                     ("L", 0, 0, 0, 200), ("L", 1200, 0, 1200, 200)],
     [("WIN_TYPE", "Window type", 600, 300, 120)]),
    ("CHAIR", [("L", -225, -225, 225, -225), ("L", 225, -225, 225, 225), ("L", 225, 225, -225, 225),
               ("L", -225, 225, -225, -225), ("A", 0, 225, 225, 0, 180)],
     [("ITEM", "Item code", 0, -380, 80)]),
    ("TABLE-1600", [("L", -800, -450, 800, -450), ("L", 800, -450, 800, 450), ("L", 800, 450, -800, 450),
                    ("L", -800, 450, -800, -450)],
     [("ITEM", "Item code", 0, 0, 100), ("SEATS", "Seats", 0, -150, 80)]),
    ("WC", [("C", 0, 250, 180), ("L", -220, 0, 220, 0), ("L", 220, 0, 220, -180), ("L", 220, -180, -220, -180),
            ("L", -220, -180, -220, 0)],
     [("FIXTURE", "Fixture code", 0, -320, 80)]),
    ("BASIN", [("C", 0, 0, 200), ("C", 0, 0, 40), ("L", -300, 250, 300, 250)],
     [("FIXTURE", "Fixture code", 0, -320, 80), ("TAP", "Tap type", 0, -450, 70)]),
    ("COLUMN-400", [("L", -200, -200, 200, -200), ("L", 200, -200, 200, 200), ("L", 200, 200, -200, 200),
                    ("L", -200, 200, -200, -200), ("L", -200, -200, 200, 200), ("L", -200, 200, 200, -200)],
     [("GRID", "Grid reference", 260, 260, 150), ("SIZE", "Section size", 260, 60, 100)]),
    ("TREE", [("C", 0, 0, 1500), ("C", 0, 0, 150), ("A", 0, 0, 1100, 30, 150), ("A", 0, 0, 1100, 210, 330)],
     [("SPECIES", "Species", 0, -1800, 250)]),
    ("LIGHT", [("C", 0, 0, 150), ("L", -212, -212, 212, 212), ("L", -212, 212, 212, -212)],
     [("CIRCUIT", "Circuit", 200, 150, 80), ("LAMP", "Lamp type", 200, 20, 80)]),
    ("LEVEL-MARK", [("C", 0, 0, 300), ("L", -450, 0, 450, 0), ("L", 0, -450, 0, 450),
                    ("A", 0, 0, 300, 0, 90), ("A", 0, 0, 300, 180, 270)],
     [("LEVEL", "Level", 500, 60, 200), ("NAME", "Level name", 500, -250, 150)]),
]

WORDS = ["ROOM", "OFFICE", "STORE", "CORRIDOR", "LOBBY", "WC", "PLANT", "STAIR", "LIFT", "KITCHEN",
         "MEETING", "RISER", "Level", "Slab", "Beam", "Grid", "FFL", "SSL", "Note", "see detail",
         "existing", "new", "wall", "door", "by others", "typ.", "min.", "max.", "RC", "steel"]
ATTRIB_VALUES = ["D-%03d", "W%02d", "C%d", "FR%d", "L%02d", "T-%03d", "P%d", "EL-%03d", "F%02d", "A%d"]

# Hatch patterns as pattern lines: angle, origin x, y, offset along and across the line, dashes.
PATTERNS = {
    "ANSI31": [(45.0, 0.0, 0.0, 0.0, 3.175, [])],
    "ANSI37": [(45.0, 0.0, 0.0, 0.0, 3.175, []), (135.0, 0.0, 0.0, 0.0, 3.175, [])],
    "ANSI33": [(45.0, 0.0, 0.0, 0.0, 6.35, []), (45.0, 4.49013, 0.0, 0.0, 6.35, [3.175, -1.5875])],
}

TWO_PI = "6.283185307179586"


def real(value):
    """A real as AutoCAD writes it: no exponent, no trailing zeros, at least one decimal."""
    text = ("%.10f" % (value + 0.0)).rstrip("0")
    if text.endswith("."):
        text += "0"
    return "0.0" if text == "-0.0" else text


def tags(*pairs):
    """Group-code pairs as DXF text; reals go through real(), other values through str()."""
    out = []
    for code, value in pairs:
        out.append("%3d\n%s\n" % (code, real(value) if isinstance(value, float) else value))
    return "".join(out)


class Handles:
    def __init__(self, first):
        self.next = first

    def new(self):
        handle = self.next
        self.next += 1
        return handle


class Drawing:
    """The fixed parts of the drawing: every table record, block and object gets its handle here,
    before the entities, which take theirs from the same counter afterwards."""

    def __init__(self):
        h = Handles(0x10)
        # Table handles in the usual AutoCAD places.
        self.t_block_record, self.t_layer, self.t_style, self.t_ltype = 0x1, 0x2, 0x3, 0x5
        self.t_view, self.t_ucs, self.t_vport, self.t_appid, self.t_dimstyle = 0x6, 0x7, 0x8, 0x9, 0xA
        self.root_dict, self.group_dict, self.layout_dict = 0xC, 0xD, 0xE
        self.vport = h.new()
        self.ltypes = [h.new() for _ in range(4)]
        self.layers = [h.new() for _ in range(len(LAYERS) + 1)]
        self.style = h.new()
        self.appid = h.new()
        self.dimstyle = h.new()
        self.ms_record, self.ps_record = h.new(), h.new()
        self.ms_block, self.ms_endblk, self.ps_block, self.ps_endblk = h.new(), h.new(), h.new(), h.new()
        self.model_layout, self.paper_layout = h.new(), h.new()
        self.blocks = []
        for name, geometry, attdefs in BLOCKS:
            self.blocks.append({
                "name": name, "record": h.new(), "block": h.new(), "endblk": h.new(),
                "geometry": [(shape, h.new()) for shape in geometry],
                "attdefs": [(attdef, h.new()) for attdef in attdefs],
            })
        self.handles = h

    # ---- HEADER
    def header(self, handseed):
        return "  0\nSECTION\n  2\nHEADER\n" + tags(
            (9, "$ACADVER"), (1, "AC1015"),
            (9, "$ACADMAINTVER"), (70, 6),
            (9, "$DWGCODEPAGE"), (3, "ANSI_1252"),
            (9, "$INSBASE"), (10, 0.0), (20, 0.0), (30, 0.0),
            (9, "$EXTMIN"), (10, 0.0), (20, 0.0), (30, 0.0),
            (9, "$EXTMAX"), (10, WIDTH), (20, HEIGHT), (30, 0.0),
            (9, "$LIMMIN"), (10, 0.0), (20, 0.0),
            (9, "$LIMMAX"), (10, WIDTH), (20, HEIGHT),
            (9, "$LTSCALE"), (40, 50.0),
            (9, "$TEXTSIZE"), (40, 250.0),
            (9, "$TEXTSTYLE"), (7, "Standard"),
            (9, "$CLAYER"), (8, "0"),
            (9, "$CELTYPE"), (6, "ByLayer"),
            (9, "$CECOLOR"), (62, 256),
            (9, "$DIMSTYLE"), (2, "Standard"),
            (9, "$LUNITS"), (70, 2),
            (9, "$LUPREC"), (70, 0),
            (9, "$HANDSEED"), (5, "%X" % handseed),
            (9, "$MEASUREMENT"), (70, 1),
            (9, "$INSUNITS"), (70, 4),
        ) + "  0\nENDSEC\n" + self.classes()

    def classes(self):
        return "  0\nSECTION\n  2\nCLASSES\n" + tags(
            (0, "CLASS"), (1, "LAYOUT"), (2, "AcDbLayout"), (3, "ObjectDBX Classes"),
            (90, 0), (280, 0), (281, 0),
        ) + "  0\nENDSEC\n"

    # ---- TABLES
    @staticmethod
    def table(name, handle, count, records, extra=()):
        return (tags((0, "TABLE"), (2, name), (5, "%X" % handle), (330, "0"),
                     (100, "AcDbSymbolTable"), (70, count), *extra)
                + "".join(records) + "  0\nENDTAB\n")

    @staticmethod
    def record(kind, handle, owner, subclass, *pairs):
        return tags((0, kind), (5, "%X" % handle), (330, "%X" % owner),
                    (100, "AcDbSymbolTableRecord"), (100, subclass), *pairs)

    def tables(self):
        cx, cy = WIDTH / 2, HEIGHT / 2
        vport = self.record(
            "VPORT", self.vport, self.t_vport, "AcDbViewportTableRecord",
            (2, "*ACTIVE"), (70, 0), (10, 0.0), (20, 0.0), (11, 1.0), (21, 1.0),
            (12, cx), (22, cy), (13, 0.0), (23, 0.0), (14, 10.0), (24, 10.0), (15, 10.0), (25, 10.0),
            (16, 0.0), (26, 0.0), (36, 1.0), (17, 0.0), (27, 0.0), (37, 0.0),
            (40, HEIGHT * 1.05), (41, 1.6), (42, 50.0), (43, 0.0), (44, 0.0), (50, 0.0), (51, 0.0),
            (71, 0), (72, 100), (73, 1), (74, 3), (75, 0), (76, 0), (77, 0), (78, 0))

        def ltype(handle, name, description, dashes):
            pairs = [(2, name), (70, 0), (3, description), (72, 65), (73, len(dashes)),
                     (40, float(sum(abs(d) for d in dashes)))]
            for dash in dashes:
                pairs += [(49, float(dash)), (74, 0)]
            return self.record("LTYPE", handle, self.t_ltype, "AcDbLinetypeTableRecord", *pairs)

        ltypes = [
            ltype(self.ltypes[0], "ByBlock", "", []),
            ltype(self.ltypes[1], "ByLayer", "", []),
            ltype(self.ltypes[2], "Continuous", "Solid line", []),
            ltype(self.ltypes[3], "DASHED", "Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _",
                  [12.7, -6.35]),
        ]
        layers = [self.record("LAYER", self.layers[0], self.t_layer, "AcDbLayerTableRecord",
                              (2, "0"), (70, 0), (62, 7), (6, "Continuous"), (370, -3), (390, "0"))]
        for handle, (name, colour, linetype, weight) in zip(self.layers[1:], LAYERS):
            layers.append(self.record("LAYER", handle, self.t_layer, "AcDbLayerTableRecord",
                                      (2, name), (70, 0), (62, colour), (6, linetype),
                                      (370, weight), (390, "0")))
        style = self.record("STYLE", self.style, self.t_style, "AcDbTextStyleTableRecord",
                            (2, "Standard"), (70, 0), (40, 0.0), (41, 1.0), (50, 0.0), (71, 0),
                            (42, 250.0), (3, "txt"), (4, ""))
        appid = self.record("APPID", self.appid, self.t_appid, "AcDbRegAppTableRecord",
                            (2, "ACAD"), (70, 0))
        dimstyle = tags((0, "DIMSTYLE"), (105, "%X" % self.dimstyle), (330, "%X" % self.t_dimstyle),
                        (100, "AcDbSymbolTableRecord"), (100, "AcDbDimStyleTableRecord"),
                        (2, "Standard"), (70, 0), (41, 250.0), (42, 62.5), (43, 375.0), (44, 125.0),
                        (140, 250.0), (141, 250.0), (147, 62.5), (77, 1), (78, 8),
                        (340, "%X" % self.style))
        records = [self.record("BLOCK_RECORD", self.ms_record, self.t_block_record, "AcDbBlockTableRecord",
                               (2, "*Model_Space"), (340, "%X" % self.model_layout)),
                   self.record("BLOCK_RECORD", self.ps_record, self.t_block_record, "AcDbBlockTableRecord",
                               (2, "*Paper_Space"), (340, "%X" % self.paper_layout))]
        for block in self.blocks:
            records.append(self.record("BLOCK_RECORD", block["record"], self.t_block_record,
                                       "AcDbBlockTableRecord", (2, block["name"]), (340, "0")))
        return ("  0\nSECTION\n  2\nTABLES\n"
                + self.table("VPORT", self.t_vport, 1, [vport])
                + self.table("LTYPE", self.t_ltype, len(ltypes), ltypes)
                + self.table("LAYER", self.t_layer, len(layers), layers)
                + self.table("STYLE", self.t_style, 1, [style])
                + self.table("VIEW", self.t_view, 0, [])
                + self.table("UCS", self.t_ucs, 0, [])
                + self.table("APPID", self.t_appid, 1, [appid])
                + self.table("DIMSTYLE", self.t_dimstyle, 1, [dimstyle], [(100, "AcDbDimStyleTable")])
                + self.table("BLOCK_RECORD", self.t_block_record, len(records), records)
                + "  0\nENDSEC\n")

    # ---- BLOCKS
    @staticmethod
    def block(name, handle, endblk, record, flags, body, paper=False):
        space = ((67, 1),) if paper else ()
        return (tags((0, "BLOCK"), (5, "%X" % handle), (330, "%X" % record), (100, "AcDbEntity"), *space,
                     (8, "0"), (100, "AcDbBlockBegin"), (2, name), (70, flags),
                     (10, 0.0), (20, 0.0), (30, 0.0), (3, name), (1, ""))
                + body
                + tags((0, "ENDBLK"), (5, "%X" % endblk), (330, "%X" % record), (100, "AcDbEntity"), *space,
                       (8, "0"), (100, "AcDbBlockEnd")))

    def blocks_section(self):
        out = ["  0\nSECTION\n  2\nBLOCKS\n",
               self.block("*Model_Space", self.ms_block, self.ms_endblk, self.ms_record, 0, ""),
               self.block("*Paper_Space", self.ps_block, self.ps_endblk, self.ps_record, 0, "", paper=True)]
        for block in self.blocks:
            owner = "%X" % block["record"]
            body = []
            for shape, handle in block["geometry"]:
                head = ((5, "%X" % handle), (330, owner), (100, "AcDbEntity"), (8, "0"))
                if shape[0] == "L":
                    _, x1, y1, x2, y2 = shape
                    body.append(tags((0, "LINE"), *head, (100, "AcDbLine"),
                                     (10, float(x1)), (20, float(y1)), (30, 0.0),
                                     (11, float(x2)), (21, float(y2)), (31, 0.0)))
                elif shape[0] == "C":
                    _, x, y, r = shape
                    body.append(tags((0, "CIRCLE"), *head, (100, "AcDbCircle"),
                                     (10, float(x)), (20, float(y)), (30, 0.0), (40, float(r))))
                else:
                    _, x, y, r, start, end = shape
                    body.append(tags((0, "ARC"), *head, (100, "AcDbCircle"),
                                     (10, float(x)), (20, float(y)), (30, 0.0), (40, float(r)),
                                     (100, "AcDbArc"), (50, float(start)), (51, float(end))))
            for (tag, prompt, x, y, height), handle in block["attdefs"]:
                body.append(tags((0, "ATTDEF"), (5, "%X" % handle), (330, owner), (100, "AcDbEntity"),
                                 (8, "0"), (100, "AcDbText"),
                                 (10, float(x)), (20, float(y)), (30, 0.0), (40, float(height)), (1, "-"),
                                 (100, "AcDbAttributeDefinition"), (3, prompt), (2, tag), (70, 0),
                                 (74, 0)))
            out.append(self.block(block["name"], block["block"], block["endblk"], block["record"], 2,
                                  "".join(body)))
        out.append("  0\nENDSEC\n")
        return "".join(out)

    # ---- OBJECTS
    def layout(self, handle, name, flags, tab, record, extmax):
        reactors = ((102, "{ACAD_REACTORS"), (330, "%X" % self.layout_dict), (102, "}"))
        return tags(
            (0, "LAYOUT"), (5, "%X" % handle), *reactors, (330, "%X" % self.layout_dict),
            (100, "AcDbPlotSettings"), (1, ""), (2, "none_device"), (4, ""), (6, ""),
            (40, 0.0), (41, 0.0), (42, 0.0), (43, 0.0), (44, 0.0), (45, 0.0), (46, 0.0), (47, 0.0),
            (48, 0.0), (49, 0.0), (140, 0.0), (141, 0.0), (142, 1.0), (143, 1.0),
            (70, flags), (72, 0), (73, 0), (74, 5 if tab else 0), (7, ""), (75, 16 if tab else 0),
            (147, 1.0), (148, 0.0), (149, 0.0),
            (100, "AcDbLayout"), (1, name), (70, 1), (71, tab),
            (10, 0.0), (20, 0.0), (11, 420.0), (21, 297.0),
            (12, 0.0), (22, 0.0), (32, 0.0),
            (14, 0.0), (24, 0.0), (34, 0.0), (15, extmax[0]), (25, extmax[1]), (35, 0.0),
            (146, 0.0), (13, 0.0), (23, 0.0), (33, 0.0),
            (16, 1.0), (26, 0.0), (36, 0.0), (17, 0.0), (27, 1.0), (37, 0.0),
            (76, 0), (330, "%X" % record))

    def objects(self):
        root = "%X" % self.root_dict
        return ("  0\nSECTION\n  2\nOBJECTS\n"
                + tags((0, "DICTIONARY"), (5, root), (330, "0"), (100, "AcDbDictionary"), (281, 1),
                       (3, "ACAD_GROUP"), (350, "%X" % self.group_dict),
                       (3, "ACAD_LAYOUT"), (350, "%X" % self.layout_dict))
                + tags((0, "DICTIONARY"), (5, "%X" % self.group_dict),
                       (102, "{ACAD_REACTORS"), (330, root), (102, "}"), (330, root),
                       (100, "AcDbDictionary"), (281, 1))
                + tags((0, "DICTIONARY"), (5, "%X" % self.layout_dict),
                       (102, "{ACAD_REACTORS"), (330, root), (102, "}"), (330, root),
                       (100, "AcDbDictionary"), (281, 1),
                       (3, "Layout1"), (350, "%X" % self.paper_layout),
                       (3, "Model"), (350, "%X" % self.model_layout))
                + self.layout(self.model_layout, "Model", 1712, 0, self.ms_record, (WIDTH, HEIGHT))
                + self.layout(self.paper_layout, "Layout1", 688, 1, self.ps_record, (0.0, 0.0))
                + "  0\nENDSEC\n  0\nEOF\n")


class EntityMaker:
    """Random model-space entities. Each kind is one function returning the entity's text, made
    with a single % template so that a 100 MiB drawing takes seconds rather than minutes."""

    def __init__(self, drawing, seed):
        self.rng = random.Random(seed)
        self.drawing = drawing
        self.handles = drawing.handles
        self.owner = "%X" % drawing.ms_record
        self.counts = {}
        self.attribs = 0
        # Entity properties after the layer name: mostly none (ByLayer), some colours,
        # a few linetypes and lineweights; the list is weighted by repetition.
        self.props = ([""] * 40 + [" 62\n%d\n" % c for c in (1, 2, 3, 4, 5, 6, 8, 9, 30, 140, 250)]
                      + ["  6\nDASHED\n", "  6\nDASHED\n 62\n1\n", "370\n35\n", " 62\n5\n370\n50\n",
                         "  6\nContinuous\n", " 62\n256\n"])
        self.layers = {
            "line": ["A-WALL", "A-WALL", "A-WALL", "A-DOOR", "A-GLAZ", "A-FURN", "A-STRS", "A-HIDD",
                     "S-GRID", "S-BEAM", "M-DUCT", "C-TOPO", "A-FLOR"],
            "curve": ["A-DOOR", "A-FURN", "A-COLS", "E-LITE", "P-FIXT", "L-PLNT", "A-ANNO-SYMB", "C-TOPO"],
            "text": ["A-ANNO-TEXT", "A-ANNO-TEXT", "A-ANNO-NOTE", "S-GRID", "E-LITE"],
            "poly": ["A-WALL", "A-FLOR", "A-FURN", "M-DUCT", "C-TOPO", "L-PLNT", "A-STRS"],
            "insert": ["A-DOOR", "A-GLAZ", "A-FURN", "P-FIXT", "A-COLS", "L-PLNT", "E-LITE", "A-ANNO-SYMB"],
            "hatch": ["A-WALL-PATT", "A-FLOR", "A-COLS"],
            "point": ["C-TOPO", "S-GRID", "A-ANNO-SYMB"],
        }
        # Shares of the entities in tenths of a percent.
        kinds = [(470, self.line), (100, self.arc), (100, self.circle), (30, self.ellipse), (110, self.text),
                 (70, self.lwpolyline), (20, self.spline), (25, self.insert), (15, self.hatch), (60, self.point)]
        self.table = []
        for share, make in kinds:
            self.table += [make] * share
        assert len(self.table) == 1000

    def next(self):
        return self.table[int(self.rng.random() * 1000)]()

    def count(self, kind):
        self.counts[kind] = self.counts.get(kind, 0) + 1

    def place(self):
        r = self.rng.random
        return MARGIN + r() * (WIDTH - 2 * MARGIN), MARGIN + r() * (HEIGHT - 2 * MARGIN)

    def head(self, kind, group):
        """Entity type, handle, owner, AcDbEntity with its layer and properties."""
        rng = self.rng
        self.count(kind)
        return "  0\n%s\n  5\n%X\n330\n%s\n100\nAcDbEntity\n  8\n%s\n%s" % (
            kind, self.handles.new(), self.owner, rng.choice(self.layers[group]), rng.choice(self.props))

    def frame(self):
        """The drawing's border: a closed rectangle on the whole drawing area."""
        self.count("LWPOLYLINE")
        return ("  0\nLWPOLYLINE\n  5\n%X\n330\n%s\n100\nAcDbEntity\n  8\nA-ANNO-TTLB\n100\nAcDbPolyline\n"
                " 90\n4\n 70\n1\n 43\n0.0\n 10\n0.0\n 20\n0.0\n 10\n%s\n 20\n0.0\n 10\n%s\n 20\n%s\n"
                " 10\n0.0\n 20\n%s\n") % (self.handles.new(), self.owner, real(WIDTH), real(WIDTH),
                                          real(HEIGHT), real(HEIGHT))

    def line(self):
        r = self.rng.random
        x, y = self.place()
        length = 100.0 + 6000.0 * r() * r()
        pick = r()
        if pick < 0.7:  # walls and grids: square to the axes, on whole millimetres
            x, y, length = float(int(x)), float(int(y)), float(int(length))
            dx, dy = (length, 0.0) if pick < 0.35 else (0.0, length)
            if r() < 0.5:
                dx, dy = -dx, -dy
            template = "100\nAcDbLine\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n 11\n%.1f\n 21\n%.1f\n 31\n0.0\n"
        else:
            angle = r() * 2 * math.pi
            dx, dy = length * math.cos(angle), length * math.sin(angle)
            template = "100\nAcDbLine\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 11\n%.3f\n 21\n%.3f\n 31\n0.0\n"
        return self.head("LINE", "line") + template % (x, y, x + dx, y + dy)

    def arc(self):
        r = self.rng.random
        x, y = self.place()
        start = r() * 360.0
        end = (start + 10.0 + r() * 340.0) % 360.0
        return self.head("ARC", "curve") + (
            "100\nAcDbCircle\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 40\n%.3f\n100\nAcDbArc\n 50\n%.4f\n 51\n%.4f\n"
            % (x, y, 50.0 + 2500.0 * r() * r(), start, end))

    def circle(self):
        r = self.rng.random
        x, y = self.place()
        return self.head("CIRCLE", "curve") + (
            "100\nAcDbCircle\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 40\n%.3f\n" % (x, y, 20.0 + 2000.0 * r() * r()))

    def ellipse(self):
        r = self.rng.random
        x, y = self.place()
        major, angle = 100.0 + 3000.0 * r(), r() * 2 * math.pi
        if r() < 0.5:
            params = "0.0\n 42\n" + TWO_PI
        else:
            start = r() * 2 * math.pi
            params = "%.6f\n 42\n%.6f" % (start, (start + 0.3 + r() * 5.5) % (2 * math.pi))
        return self.head("ELLIPSE", "curve") + (
            "100\nAcDbEllipse\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 11\n%.3f\n 21\n%.3f\n 31\n0.0\n"
            " 40\n%.6f\n 41\n%s\n" % (x, y, major * math.cos(angle), major * math.sin(angle),
                                      0.15 + 0.85 * r(), params))

    def words(self):
        rng = self.rng
        pick = rng.random()
        if pick < 0.3:
            return "%s %d" % (rng.choice(WORDS), rng.randrange(1, 400))
        if pick < 0.5:
            return "%d" % rng.randrange(100, 12000)
        if pick < 0.6:
            return "+%.3f" % (rng.random() * 40.0)
        return " ".join(rng.choice(WORDS) for _ in range(1 + int(rng.random() * 3)))

    def text(self):
        rng = self.rng
        r = rng.random
        x, y = self.place()
        height = (180.0, 250.0, 250.0, 350.0, 500.0)[int(r() * 5)]
        value = self.words()
        if len(value) * height > MARGIN:  # keep it inside the margin
            value = value[:int(MARGIN / height)].rstrip()
        pick = r()
        if pick < 0.7:   # left aligned, horizontal
            body = " 40\n%.1f\n  1\n%s\n100\nAcDbText\n" % (height, value)
        elif pick < 0.85:  # rotated, in its own style settings
            body = " 40\n%.1f\n  1\n%s\n 50\n%.4f\n  7\nStandard\n100\nAcDbText\n" % (
                height, value, (90.0, 270.0, r() * 360.0)[int(r() * 3)])
        else:  # middle centred on the alignment point
            body = (" 40\n%.1f\n  1\n%s\n 72\n1\n 11\n%.3f\n 21\n%.3f\n 31\n0.0\n100\nAcDbText\n 73\n2\n"
                    % (height, value, x, y))
            x -= 0.3 * height * len(value)
            y -= 0.5 * height
        return self.head("TEXT", "text") + "100\nAcDbText\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n%s" % (x, y, body)

    def outline(self, count, size):
        """A star-shaped polygon of count vertices around a random point, within size of it."""
        r = self.rng.random
        cx, cy = self.place()
        step = 2 * math.pi / count
        points = []
        for i in range(count):
            angle = (i + 0.2 + 0.6 * r()) * step
            radius = size * (0.4 + 0.6 * r())
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
        return (cx, cy), points

    def lwpolyline(self):
        rng = self.rng
        r = rng.random
        pick = r()
        if pick < 0.4:  # a room or a piece of furniture
            x, y = self.place()
            x, y = float(int(x)), float(int(y))
            w, h = float(int(300.0 + 6000.0 * r())), float(int(300.0 + 6000.0 * r()))
            points, closed = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], 1
        else:
            count = 2 + int(39 * r() ** 4)
            closed = 1 if count > 2 and r() < 0.4 else 0
            if closed:
                _, points = self.outline(count, 300.0 + 7000.0 * r())
            else:  # a walk with steps no longer than its share of the margin
                x, y = self.place()
                reach = MARGIN / count
                points = [(x, y)]
                for _ in range(count - 1):
                    if r() < 0.5:
                        x += reach * (2 * r() - 1)
                    else:
                        y += reach * (2 * r() - 1)
                    points.append((x, y))
        if r() < 0.25:  # some arc segments
            vertex = "".join(" 10\n%.3f\n 20\n%.3f\n" % p + (" 42\n%.6f\n" % (2 * r() - 1) if r() < 0.3 else "")
                             for p in points)
        else:
            vertex = "".join(" 10\n%.3f\n 20\n%.3f\n" % p for p in points)
        width = " 43\n%.1f\n" % (10.0 * int(1 + r() * 5)) if r() < 0.1 else ""
        return self.head("LWPOLYLINE", "poly") + "100\nAcDbPolyline\n 90\n%d\n 70\n%d\n%s%s" % (
            len(points), closed, width, vertex)

    def spline(self):
        r = self.rng.random
        count = 4 + int(r() * 9)
        x, y = self.place()
        reach = MARGIN / count
        points = []
        for _ in range(count):
            points.append(" 10\n%.4f\n 20\n%.4f\n 30\n0.0\n" % (x, y))
            x += reach * (2 * r() - 1)
            y += reach * (2 * r() - 1)
        # Clamped uniform knots: degree + 1 equal knots at each end.
        inner = count - 3
        knots = ["0.0"] * 4 + ["%d.0" % k for k in range(1, inner)] + ["%d.0" % inner] * 4
        return self.head("SPLINE", "curve") + (
            "100\nAcDbSpline\n210\n0.0\n220\n0.0\n230\n1.0\n 70\n8\n 71\n3\n 72\n%d\n 73\n%d\n 74\n0\n"
            " 42\n0.0000000001\n 43\n0.0000000001\n%s%s"
            % (len(knots), count, "".join(" 40\n%s\n" % k for k in knots), "".join(points)))

    def insert(self):
        rng = self.rng
        r = rng.random
        block = self.drawing.blocks[int(r() * len(self.drawing.blocks))]
        x, y = self.place()
        rotation = (0.0, 0.0, 90.0, 180.0, 270.0, r() * 360.0)[int(r() * 6)]
        scale = 1.0 if r() < 0.8 else (0.5, 2.0, 2.5)[int(r() * 3)]
        layer = rng.choice(self.layers["insert"])
        handle = self.handles.new()
        self.count("INSERT")
        text = ["  0\nINSERT\n  5\n%X\n330\n%s\n100\nAcDbEntity\n  8\n%s\n%s100\nAcDbBlockReference\n 66\n1\n"
                "  2\n%s\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n" % (handle, self.owner, layer, rng.choice(self.props),
                                                              block["name"], x, y)]
        if scale != 1.0:
            text.append(" 41\n%s\n 42\n%s\n 43\n%s\n" % (scale, scale, scale))
        if rotation:
            text.append(" 50\n%.4f\n" % rotation)
        # One ATTRIB for each ATTDEF of the block; blocks with one ATTDEF get a second ATTRIB of
        # their own, and some references one more, to carry two or three in all.
        attribs = [a for a, _ in block["attdefs"]]
        if len(attribs) == 1 or r() < 0.3:
            attribs.append(("NOTE", "", 0.0, -150.0 * len(attribs) - 400.0, 80.0))
        cos_r, sin_r = math.cos(math.radians(rotation)), math.sin(math.radians(rotation))
        owner = "%X" % handle
        angle = " 50\n%.4f\n" % rotation if rotation else ""
        for tag, _, ax, ay, height in attribs:
            px = x + scale * (ax * cos_r - ay * sin_r)
            py = y + scale * (ax * sin_r + ay * cos_r)
            value = ATTRIB_VALUES[int(r() * len(ATTRIB_VALUES))] % int(r() * 1000)
            text.append(
                "  0\nATTRIB\n  5\n%X\n330\n%s\n100\nAcDbEntity\n  8\n%s\n100\nAcDbText\n"
                " 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 40\n%.1f\n  1\n%s\n%s100\nAcDbAttribute\n  2\n%s\n 70\n0\n"
                % (self.handles.new(), owner, layer, px, py, height * scale, value, angle, tag))
        self.attribs += len(attribs)
        text.append("  0\nSEQEND\n  5\n%X\n330\n%s\n100\nAcDbEntity\n  8\n%s\n" % (
            self.handles.new(), owner, layer))
        return "".join(text)

    def hatch(self):
        rng = self.rng
        r = rng.random
        size = 400.0 + 5000.0 * r()
        (cx, cy), points = self.outline(3 + int(r() * 6), size)
        if r() < 0.7:  # polyline path
            path = " 92\n3\n 72\n0\n 73\n1\n 93\n%d\n%s 97\n0\n" % (
                len(points), "".join(" 10\n%.3f\n 20\n%.3f\n" % p for p in points))
        else:  # line edges
            edges = "".join(" 72\n1\n 10\n%.3f\n 20\n%.3f\n 11\n%.3f\n 21\n%.3f\n" % (a + b)
                            for a, b in zip(points, points[1:] + points[:1]))
            path = " 92\n1\n 93\n%d\n%s 97\n0\n" % (len(points), edges)
        if r() < 0.6:
            name, fill = "SOLID", " 75\n0\n 76\n1\n"
        else:
            name = ("ANSI31", "ANSI31", "ANSI37", "ANSI33")[int(r() * 4)]
            scale = max(1.0, round(size / 60.0))
            lines = []
            for angle, ox, oy, along, across, dashes in PATTERNS[name]:
                a = math.radians(angle)
                lines.append(" 53\n%.1f\n 43\n%.6f\n 44\n%.6f\n 45\n%.6f\n 46\n%.6f\n 79\n%d\n%s" % (
                    angle, ox * scale, oy * scale,
                    scale * (along * math.cos(a) - across * math.sin(a)),
                    scale * (along * math.sin(a) + across * math.cos(a)),
                    len(dashes), "".join(" 49\n%.6f\n" % (d * scale) for d in dashes)))
            fill = " 75\n0\n 76\n1\n 52\n0.0\n 41\n%.1f\n 77\n0\n 78\n%d\n%s" % (
                scale, len(lines), "".join(lines))
        return self.head("HATCH", "hatch") + (
            "100\nAcDbHatch\n 10\n0.0\n 20\n0.0\n 30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n  2\n%s\n 70\n%d\n"
            " 71\n0\n 91\n1\n%s%s 98\n1\n 10\n%.3f\n 20\n%.3f\n"
            % (name, 1 if name == "SOLID" else 0, path, fill, cx, cy))

    def point(self):
        x, y = self.place()
        return self.head("POINT", "point") + "100\nAcDbPoint\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n" % (x, y)


def main(argv):
    parser = argparse.ArgumentParser(
        description="Make a large ASCII DXF R2000 drawing for benchmarks.")
    parser.add_argument("output", help="the DXF file to write")
    parser.add_argument("size_mb", type=float, help="its size in MiB")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    args = parser.parse_args(argv[1:])
    if args.size_mb <= 0:
        parser.error("SIZE_MB must be positive")

    started = time.monotonic()
    drawing = Drawing()
    maker = EntityMaker(drawing, args.seed)
    fixed = drawing.tables() + drawing.blocks_section()
    tail = "  0\nENDSEC\n" + drawing.objects()
    # The header's only varying part is $HANDSEED; eight hex digits is its longest here.
    head_size = len(drawing.header(0xFFFFFFFF)) + len(fixed) + len("  0\nSECTION\n  2\nENTITIES\n")
    budget = int(args.size_mb * 1024 * 1024) - head_size - len(tail)

    # Entities in batches of 2000 (well under 8 MB) between size checks, then one at a time
    # near the end, stopping at the first entity that reaches the budget.
    chunks = [maker.frame()]
    size = len(chunks[0])
    make = maker.next
    while size < budget:
        chunk = "".join([make() for _ in range(2000)]) if budget - size > 8000000 else make()
        chunks.append(chunk)
        size += len(chunk)

    with open(args.output, "w", encoding="ascii", newline="") as out:
        out.write(drawing.header(drawing.handles.next))
        out.write(fixed)
        out.write("  0\nSECTION\n  2\nENTITIES\n")
        out.writelines(chunks)
        out.write(tail)
        written = out.tell()

    total = sum(maker.counts.values())
    kinds = ", ".join("%s %d" % (k, maker.counts[k]) for k in sorted(maker.counts))
    print("make_bench_drawing: %s: %.2f MiB, %d entities (%s; %d ATTRIBs), %.1f s" % (
        args.output, written / 1048576, total, kinds, maker.attribs, time.monotonic() - started))


if __name__ == "__main__":
    main(sys.argv)
