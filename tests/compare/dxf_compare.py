"""Entity-by-entity comparison of two DXF files as read by ezdxf: a source and its conversion.

Entities are paired by handle where both files give their entities handles (group 5), and
otherwise by their order within (kind, block): files of R12 and older may carry no handles, and
ezdxf then numbers the entities itself, so its handles would pair unrelated entities. Whether a
file has handles is read from its own tags, not from ezdxf's entities.

Every block is compared (model space, paper spaces and block definitions), blocks paired by name
without regard to case. For each pair of entities the values compared are: every DXF attribute
either side holds (a missing one counts as its DXF default), vertex lists with widths and bulges,
spline control points, knots, weights and fit points, the full MTEXT text with its columns, hatch
paths, edges, pattern and gradient, leader and multileader geometry, image clipping boundaries,
mesh data, viewport frozen layers, the attributes under each INSERT, embedded multi-line
attribute texts, and the extended data per application.

Reals are equal within 1e-9 relative or 1e-9 absolute (math.isclose with both); integers and
strings must be equal. The result is a list of Difference records; accepted.py decides which of
them are right for the target version.
"""

from __future__ import annotations

import enum
import io
import math
import os
import tempfile
from dataclasses import dataclass, field
from typing import Any, Iterator, Optional

import ezdxf
from ezdxf.lldxf import tagger

import accepted

REL_TOL = 1e-9
ABS_TOL = 1e-9

# Attributes that are the pairing itself rather than a value: the handle is the match key, and
# the owner is the block the entity sits in, which is compared by block name.
NOT_VALUES = frozenset({"handle", "owner"})

# Defaults of the DXF reference for values ezdxf knows no default for: an absent group and
# one holding this value say the same.
FORMAT_DEFAULTS = {
    ("DIMENSION", "unknown1"): 0,               # 73
    ("DIMENSION", "flip_arrow_1"): 0,           # 74
    ("DIMENSION", "flip_arrow_2"): 0,           # 75
    ("DIMENSION", "leader_length"): 0.0,        # 40
    ("DIMENSION", "line_spacing_factor"): 1.0,  # 41
    ("MTEXT", "defined_height"): 0.0,           # 46
    ("VIEWPORT", "shade_plot_mode"): 0,         # 170
    ("VIEWPORT", "view_brightness"): 0.0,       # 141
    ("VIEWPORT", "view_contrast"): 0.0,         # 142
}

# DXF version names as the converter's command line takes them, by $ACADVER.
VERSION_NAMES = {
    "AC1009": "R12", "AC1012": "R13", "AC1014": "R14", "AC1015": "2000", "AC1018": "2004",
    "AC1021": "2007", "AC1024": "2010", "AC1027": "2013", "AC1032": "2018",
}


@dataclass
class Difference:
    """One difference between a source entity and its conversion.

    what is 'lost' (source entity without a counterpart), 'new' (output entity without one),
    'kind' (paired entity of another kind), 'value' (a value differs) or 'file' (a file could
    not be compared). attribute names the value: a DXF attribute name, or a structure such as
    'vertices' or 'xdata:APPNAME'; where tells which element of a list differs.
    """
    what: str
    kind: str
    attribute: str = ""
    source: Any = None
    output: Any = None
    handle: str = ""
    block: str = ""
    where: str = ""
    file: str = ""
    target: str = ""
    out_kind: str = ""
    accepted: str = ""      # key of the accepted.py entry that accepts the record


@dataclass
class Loaded:
    """A DXF file read by ezdxf, with what the file itself says about handles."""
    path: str
    doc: Any
    has_handles: bool
    recovered: bool = False
    version: str = ""


# --- reading ---------------------------------------------------------------------------------

def _raw_tags(path: str) -> Iterator[tuple[int, str]]:
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        for tag in tagger.binary_tags_loader(data, errors="ignore"):
            yield tag.code, tag.value if isinstance(tag.value, str) else str(tag.value)
        return
    text = data.decode("latin-1")
    for tag in tagger.ascii_tags_loader(io.StringIO(text), skip_comments=True):
        yield tag.code, tag.value


def _cr_only(path: str) -> bool:
    with open(path, "rb") as f:
        head = f.read(4096)
    return b"\r" in head and b"\n" not in head


def file_has_handles(path: str) -> bool:
    """True when every entity of the ENTITIES and BLOCKS sections carries a handle (group 5).

    Read from the file's own tags: a file without handles is numbered by ezdxf on loading.
    """
    section = ""
    expect_section_name = False
    in_entity = False
    entity_has_handle = True
    seen_entity = False
    for code, value in _raw_tags(path):
        if expect_section_name:
            expect_section_name = False
            if code == 2:
                section = value.strip().upper()
                continue
        if code == 0:
            if in_entity and not entity_has_handle:
                return False
            name = value.strip().upper()
            if name == "SECTION":
                expect_section_name = True
                in_entity = False
                continue
            if name == "ENDSEC":
                section = ""
                in_entity = False
                continue
            in_entity = section in ("ENTITIES", "BLOCKS")
            entity_has_handle = False
            seen_entity = seen_entity or in_entity
        elif code == 5 and in_entity and value.strip():
            entity_has_handle = True
    if in_entity and not entity_has_handle:
        return False
    return seen_entity


def load(path: str) -> Loaded:
    """Reads a DXF file with ezdxf, in its recover mode where the plain reader refuses it.

    Raises the reader's exception where neither can read the file.
    """
    if _cr_only(path):
        # Lines ended by CR alone: ezdxf reads them as one line, so it reads a copy with LF.
        with open(path, "rb") as f:
            data = f.read().replace(b"\r", b"\n")
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, os.path.basename(path))
            with open(copy, "wb") as f:
                f.write(data)
            loaded = load(copy)
        loaded.path = path
        return loaded
    recovered = False
    try:
        doc = ezdxf.readfile(path)
    except Exception:  # ezdxf's plain reader raises more than DXFStructureError on damage
        from ezdxf import recover
        doc, _auditor = recover.readfile(path)
        recovered = True
    has_handles = file_has_handles(path) and _handles_kept_by_ezdxf(path, doc)
    return Loaded(path, doc, has_handles, recovered,
                  VERSION_NAMES.get(doc.dxfversion, doc.dxfversion))


def _handles_kept_by_ezdxf(path: str, doc) -> bool:
    """Whether ezdxf kept the file's own entity handles: it numbers anew the entities whose
    handle is used twice in the file, and those must be paired by order instead."""
    in_file = {value.strip().upper() for code, value in _raw_tags(path) if code == 5}
    for blk in doc.blocks:
        for e in blk:
            if e.dxf.get("handle", "").upper() not in in_file:
                return False
    return True


# --- values ----------------------------------------------------------------------------------

def plain(value: Any, depth: int = 0) -> Any:
    """ezdxf's value as plain Python data: vectors and lists as tuples, objects as their fields."""
    if depth > 8:
        return repr(value)
    if value is None or isinstance(value, (bool, int, float, str)):
        return value
    if isinstance(value, enum.Enum):
        return value.value
    if hasattr(value, "dxftype") and hasattr(value, "dxf"):
        text = getattr(value, "text", None)
        return (value.dxftype(), text if isinstance(text, str) else "")
    if hasattr(value, "x") and hasattr(value, "y") and not hasattr(value, "__dict__"):
        return tuple(float(c) for c in value)
    if isinstance(value, dict):
        return tuple((str(k), plain(v, depth + 1)) for k, v in sorted(value.items(), key=lambda kv: str(kv[0])))
    if isinstance(value, (list, tuple)) or hasattr(value, "__array__"):
        return tuple(plain(v, depth + 1) for v in value)
    if hasattr(value, "__dict__"):
        return tuple((k, plain(v, depth + 1)) for k, v in sorted(vars(value).items())
                     if not k.startswith("_"))
    if hasattr(value, "__iter__"):
        return tuple(plain(v, depth + 1) for v in value)
    return repr(value)


def same(a: Any, b: Any) -> bool:
    """Equality of plain values with the real tolerance."""
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=REL_TOL, abs_tol=ABS_TOL)
    if isinstance(a, tuple) and isinstance(b, tuple):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b


def first_difference(a: Any, b: Any) -> str:
    """Where two plain sequences first differ, for the report ('' when they are not lists)."""
    if not (isinstance(a, tuple) and isinstance(b, tuple)):
        return ""
    if len(a) != len(b):
        return f"count {len(a)} -> {len(b)}"
    for i, (x, y) in enumerate(zip(a, b)):
        if not same(x, y):
            inner = first_difference(x, y)
            return f"[{i}]" + (f" {inner}" if inner else "")
    return ""


def dxf_values(e) -> dict[str, Any]:
    return {k: plain(v) for k, v in e.dxf.all_existing_dxf_attribs().items() if k not in NOT_VALUES}


def dxf_default(e, key: str) -> Any:
    try:
        value = plain(e.dxf.get_default(key))
    except Exception:  # ezdxf raises for attributes the kind does not define
        value = None
    return FORMAT_DEFAULTS.get((e.dxftype(), key)) if value is None else value


def xdata_values(e) -> dict[str, Any]:
    if e.xdata is None:
        return {}
    return {f"xdata:{app}": tuple((t.code, plain(t.value)) for t in tags)
            for app, tags in e.xdata.data.items()}


def _vertex_values(v) -> dict[str, Any]:
    """A vertex's values without those equal to their DXF default (a missing value counts as
    its default) and without its handle and owner."""
    values = {}
    for k, val in v.dxf.all_existing_dxf_attribs().items():
        if k in ("handle", "owner"):
            continue
        default = v.dxf.get_default(k)
        if default is not None and not isinstance(val, str) and same(plain(val), plain(default)):
            continue
        values[k] = val
    return values


def _structures(e) -> dict[str, Any]:
    """The values an entity holds beyond its DXF attributes, by kind."""
    kind = e.dxftype()
    out: dict[str, Any] = {}
    if kind == "LWPOLYLINE":
        out["vertices"] = plain(list(e.get_points("xyseb")))
    elif kind == "POLYLINE":
        out["vertices"] = tuple(plain(_vertex_values(v)) for v in e.vertices)
    elif kind == "SPLINE":
        out["control_points"] = plain(e.control_points)
        out["knots"] = plain(e.knots)
        out["weights"] = plain(e.weights)
        out["fit_points"] = plain(e.fit_points)
    elif kind == "MTEXT":
        out["text"] = e.text
        if e.has_columns:
            cols = e.columns
            out["columns"] = plain({k: v for k, v in vars(cols).items() if k != "linked_handles"})
    elif kind in ("HATCH", "MPOLYGON"):
        out["paths"] = plain(e.paths.paths)
        out["pattern"] = plain(e.pattern)
        out["gradient"] = plain(e.gradient)
        out["seeds"] = plain(e.seeds)
    elif kind == "LEADER":
        out["vertices"] = plain(e.vertices)
    elif kind == "MULTILEADER":
        out["context"] = plain(e.context)
        out["arrow_heads"] = plain(getattr(e, "arrow_heads", ()))
        out["block_attribs"] = plain(getattr(e, "block_attribs", ()))
    elif kind in ("IMAGE", "WIPEOUT"):
        out["boundary_path"] = plain(e.boundary_path)
    elif kind == "MESH":
        out["vertices"] = plain(e.vertices)
        out["faces"] = plain(e.faces)
        out["edges"] = plain(e.edges)
        out["creases"] = plain(e.creases)
    elif kind == "VIEWPORT":
        out["frozen_layers"] = tuple(sorted(str(n).upper() for n in e.frozen_layers))
    elif kind in ("ATTRIB", "ATTDEF") and e.has_embedded_mtext_entity:
        out["embedded_mtext"] = e.virtual_mtext_entity().text
    return out


def entity_values(e) -> tuple[dict[str, Any], dict[str, Any]]:
    """(DXF attributes, other values) of one entity, as plain data."""
    try:
        extra = _structures(e)
    except Exception as ex:  # a structure ezdxf could not build is reported as such
        extra = {"structure": f"unreadable: {type(ex).__name__}: {ex}"}
    extra.update(xdata_values(e))
    return dxf_values(e), extra


# --- pairing ---------------------------------------------------------------------------------

def blocks_by_name(doc) -> dict[str, Any]:
    return {blk.name.upper(): blk for blk in doc.blocks}


def layout_blocks(doc) -> dict[str, str]:
    """Block name (upper case) by layout name, for the layouts ezdxf can resolve."""
    found = {}
    try:
        for layout in doc.layouts:
            try:
                found[layout.name] = layout.block_record.dxf.name.upper()
            except Exception:  # a layout without its block record pairs nothing
                pass
    except Exception:
        pass
    return found


def entity_handle(e) -> str:
    return (e.dxf.get("handle") or "").upper()


def _signature(e, unheld: frozenset) -> str:
    """The entity's values that pair it, with reals to 9 significant digits and names in upper
    case, leaving out its extended data and the values the target holds no group for."""
    def rounded(v):
        if isinstance(v, (int, float)) and not isinstance(v, bool):
            return float(f"{v:.9g}")
        if isinstance(v, str):
            return v.upper()
        if isinstance(v, tuple):
            return tuple(rounded(x) for x in v)
        return v
    attrs, extra = entity_values(e)
    if e.dxftype() in ("LWPOLYLINE", "POLYLINE") and not e.dxf.get("flags", 0) & 0x58:
        # Pairs a 2D POLYLINE with the LWPOLYLINE a target without LWPOLYLINE wrote it from.
        attrs = {k: attrs[k] if k in attrs else dxf_default(e, k)
                 for k in ("layer", "color", "linetype", "thickness")}
        extra = {"vertices": _lwpolyline_points(e) if e.dxftype() == "POLYLINE"
                 else extra.get("vertices")}
    attrs = {k: v for k, v in attrs.items() if k not in unheld}
    extra = {k: v for k, v in extra.items() if not k.startswith("xdata:")}
    return repr((rounded(tuple(sorted(attrs.items()))), rounded(tuple(sorted(extra.items())))))


_MAX_LIKENESS_PAIRS = 40000


def _likeness(a: tuple, b: tuple) -> int:
    """How many values two entities share (each given as its DXF attributes and other values)."""
    n = 0
    for x, y in zip(a, b):
        n += sum(1 for k, v in x.items() if k in y and same(v, y[k]))
    return n


def _pairs_by_likeness(s_list: list, o_list: list) -> Iterator[tuple[Any, Any]]:
    """Each source entity in turn takes the output entity that shares most values with it (the
    earliest of equals); the unpaired ones come out with None on the other side."""
    o_values = [entity_values(e) for e in o_list]
    free = list(range(len(o_list)))
    for e in s_list:
        if not free:
            yield e, None
            continue
        values = entity_values(e)
        best = max(free, key=lambda i: (_likeness(values, o_values[i]), -i))
        free.remove(best)
        yield e, o_list[best]
    for i in free:
        yield None, o_list[i]


def _pairs_by_order(src: list, out: list, kind_of, unheld: frozenset = frozenset()) -> Iterator[tuple[Any, Any]]:
    """Pairs entities by their order within each kind (kind_of maps a source kind to the kind
    the target writes it as); the unpaired ones come out with None on the other side.

    A writer may put entities in another order (by draw order, say), so entities whose values
    are all the same are paired first, then the rest by the values they share where the groups
    are small enough, and by their order otherwise.
    """
    groups: dict[str, tuple[list, list]] = {}
    for e in src:
        groups.setdefault(kind_of(e.dxftype()), ([], []))[0].append(e)
    for e in out:
        groups.setdefault(e.dxftype(), ([], []))[1].append(e)
    for s_list, o_list in groups.values():
        if s_list and o_list:
            by_signature: dict[str, list] = {}
            for i, e in enumerate(o_list):
                by_signature.setdefault(_signature(e, unheld), []).append(i)
            rest_s, taken = [], set()
            for e in s_list:
                matches = by_signature.get(_signature(e, unheld))
                if matches:
                    i = matches.pop(0)
                    taken.add(i)
                    yield e, o_list[i]
                else:
                    rest_s.append(e)
            s_list = rest_s
            o_list = [e for i, e in enumerate(o_list) if i not in taken]
            if len(s_list) * len(o_list) <= _MAX_LIKENESS_PAIRS:
                yield from _pairs_by_likeness(s_list, o_list)
                continue
        for i in range(max(len(s_list), len(o_list))):
            yield (s_list[i] if i < len(s_list) else None, o_list[i] if i < len(o_list) else None)


def _lwpolyline_points(polyline) -> tuple:
    """A 2D POLYLINE's vertices in the form of an LWPOLYLINE's (x, y, start width, end width,
    bulge), to compare an LWPOLYLINE with the POLYLINE a target without LWPOLYLINE writes."""
    return plain([(v.dxf.location.x, v.dxf.location.y, v.dxf.start_width, v.dxf.end_width,
                   v.dxf.bulge) for v in polyline.vertices])


class Comparison:
    """Compares one source drawing with one output drawing; the records go into diffs."""

    def __init__(self, source: Loaded, output: Loaded, target: str | None = None, file: str = ""):
        self.source = source
        self.output = output
        self.target = target or output.version
        self.file = file or os.path.basename(source.path)
        self.by_handle = source.has_handles and output.has_handles
        self.diffs: list[Difference] = []
        self.src_blocks = blocks_by_name(source.doc)
        self.out_blocks = blocks_by_name(output.doc)
        # Anonymous blocks may be numbered anew: source name -> output name, both upper case,
        # learnt from the INSERTs and DIMENSIONs that refer to them.
        self.block_pairs: dict[str, str] = {}
        self._kinds_in_block: dict[str, frozenset] = {}
        # The blocks of paper spaces other than the active one are numbered on writing too:
        # their layout names them.
        out_layouts = layout_blocks(output.doc)
        for layout, name in layout_blocks(source.doc).items():
            out_name = out_layouts.get(layout)
            if out_name and out_name != name:
                self.block_pairs[name] = out_name

    # What accepted.py's tests ask about the source drawing.
    def source_block_holds(self, block: str, kinds: frozenset) -> bool:
        name = block.split(" > ")[0].upper()
        src_name = next((s for s, o in self.block_pairs.items() if o == name), name)
        if src_name not in self._kinds_in_block:
            blk = self.src_blocks.get(src_name)
            self._kinds_in_block[src_name] = frozenset(e.dxftype() for e in blk) if blk else frozenset()
        return bool(self._kinds_in_block[src_name] & kinds)

    def source_has_block(self, name: str) -> bool:
        return name.upper() in self.src_blocks

    def output_dimension_blocks(self) -> set:
        """The blocks the output's DIMENSIONs draw with, upper case."""
        if not hasattr(self, "_dimension_blocks"):
            self._dimension_blocks = {e.dxf.get("geometry", "").upper()
                                      for blk in self.out_blocks.values() for e in blk
                                      if e.dxftype() == "DIMENSION"}
        return self._dimension_blocks

    def source_kinds(self) -> set:
        return {e.dxftype() for blk in self.src_blocks.values() for e in blk}

    def add(self, what: str, kind: str, s=None, o=None, **kw) -> None:
        d = Difference(what, kind, file=self.file, target=self.target, **kw)
        entry = accepted.accepting_entry(accepted.Context(d, s, o, self))
        d.accepted = entry.key if entry else ""
        self.diffs.append(d)

    def _ordered_blocks(self) -> Iterator[tuple[Optional[Any], Optional[Any]]]:
        """(source block, output block) pairs: named blocks first, so that the anonymous ones are
        met under the names their references give them."""
        used: set[str] = set()
        for name, blk in self.src_blocks.items():
            if not accepted.is_anonymous(name):
                out_name = self.block_pairs.get(name, name)
                used.add(out_name)
                yield blk, self.out_blocks.get(out_name)
        pending = [n for n in self.src_blocks if accepted.is_anonymous(n)]
        while pending:
            known = [n for n in pending if n in self.block_pairs] or pending
            for name in known:
                out_name = self.block_pairs.get(name, name)
                out = self.out_blocks.get(out_name) if out_name not in used else None
                used.add(out_name)
                pending.remove(name)
                yield self.src_blocks[name], out
        for name, blk in self.out_blocks.items():
            if name not in used:
                yield None, blk

    def run(self) -> list[Difference]:
        out_index: dict[str, tuple[Any, str]] = {}
        if self.by_handle:
            for blk in self.out_blocks.values():
                for e in blk:
                    out_index[entity_handle(e)] = (e, blk.name)
        seen: set[str] = set()
        for src_blk, out_blk in self._ordered_blocks():
            block = (src_blk if src_blk is not None else out_blk).name
            if src_blk is not None and out_blk is not None:
                self.compare_entity(src_blk.block, out_blk.block, block)
            if self.by_handle:
                for e in src_blk or ():
                    h = entity_handle(e)
                    o = out_index.get(h)
                    if o is not None:
                        seen.add(h)
                        self._check_block(e, o[1], block)
                    self._pair(e, o[0] if o else None, block)
            else:
                kind_of = lambda k: accepted.kind_in_target(k, self.target)
                unheld = accepted.unheld_attributes(self.target)
                for se, oe in _pairs_by_order(list(src_blk or ()), list(out_blk or ()), kind_of, unheld):
                    self._pair(se, oe, block)
        if self.by_handle:
            for h, (e, block) in out_index.items():
                if h not in seen:
                    self._pair(None, e, block)
        return self.diffs

    def _check_block(self, e, out_block: str, block: str) -> None:
        want = self.block_pairs.get(block.upper(), block.upper())
        if out_block.upper() != want:
            self.add("value", e.dxftype(), e, None, attribute="block", source=block,
                     output=out_block, handle=entity_handle(e), block=block)

    def _pair(self, s, o, block: str) -> None:
        if s is None:
            self.add("new", o.dxftype(), None, o, handle=entity_handle(o), block=block)
        elif o is None:
            self.add("lost", s.dxftype(), s, None, handle=entity_handle(s) if self.source.has_handles else "",
                     block=block)
        else:
            self.compare_entity(s, o, block)

    def _learn_block_pair(self, s, o) -> None:
        for key in ("name", "geometry"):
            if not (s.dxf.is_supported(key) and o.dxf.is_supported(key)):
                continue
            sn, on = s.dxf.get(key), o.dxf.get(key)
            if accepted.is_anonymous(sn) and accepted.is_anonymous(on):
                self.block_pairs.setdefault(sn.upper(), on.upper())

    def compare_entity(self, s, o, block: str) -> None:
        kind = s.dxftype()
        handle = entity_handle(s) if self.source.has_handles else ""
        if kind in ("INSERT", "DIMENSION"):
            self._learn_block_pair(s, o)
        if o.dxftype() != kind:
            self.add("kind", kind, s, o, out_kind=o.dxftype(), handle=handle, block=block)
        s_attrs, s_extra = entity_values(s)
        o_attrs, o_extra = entity_values(o)
        keys = set(s_attrs) | set(o_attrs)
        extra_keys = set(s_extra) | set(o_extra)
        if o.dxftype() != kind:
            # Another kind: only the values both kinds hold can be compared.
            if kind == "LWPOLYLINE" and o.dxftype() == "POLYLINE":
                o_extra["vertices"] = _lwpolyline_points(o)
            keys = {k for k in keys if s.dxf.is_supported(k) and o.dxf.is_supported(k)}
            extra_keys = set(s_extra) & set(o_extra)
        for key in sorted(keys):
            sv = s_attrs[key] if key in s_attrs else dxf_default(s, key)
            ov = o_attrs[key] if key in o_attrs else dxf_default(o, key)
            if not same(sv, ov):
                self.add("value", kind, s, o, attribute=key, source=sv, output=ov, handle=handle,
                         block=block, out_kind=o.dxftype(), where=first_difference(sv, ov))
        for key in sorted(extra_keys):
            sv, ov = s_extra.get(key), o_extra.get(key)
            if not same(sv, ov):
                self.add("value", kind, s, o, attribute=key, source=sv, output=ov, handle=handle,
                         block=block, out_kind=o.dxftype(), where=first_difference(sv, ov))
        if kind == "INSERT" and o.dxftype() == "INSERT":
            self._compare_attribs(s, o, block)

    def _compare_attribs(self, s, o, block: str) -> None:
        s_attribs, o_attribs = list(s.attribs), list(o.attribs)
        where = f"INSERT {entity_handle(s)}" if self.source.has_handles else "INSERT"
        if self.by_handle:
            o_index = {entity_handle(a): a for a in o_attribs}
            s_handles = {entity_handle(a) for a in s_attribs}
            pairs = [(a, o_index.get(entity_handle(a))) for a in s_attribs]
            pairs += [(None, a) for a in o_attribs if entity_handle(a) not in s_handles]
        else:
            pairs = [(s_attribs[i] if i < len(s_attribs) else None, o_attribs[i] if i < len(o_attribs) else None)
                     for i in range(max(len(s_attribs), len(o_attribs)))]
        for sa, oa in pairs:
            self._pair(sa, oa, f"{block} > {where}")


def compare(source: Loaded, output: Loaded, target: str | None = None, file: str = "") -> list[Difference]:
    return Comparison(source, output, target, file).run()


def compare_paths(source_path: str, output_path: str, target: str | None = None) -> list[Difference]:
    return compare(load(source_path), load(output_path), target)
