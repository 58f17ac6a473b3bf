"""The one table of accepted differences between a source DXF and its conversion.

Each entry names the record it accepts (what: 'lost', 'new', 'kind' or 'value'), the entity
kinds, the attributes and the target versions it holds for, its reason, and where needed a test
of the values or of the pair of entities. There is no entry for "any missing value": a value the
output lost shows up as the output's default, and an entry only accepts it where its own
condition says the target cannot hold it or holds it in another spelling.

A record carries the key of the entry that accepted it; counts() says how often each applied.
"""

from __future__ import annotations

import re
from dataclasses import dataclass
from typing import Any, Callable, Optional

ALL_VERSIONS = frozenset({"R12", "R13", "R14", "2000", "2004", "2007", "2010", "2013", "2018"})
ANY_KIND = None

# The entity kinds a DXF of R12 holds; the writer replaces the others by what R12 can draw.
R12_KINDS = frozenset({
    "LINE", "POINT", "CIRCLE", "ARC", "TRACE", "SOLID", "TEXT", "SHAPE", "INSERT", "ATTDEF",
    "ATTRIB", "POLYLINE", "VERTEX", "3DFACE", "VIEWPORT", "DIMENSION", "BLOCK",
})
# The kinds R12 draws replacements with.
R12_REPLACEMENT_KINDS = frozenset({"LINE", "POINT", "ARC", "CIRCLE", "SOLID", "TEXT", "INSERT",
                                   "POLYLINE", "3DFACE", "ATTRIB"})

# Solids, regions, bodies and surfaces hold modeller data of their own; until they are kept,
# they are written as their wireframe.
SOLID_KINDS = frozenset({"3DSOLID", "REGION", "BODY", "SURFACE", "EXTRUDEDSURFACE",
                         "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE", "PLANESURFACE",
                         "NURBSURFACE"})
WIREFRAME_KINDS = frozenset({"LINE", "ARC", "CIRCLE", "ELLIPSE", "SPLINE", "POLYLINE", "LWPOLYLINE",
                             "POINT"})

# Attributes that name a table entry or a block: those names are one name in any case.
NAME_REFERENCES = frozenset({"layer", "linetype", "style", "dimstyle", "name", "geometry",
                             "text_style", "block", "mline_style_name"})

# The standard arrowhead blocks a dimension style may name: the writer completes a style with
# the block of its arrow where the drawing has none.
ARROW_BLOCKS = frozenset({
    "_CLOSEDFILLED", "_CLOSEDBLANK", "_CLOSED", "_DOT", "_ARCHTICK", "_OBLIQUE", "_OPEN",
    "_ORIGIN", "_ORIGIN2", "_OPEN90", "_OPEN30", "_DOTSMALL", "_DOTBLANK", "_SMALL", "_BOXBLANK",
    "_BOXFILLED", "_DATUMBLANK", "_DATUMFILLED", "_INTEGRAL",
})

# Common entity values R12 has no group for (370, 48, 440, 420, 430, 390, 347, 348, 284, 60).
R12_MISSING_ATTRIBUTES = frozenset({
    "lineweight", "ltscale", "transparency", "true_color", "color_name", "plotstyle_handle",
    "material_handle", "visualstyle_handle", "shadow_mode", "invisible",
})

_UNICODE_ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")
# The %% control codes of texts: degree, plus-minus and diameter signs.
_PERCENT_CODES = re.compile(r"%%([dDpPcC])")
_PERCENT_SIGNS = {"d": "\u00b0", "p": "\u00b1", "c": "\u2205"}


def _unescaped(text: str) -> str:
    text = _UNICODE_ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)
    text = _PERCENT_CODES.sub(lambda m: _PERCENT_SIGNS[m.group(1).lower()], text)
    return text.replace("\u2300", "\u2205")  # the diameter sign has two code points


def is_anonymous(name: Any) -> bool:
    return isinstance(name, str) and name.startswith("*") and not name.upper().startswith(
        ("*MODEL_SPACE", "*PAPER_SPACE"))


@dataclass
class Context:
    """What an entry's test may look at: the record, both entities (None where absent) and the
    comparison, which knows the source drawing's blocks."""
    diff: Any
    source: Any
    output: Any
    comparison: Any


@dataclass
class Entry:
    key: str
    reason: str
    what: str | frozenset               # one kind of record, or a set of them
    kinds: Optional[frozenset]          # ANY_KIND only together with named attributes
    attributes: Optional[frozenset]     # None: records without an attribute (lost, new, kind)
    versions: frozenset
    test: Optional[Callable[[Context], bool]] = None
    # Set where the difference is a loss that a later piece of work removes (the issue that
    # does): the report lists those apart from the differences that are right.
    later: str = ""

    def applies(self, ctx: Context) -> bool:
        d = ctx.diff
        whats = self.what if isinstance(self.what, frozenset) else (self.what,)
        if d.what not in whats or d.target not in self.versions:
            return False
        if self.kinds is not None and d.kind not in self.kinds:
            return False
        if self.attributes is not None and d.attribute not in self.attributes:
            return False
        return self.test is None or self.test(ctx)


def _same_name(ctx: Context) -> bool:
    s, o = ctx.diff.source, ctx.diff.output
    return isinstance(s, str) and isinstance(o, str) and s.upper() == o.upper()


def _same_text_spelled_otherwise(ctx: Context) -> bool:
    s, o = ctx.diff.source, ctx.diff.output
    return isinstance(s, str) and isinstance(o, str) and _unescaped(s) == _unescaped(o)


def _same_mtext_rotation(ctx: Context) -> bool:
    from dxf_compare import same
    if ctx.source is None or ctx.output is None:
        return False
    return same(ctx.source.get_rotation() % 360.0, ctx.output.get_rotation() % 360.0)


def _r12_name(ctx: Context) -> bool:
    s, o = ctx.diff.source, ctx.diff.output
    return isinstance(s, str) and isinstance(o, str) and \
        re.sub(r"[^\w$.-]", "_", s).upper() == o.upper()


def _absent_in_output(ctx: Context) -> bool:
    return ctx.output is not None and not ctx.output.dxf.hasattr(ctx.diff.attribute)


def _arrow_block_made_by_writer(ctx: Context) -> bool:
    block = ctx.diff.block.upper()
    return block in ARROW_BLOCKS and not ctx.comparison.source_has_block(block)


def _dimension_block_made_by_writer(ctx: Context) -> bool:
    block = ctx.diff.block.split(" > ")[0]
    return not ctx.comparison.source_has_block(block) and \
        block.upper() in ctx.comparison.output_dimension_blocks()


def _renumbered_anonymous_block(ctx: Context) -> bool:
    s, o = ctx.diff.source, ctx.diff.output
    return is_anonymous(s) and is_anonymous(o) and s[1:2].upper() == o[1:2].upper() \
        and ctx.comparison.block_pairs.get(s.upper()) == o.upper()


def _r12_replacement(ctx: Context) -> bool:
    return ctx.diff.kind in R12_REPLACEMENT_KINDS and ctx.comparison.source_block_holds(
        ctx.diff.block, frozenset(ctx.comparison.source_kinds()) - R12_KINDS)


def _elevation_as_point(ctx: Context) -> bool:
    from dxf_compare import same
    s, o = ctx.diff.source, ctx.diff.output
    as_z = lambda v: v[2] if isinstance(v, tuple) and len(v) == 3 else v
    return same(as_z(s), as_z(o))


def _solid_wireframe(ctx: Context) -> bool:
    return ctx.diff.kind in WIREFRAME_KINDS and ctx.comparison.source_block_holds(
        ctx.diff.block, SOLID_KINDS)


# The version text of each target, to compare with the version ezdxf records for a group.
TARGET_ACVERSION = {"R12": "AC1009", "R13": "AC1012", "R14": "AC1014", "2000": "AC1015",
                    "2004": "AC1018", "2007": "AC1021", "2010": "AC1024", "2013": "AC1027",
                    "2018": "AC1032"}


def _group_newer_than_target(ctx: Context) -> bool:
    """The value's group came with a version after the target (ezdxf records the version each
    group of a kind came with), and the output does not hold it."""
    entity = ctx.source if ctx.source is not None else ctx.output
    if entity is None or not _absent_in_output(ctx):
        return False
    definition = entity.DXFATTRIBS.get(ctx.diff.attribute)
    target = TARGET_ACVERSION.get(ctx.diff.target)
    return definition is not None and target is not None and definition.dxfversion > target


def _group_newer_than_source(ctx: Context) -> bool:
    """The source's version has no group for the value, so the source gives none; the output's
    version has one, and the writer fills it with the value the format starts from."""
    if ctx.source is None or ctx.source.dxf.hasattr(ctx.diff.attribute):
        return False
    definition = ctx.source.DXFATTRIBS.get(ctx.diff.attribute)
    version = ctx.source.doc.dxfversion if ctx.source.doc else ""
    return definition is not None and definition.dxfversion > version


def _control_characters_in_caret_form(ctx: Context) -> bool:
    """A control character in a text (binary files hold them as they are) is written in the
    caret form of ASCII DXF: ^J for a line feed, ^I for a tab."""
    s, o = ctx.diff.source, ctx.diff.output
    if not isinstance(s, str) or not isinstance(o, str):
        return False
    if re.sub(r"[\x00-\x1f]", lambda m: "^" + chr(ord(m.group(0)) + 64), s) == o:
        return True
    # ezdxf gives a line feed of an MTEXT as the paragraph code \P.
    return o.replace("^J", "\\P") == s


def _named_as_text_border(ctx: Context) -> bool:
    """The output entity's handle is a text border an MTEXT of the source names (1005 between
    ACAD_MTEXT_TEXT_BORDERS_BEGIN and _END of its ACAD extended data)."""
    handle = ctx.output.dxf.get("handle", "").upper()
    for e in ctx.comparison.source.doc.modelspace().query("MTEXT"):
        if not e.has_xdata("ACAD"):
            continue
        inside = False
        for tag in e.get_xdata("ACAD"):
            if tag.code == 1000 and tag.value == "ACAD_MTEXT_TEXT_BORDERS_BEGIN":
                inside = True
            elif tag.code == 1000 and tag.value == "ACAD_MTEXT_TEXT_BORDERS_END":
                inside = False
            elif inside and tag.code == 1005 and str(tag.value).upper() == handle:
                return True
    return False


def _same_but_vertex_properties(ctx: Context) -> bool:
    own = ("layer", "linetype", "color", "lineweight", "ltscale", "true_color", "invisible")
    strip = lambda vs: tuple(tuple(kv for kv in v if kv[0] not in own) for v in vs) \
        if isinstance(vs, tuple) else vs
    from dxf_compare import same
    return same(strip(ctx.diff.source), strip(ctx.diff.output))


_ACADVER: dict[str, str] = {}


def _source_file_version(ctx: Context) -> str:
    """$ACADVER as the source file gives it (ezdxf upgrades older drawings on loading)."""
    path = ctx.comparison.source.path
    if path not in _ACADVER:
        from dxf_compare import _raw_tags
        version, take = "", False
        for code, value in _raw_tags(path):
            if code == 9:
                take = value.strip() == "$ACADVER"
            elif take and code == 1:
                version = value.strip()
                break
            elif code == 0 and value.strip() == "ENDSEC":
                break
        _ACADVER[path] = version
    return _ACADVER[path]


_TABLELESS: dict[str, bool] = {}


def _source_without_tables(ctx: Context) -> bool:
    """A source whose entities carry handles but that has no TABLES section."""
    if not ctx.comparison.source.has_handles:
        return False
    path = ctx.comparison.source.path
    if path not in _TABLELESS:
        from dxf_compare import _raw_tags
        _TABLELESS[path] = not any(code == 2 and value.strip().upper() == "TABLES"
                                   for code, value in _raw_tags(path))
    return _TABLELESS[path]


def _current_dimension_style(ctx: Context) -> bool:
    """A dimension that names no style is written with the drawing's current one."""
    s, o = ctx.diff.source, ctx.diff.output
    if ctx.source is None or ctx.source.dxf.hasattr("dimstyle") or not isinstance(o, str):
        return False
    current = ctx.source.doc.header.get("$DIMSTYLE", "")
    return isinstance(current, str) and current.upper() == o.upper()


def _same_slant(ctx: Context) -> bool:
    """Obliquing angles 180 degrees apart shear a text alike (their tangents are equal)."""
    from dxf_compare import same
    s, o = ctx.diff.source, ctx.diff.output
    if not isinstance(s, (int, float)) or not isinstance(o, (int, float)):
        return False
    d = (float(s) - float(o)) % 180.0
    return same(d, 0.0) or same(d, 180.0)


def _source_arrow_block(ctx: Context) -> bool:
    block = ctx.diff.block.split(" > ")[0].upper()
    return block in ARROW_BLOCKS and ctx.comparison.source_has_block(block)


R12 = frozenset({"R12"})

TABLE: list[Entry] = [
    # Set by the corpus run itself where ezdxf refuses a source: the report lists each file.
    Entry("ezdxf-unreadable", "ezdxf cannot read the source, so there is nothing to compare with",
          "file", None, frozenset({"source unreadable by ezdxf"}), ALL_VERSIONS | {"all"},
          lambda ctx: False),
    Entry("name-case", "table entry and block names are one name in any case",
          "value", ANY_KIND, NAME_REFERENCES, ALL_VERSIONS, _same_name),
    Entry("mtext-width", "an MTEXT without a reference width is not wrapped, as one of width 0",
          "value", frozenset({"MTEXT"}), frozenset({"width"}), ALL_VERSIONS,
          lambda ctx: ctx.diff.source is None and ctx.diff.output == 0),
    Entry("arrow-blocks", "a dimension style's arrow block the drawing lacked, drawn by the writer",
          "new", frozenset({"SOLID", "LINE", "CIRCLE", "ARC", "LWPOLYLINE", "POLYLINE"}), None,
          ALL_VERSIONS, _arrow_block_made_by_writer),
    Entry("dimension-blocks", "the block the writer draws for a dimension that came without one",
          "new", frozenset({"LINE", "POINT", "INSERT", "SOLID", "TEXT", "MTEXT", "ARC", "CIRCLE"}),
          None, ALL_VERSIONS, _dimension_block_made_by_writer),
    Entry("unicode-escape", "\\U+XXXX, %%d, %%p, %%c and the characters they stand for are one text",
          "value", frozenset({"TEXT", "MTEXT", "ATTRIB", "ATTDEF", "DIMENSION"}),
          frozenset({"text", "prompt", "embedded_mtext"}), ALL_VERSIONS,
          _same_text_spelled_otherwise),
    Entry("unicode-escape-names", "a name with characters outside the code page of a version "
          "before 2007 holds them as \\U+XXXX",
          "value", ANY_KIND, NAME_REFERENCES, ALL_VERSIONS - {"2007", "2010", "2013", "2018"},
          _same_text_spelled_otherwise),
    Entry("gradient-before-2004", "hatch gradients came with 2004: earlier versions get the "
          "hatch without its gradient",
          "value", frozenset({"HATCH", "MPOLYGON"}), frozenset({"gradient"}),
          frozenset({"R12", "R13", "R14", "2000"}), lambda ctx: ctx.diff.output is None),
    Entry("dimension-flags-default", "73, 74 and 75 of a dimension hold 0 unless set; files "
          "before 2007 leave them out",
          "value", frozenset({"DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION"}),
          frozenset({"unknown1", "flip_arrow_1", "flip_arrow_2"}), ALL_VERSIONS,
          lambda ctx: ctx.diff.source in (0, None) and ctx.diff.output in (0, None)),
    Entry("viewport-grid-major", "a viewport without its number of grid lines per major line "
          "gets the format's 5",
          "value", frozenset({"VIEWPORT"}), frozenset({"grid_frequency"}), ALL_VERSIONS,
          lambda ctx: ctx.diff.source is None and ctx.diff.output == 5),
    Entry("mtext-rotation", "an MTEXT rotation is given as an angle or as a direction",
          "value", frozenset({"MTEXT"}), frozenset({"rotation", "text_direction"}), ALL_VERSIONS,
          _same_mtext_rotation),
    Entry("anonymous-block-number", "anonymous blocks are numbered anew on writing; their "
          "entities are compared under the new name",
          "value", frozenset({"INSERT", "DIMENSION", "BLOCK"}), frozenset({"name", "geometry"}), ALL_VERSIONS,
          _renumbered_anonymous_block),
    Entry("version-groups", "the target version has no group for the value (it came with a "
          "later version)",
          "value", ANY_KIND, None, ALL_VERSIONS, _group_newer_than_target),
    Entry("version-groups-of-source", "the source's version has no group for the value; the "
          "output's version has one, filled with the value it starts from",
          "value", ANY_KIND, None, ALL_VERSIONS, _group_newer_than_source),
    Entry("caret-control-characters", "control characters in a text are written in their caret "
          "form (^J), as ASCII DXF holds them",
          "value", frozenset({"TEXT", "MTEXT", "ATTRIB", "ATTDEF", "TOLERANCE", "DIMENSION"}),
          frozenset({"text", "content"}), ALL_VERSIONS, _control_characters_in_caret_form),
    Entry("kinds-before-their-version", "the target version has no such kind: a table is the "
          "block reference that shows it before 2004, a helix its spline before 2007",
          "kind", frozenset({"ACAD_TABLE", "HELIX"}), None, ALL_VERSIONS,
          lambda ctx: (ctx.diff.kind, ctx.diff.out_kind, ctx.diff.target) in {
              ("ACAD_TABLE", "INSERT", "R13"), ("ACAD_TABLE", "INSERT", "R14"),
              ("ACAD_TABLE", "INSERT", "2000"), ("HELIX", "SPLINE", "R13"),
              ("HELIX", "SPLINE", "R14"), ("HELIX", "SPLINE", "2000"), ("HELIX", "SPLINE", "2004")}),
    Entry("text-frame", "the frame of a framed MTEXT is an LWPOLYLINE the text names in its "
          "extended data; ezdxf hides it inside the text and sees it in our output, which keeps "
          "it as an entity",
          "new", frozenset({"LWPOLYLINE"}), None, ALL_VERSIONS,
          lambda ctx: ctx.output is not None and _named_as_text_border(ctx)),
    Entry("overall-viewport", "a paper space without its overall viewport (number 1) gets one, "
          "which CAD programs need to show the layout",
          "new", frozenset({"VIEWPORT"}), None, ALL_VERSIONS,
          lambda ctx: ctx.output is not None and ctx.output.dxf.get("id", 0) == 1
          and not any(e.dxftype() == "VIEWPORT" and e.dxf.get("id", 0) == 1
                      for e in ctx.comparison.src_blocks.get(
                          next((s for s, o in ctx.comparison.block_pairs.items()
                                if o == ctx.diff.block.upper()), ctx.diff.block.upper()), []))),
    Entry("dimension-block-drawn", "a dimension that came without its block refers to the "
          "block the writer draws for it",
          "value", frozenset({"DIMENSION"}), frozenset({"geometry"}), ALL_VERSIONS,
          lambda ctx: ctx.diff.source is None and isinstance(ctx.diff.output, str)
          and ctx.diff.output.upper() in ctx.comparison.output_dimension_blocks()),
    Entry("multiline-attribute-on-one-line", "a multi-line attribute (2018) written for a version "
          "without them carries its text on one line",
          "value", frozenset({"ATTRIB", "ATTDEF"}), frozenset({"text", "embedded_mtext"}),
          ALL_VERSIONS - {"2018"},
          lambda ctx: ctx.source is not None and ctx.source.has_embedded_mtext_entity),
    Entry("malformed-radius", "a radius of zero or less cannot be drawn: the reader keeps its "
          "fallback of 1 and warns",
          "value", frozenset({"CIRCLE", "ARC"}), frozenset({"radius"}), ALL_VERSIONS,
          lambda ctx: isinstance(ctx.diff.source, (int, float)) and ctx.diff.source <= 1e-9
          and ctx.diff.output == 1),
    Entry("single-array-spacing", "the spacing of an array of one column (or one row) places "
          "nothing: the reference is written as a plain INSERT",
          "value", frozenset({"INSERT"}), frozenset({"column_spacing", "row_spacing"}),
          ALL_VERSIONS,
          lambda ctx: ctx.source is not None and ctx.source.dxf.get("column_count", 1) <= 1
          and ctx.source.dxf.get("row_count", 1) <= 1),
    Entry("r12-text-pairing", "in R12 an MTEXT is drawn as TEXT lines; paired by order, those "
          "lines cannot be told from the block's own texts (a limit of the comparer)",
          "value", frozenset({"TEXT"}), None, R12,
          lambda ctx: ctx.comparison.source_block_holds(ctx.diff.block, frozenset({"MTEXT"})),
          later="comparer"),
    Entry("3dline", "the old 3DLINE is a LINE with Z values, read and written as LINE",
          "lost", frozenset({"3DLINE"}), None, ALL_VERSIONS),
    Entry("3dline-as-line", "the LINE a 3DLINE is written as",
          "new", frozenset({"LINE"}), None, ALL_VERSIONS,
          lambda ctx: ctx.comparison.source_block_holds(ctx.diff.block, frozenset({"3DLINE"}))),
    Entry("ezdxf-recover-drops", "ezdxf reads the source only in its recover mode, which drops "
          "entities with malformed values that our reader keeps (with a warning)",
          "new", None, None, ALL_VERSIONS, lambda ctx: ctx.comparison.source.recovered),
    Entry("vertex-properties", "a polyline's vertices are written with the polyline's layer and "
          "linetype: the model's vertices hold none of their own, and a vertex with its own loses it",
          "value", frozenset({"POLYLINE"}), frozenset({"vertices"}), ALL_VERSIONS,
          _same_but_vertex_properties, later="open fault"),
    Entry("renumbered-without-tables", "in a file without tables, an entity whose handle follows "
          "the one before it gets a new handle (the layout block made on the first entity takes "
          "it): the entity is kept, its handle is not, and it pairs with no entity or another",
          frozenset({"lost", "new", "value"}), None, None, ALL_VERSIONS, _source_without_tables,
          later="open fault"),
    Entry("dimension-current-style", "a dimension that names no style has the drawing's current "
          "style ($DIMSTYLE), which the output names",
          "value", frozenset({"DIMENSION"}), frozenset({"dimstyle"}), ALL_VERSIONS,
          _current_dimension_style),
    Entry("oblique-slant", "obliquing angles 180 degrees apart slant a text alike; the model keeps "
          "them within one half turn",
          "value", frozenset({"TEXT", "ATTRIB", "ATTDEF"}), frozenset({"oblique"}), ALL_VERSIONS,
          _same_slant),
    Entry("solid-kinds", "solids, regions, bodies and surfaces are written as their wireframe "
          "until their modeller data is kept",
          "lost", SOLID_KINDS, None, ALL_VERSIONS, later="issue 45"),
    Entry("solid-wireframe", "the wireframe written for a solid, region, body or surface",
          "new", WIREFRAME_KINDS, None, ALL_VERSIONS, _solid_wireframe, later="issue 45"),
    Entry("extended-data", "extended data is kept only for the kinds that use it; every "
          "application's data on every entity comes with the non-graphical data",
          "value", ANY_KIND, None, ALL_VERSIONS,
          lambda ctx: ctx.diff.attribute.startswith("xdata:"), later="issue 42"),
    Entry("block-values", "the values of the BLOCK record itself (flags, paper-space mark, "
          "numbered layout names) come with the blocks and layouts",
          "value", frozenset({"BLOCK"}), None, ALL_VERSIONS, later="issue 42"),
    Entry("source-arrow-blocks", "arrowhead blocks the source defines are drawn anew by the "
          "writer, so their entities are lost, new, of another kind or changed; keeping every "
          "block as read comes with the blocks and layouts",
          frozenset({"lost", "new", "kind", "value"}), None, None, ALL_VERSIONS,
          _source_arrow_block, later="issue 42"),
    Entry("proxy-entities", "a proxy entity is written as its graphics: its application's data "
          "needs the source's classes, which come with the objects kept as read",
          "lost", frozenset({"ACAD_PROXY_ENTITY"}), None, ALL_VERSIONS, later="issue 42"),
    Entry("proxy-graphics", "the graphics a proxy entity is written as",
          "new", None, None, ALL_VERSIONS,
          lambda ctx: ctx.comparison.source_block_holds(ctx.diff.block,
                                                        frozenset({"ACAD_PROXY_ENTITY"})),
          later="issue 42"),
    Entry("image-reactor", "the image definition's reactor is an object the writer does not "
          "write yet; ezdxf makes one of its own for the output",
          "value", frozenset({"IMAGE"}), frozenset({"image_def_reactor_handle"}), ALL_VERSIONS,
          later="issue 42"),
    Entry("object-references", "references to objects the writer does not write yet (materials, "
          "visual styles, suns, backgrounds, named UCSs, plot styles) are left out rather than left "
          "dangling",
          "value", ANY_KIND, frozenset({"material_handle", "visualstyle_handle",
                                        "visual_style_handle", "sun_handle",
                                        "plotstyle_handle", "shade_plot_handle",
                                        "background_handle", "ucs_handle", "ucs_base_handle"}),
          ALL_VERSIONS, _absent_in_output, later="issue 42"),
    Entry("r12-attributes", "R12 has no group for this value (lineweight, linetype scale, "
          "transparency, true colour, plot style, material, visual style, shadows, visibility)",
          "value", ANY_KIND, R12_MISSING_ATTRIBUTES, R12, _absent_in_output),
    Entry("r12-viewport-view", "R12 keeps a viewport's view, snap, grid and modes in its ACAD "
          "MVIEW extended data, which ezdxf does not read back (our reader's tests read them)",
          "value", frozenset({"VIEWPORT"}), None, R12,
          lambda ctx: ctx.output is not None and not ctx.output.dxf.hasattr(ctx.diff.attribute)
          and ctx.diff.attribute not in ("center", "width", "height", "status", "id", "layer")),
    Entry("mview-read-as-groups", "the source (R12 to R14) keeps the viewport's view in ACAD MVIEW "
          "extended data, which ezdxf does not read; the output gives the same values as groups",
          "value", frozenset({"VIEWPORT"}), None, ALL_VERSIONS - R12,
          lambda ctx: ctx.source is not None and (
              _source_file_version(ctx) in ("AC1009", "AC1006", "AC1004", "AC1002", "")
              or ctx.source.has_xdata("ACAD")
              and any(t.code == 1000 and t.value == "MVIEW" for t in ctx.source.get_xdata("ACAD")))
          and ctx.output is not None and ctx.output.dxf.hasattr(ctx.diff.attribute)),
    Entry("r12-names", "R12 names hold letters, digits, $, - and _ only: others become _",
          "value", ANY_KIND, NAME_REFERENCES, R12, _r12_name),
    Entry("r12-layouts", "R12 holds one paper space: the writer keeps the others' entities as blocks",
          "lost", None, None, R12,
          lambda ctx: re.fullmatch(r"\*PAPER_SPACE\d+", ctx.diff.block.upper()) is not None),
    Entry("r12-layout-blocks", "the blocks the R12 writer keeps the other paper spaces' entities in",
          "new", None, None, R12,
          lambda ctx: ctx.diff.block.upper().startswith("LAYOUT_")
          and not ctx.comparison.source_has_block(ctx.diff.block)),
    Entry("r12-kinds", "R12 has no such kind: the writer draws it with the kinds R12 holds",
          "lost", None, None, R12, lambda ctx: ctx.diff.kind not in R12_KINDS),
    Entry("r12-replacements", "what the R12 writer draws for a kind R12 does not hold",
          "new", R12_REPLACEMENT_KINDS, None, R12, _r12_replacement),
    Entry("r12-lwpolyline", "R12 has no LWPOLYLINE: it is a 2D POLYLINE there",
          "kind", frozenset({"LWPOLYLINE"}), None, R12,
          lambda ctx: ctx.diff.out_kind == "POLYLINE"),
    Entry("r12-lwpolyline-elevation", "a 2D POLYLINE gives its elevation as the z of a point",
          "value", frozenset({"LWPOLYLINE"}), frozenset({"elevation"}), R12, _elevation_as_point),
]


def accepting_entry(ctx: Context, table: list[Entry] = TABLE) -> Optional[Entry]:
    """The first entry that accepts the record; None when no entry does."""
    for entry in table:
        if entry.applies(ctx):
            return entry
    return None


def counts(diffs, table: list[Entry] = TABLE) -> list[tuple[Entry, int]]:
    """Each entry with the number of records it accepted."""
    n: dict[str, int] = {}
    for d in diffs:
        if d.accepted:
            n[d.accepted] = n.get(d.accepted, 0) + 1
    return [(entry, n.get(entry.key, 0)) for entry in table]


def kind_in_target(kind: str, target: str) -> str:
    """The kind a target version writes a source kind as, for pairing entities by order."""
    if target == "R12" and kind == "LWPOLYLINE":
        return "POLYLINE"
    return kind


def unheld_attributes(target: str) -> frozenset:
    """The common values a target version has no group for."""
    return R12_MISSING_ATTRIBUTES if target == "R12" else frozenset()
