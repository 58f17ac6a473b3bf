"""Unit tests of the DXF comparer over tiny drawings written with ezdxf into a temporary folder."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    import ezdxf
except ImportError:  # the CTest registration maps this exit to a skip
    print("ezdxf is not installed: skipped")
    sys.exit(77)

import dxf_compare as dc  # noqa: E402


def open_diffs(diffs):
    return [d for d in diffs if not d.accepted]


class ComparerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def save(self, name, build, version="R2000"):
        """A drawing made by build(modelspace); each entity keeps the handle build gives it."""
        doc = ezdxf.new(version)
        build(doc.modelspace())
        path = os.path.join(self.tmp.name, name)
        doc.saveas(path)
        return path

    def write(self, name, text):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w", encoding="ascii") as f:
            f.write(text)
        return path

    def compare(self, source, output, target="2013"):
        return dc.compare_paths(source, output, target)

    @staticmethod
    def line(msp, handle, color=None, layer=None, end=(1, 1)):
        attribs = {}
        if color is not None:
            attribs["color"] = color
        if layer is not None:
            attribs["layer"] = layer
        e = msp.add_line((0, 0), end, dxfattribs=attribs)
        e.dxf.handle = handle
        return e

    def test_changed_value_lost_and_new_entities_and_changed_kind(self):
        def source(msp):
            self.line(msp, "A1", color=1)
            self.line(msp, "A2")
            self.line(msp, "A3")
            msp.add_circle((0, 0), 1).dxf.handle = "A4"

        def output(msp):
            self.line(msp, "A1", color=3)
            self.line(msp, "A2")
            msp.add_point((0, 0)).dxf.handle = "A3"
            msp.add_circle((5, 5), 1).dxf.handle = "A9"

        diffs = self.compare(self.save("s.dxf", source), self.save("o.dxf", output))
        got = {(d.what, d.kind, d.attribute, d.handle, d.out_kind) for d in open_diffs(diffs)
               if d.what != "value" or d.handle == "A1"}
        self.assertEqual(got, {("value", "LINE", "color", "A1", "LINE"),
                               ("kind", "LINE", "", "A3", "POINT"),
                               ("lost", "CIRCLE", "", "A4", ""),
                               ("new", "CIRCLE", "", "A9", "")})
        color = next(d for d in diffs if d.attribute == "color")
        self.assertEqual((color.source, color.output, color.block), (1, 3, "*Model_Space"))

    def test_missing_value_counts_as_its_default_but_a_lost_one_shows(self):
        diffs = self.compare(self.save("s.dxf", lambda m: (self.line(m, "A1", color=256),
                                                          self.line(m, "A2", color=5))),
                             self.save("o.dxf", lambda m: (self.line(m, "A1"), self.line(m, "A2"))))
        self.assertEqual([(d.handle, d.attribute, d.source, d.output) for d in open_diffs(diffs)],
                         [("A2", "color", 5, 256)])

    def test_accepted_entries_do_not_hide_a_value_lost_to_its_default(self):
        # The layer name in another case is accepted; the layer lost (read as "0") is not, nor
        # is a text lost (read as ""), although an entry accepts other spellings of a text.
        def source(msp):
            self.line(msp, "A1", layer="Walls")
            self.line(msp, "A2", layer="Walls")
            msp.add_mtext("\\U+2205 12").dxf.handle = "A3"
            msp.add_text("abc").dxf.handle = "A4"

        def output(msp):
            self.line(msp, "A1", layer="WALLS")
            self.line(msp, "A2")
            msp.add_mtext("\u2205 12").dxf.handle = "A3"
            msp.add_text("").dxf.handle = "A4"

        # Files of 2007 and later are UTF-8: ezdxf keeps \U+ spellings there as they stand.
        diffs = self.compare(self.save("s.dxf", source, "R2013"), self.save("o.dxf", output, "R2013"))
        accepted = {(d.handle, d.accepted) for d in diffs if d.accepted}
        self.assertEqual(accepted, {("A1", "name-case"), ("A3", "unicode-escape")})
        self.assertEqual({(d.handle, d.attribute, d.output) for d in open_diffs(diffs)},
                         {("A2", "layer", "0"), ("A4", "text", "")})

    def test_files_without_handles_are_paired_by_order_within_kind(self):
        # No group 5 on the entities: ezdxf numbers them itself, so its handles pair nothing.
        source = self.write("s.dxf", "".join(
            f"0\nLINE\n8\n0\n10\n{x}\n20\n0\n30\n0\n11\n{x}\n21\n1\n31\n0\n" for x in (1, 2, 3)
        ).join(["0\nSECTION\n2\nENTITIES\n", "0\nENDSEC\n0\nEOF\n"]))
        self.assertFalse(dc.file_has_handles(source))

        def output(msp):
            # The writer's own handles, another order, and the third line moved.
            msp.add_line((3, 0), (3, 2)).dxf.handle = "10"
            msp.add_line((2, 0), (2, 1)).dxf.handle = "11"
            msp.add_line((1, 0), (1, 1)).dxf.handle = "12"

        out = self.save("o.dxf", output)
        self.assertTrue(dc.file_has_handles(out))
        diffs = open_diffs(self.compare(source, out))
        self.assertEqual([(d.what, d.kind, d.attribute, d.source, d.output) for d in diffs],
                         [("value", "LINE", "end", (3.0, 1.0, 0.0), (3.0, 2.0, 0.0))])

    def test_accepted_entry_applies_only_where_its_condition_holds(self):
        points = [(0, 0, 0, 0, 0.5), (4, 0, 0, 0, 0), (4, 3, 0, 0, 0)]

        def source(msp):
            msp.add_lwpolyline(points, format="xyseb").dxf.handle = "B1"

        def output(pts):
            def build(msp):
                msp.add_polyline2d([p[:2] for p in pts], dxfattribs={}).dxf.handle = "B1"
                for v, p in zip(msp.query("POLYLINE")[0].vertices, pts):
                    v.dxf.bulge = p[4]
            return build

        src = self.save("s.dxf", source)
        same_points = self.save("o12.dxf", output(points), "R12")
        moved = self.save("m12.dxf", output([points[0], (4, 1, 0, 0, 0), points[2]]), "R12")
        cases = [  # output, target, open records expected, accepted kind change
            (same_points, "R12", [], True),
            (same_points, "2013", [("kind", ""), ("value", "elevation")], False),
            (moved, "R12", [("value", "vertices")], True),
        ]
        for out, target, want_open, kind_accepted in cases:
            diffs = self.compare(src, out, target)
            with self.subTest(out=os.path.basename(out), target=target):
                # ezdxf marks the R12 polylines it writes with extended data of its own.
                self.assertEqual([(d.what, d.attribute) for d in open_diffs(diffs)
                                  if d.attribute != "xdata:EZDXF"], want_open)
                self.assertEqual(any(d.accepted == "r12-lwpolyline" for d in diffs), kind_accepted)

    def test_a_value_is_accepted_as_lost_only_where_the_target_has_no_group_for_it(self):
        def build(lock):
            def b(msp):
                a = msp.add_attdef("TAG", (0, 0))
                a.dxf.handle = "D1"
                if lock:
                    a.dxf.lock_position = 1
            return b

        src = self.save("s.dxf", build(True), "R2013")
        out = self.save("o.dxf", build(False), "R2013")
        for target, want_open in (("2000", []), ("2013", [("value", "lock_position")])):
            with self.subTest(target=target):
                diffs = self.compare(src, out, target)
                self.assertEqual([(d.what, d.attribute) for d in open_diffs(diffs)], want_open)

    def test_insert_attributes_and_extended_data_are_compared(self):
        def build(tag_text, xdata):
            def b(msp):
                doc = msp.doc
                doc.appids.add("KESTRANE_TEST")
                blk = doc.blocks.new("B")
                blk.add_attdef("TAG", (0, 0))
                ins = msp.add_blockref("B", (0, 0))
                ins.dxf.handle = "C1"
                a = ins.add_attrib("TAG", tag_text)
                a.dxf.handle = "C2"
                ins.set_xdata("KESTRANE_TEST", xdata)
            return b

        diffs = self.compare(self.save("s.dxf", build("one", [(1000, "x"), (1040, 1.5)])),
                             self.save("o.dxf", build("two", [(1000, "x"), (1040, 1.5 + 1e-12)])))
        self.assertEqual([(d.kind, d.attribute, d.handle, d.output) for d in open_diffs(diffs)],
                         [("ATTRIB", "text", "C2", "two")])


if __name__ == "__main__":
    unittest.main()
