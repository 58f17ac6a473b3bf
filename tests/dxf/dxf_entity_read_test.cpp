// Entity readers: the group codes of each kind as the model receives them,
// their defaults, and the texts of 2007+ files in the drawing's code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/read/dxf_image.h"
#include "model/tables/block.h"
#include "model/entities/circular_entities.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/hatch.h"
#include "model/entities/insert_entities.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/text_entities.h"

namespace kestrane {
namespace {

// Pairs written as "code", "value", ... with LF line ends.
std::string Pairs(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// A file with only an ENTITIES section holding `body`, after an optional header.
std::string EntitiesFile(const std::string& body, const std::string& header = {}) {
  std::string s;
  // With no header text the HEADER section is left out altogether, and the file then names neither
  // a version nor a code page.
  if (!header.empty()) s += Pairs({"0", "SECTION", "2", "HEADER"}) + header + Pairs({"0", "ENDSEC"});
  return s + Pairs({"0", "SECTION", "2", "ENTITIES"}) + body + Pairs({"0", "ENDSEC", "0", "EOF"});
}

// Model-space entities of a loaded file.
struct Loaded {
  // The entities handed out below belong to this image, so pointers and references to them last
  // only as long as the Loaded object.
  TsgCADdxfImage image;
  explicit Loaded(const std::string& dxf) { image.LoadFromStream(dxf); }
  TsgDXFEntity* At(int i) { return image.Converter().ModelSpaceBlock()->Items(i); }
  template <class T>
  T& As(int i) {
    // The cast also accepts derived classes, which lets an array insert be fetched as a plain
    // insert. Any other class throws, which fails the test with the index in its message and
    // avoids using a null pointer.
    auto* e = dynamic_cast<T*>(At(i));
    if (!e) throw std::runtime_error("entity " + std::to_string(i) + " has another class");
    return *e;
  }
};

// Leaves out groups on purpose: the arc has no 50 or 51 and becomes a full turn from 0 to 360, and
// the first ellipse has no 41 or 42 and gets the same range.
TEST(DxfEntityRead, CurveDefaults) {
  Loaded f(EntitiesFile(Pairs({"0", "CIRCLE", "10", "1", "20", "2", "40", "0",
                               "0", "ARC", "40", "2",
                               "0", "ELLIPSE", "11", "3", "40", "0.5",
                               "0", "ELLIPSE", "11", "3", "40", "0.5", "41", "1.5707963267948966"})));
  EXPECT_EQ(f.As<TsgDXFCircle>(0).Radius(), 1);  // radius 0 is not a circle
  EXPECT_EQ(f.As<TsgDXFCircle>(0).Point.Y, 2);
  EXPECT_EQ(f.As<TsgDXFArc>(1).StartAngle, 0);
  EXPECT_EQ(f.As<TsgDXFArc>(1).EndAngle, 360);
  EXPECT_EQ(f.As<TsgDXFArc>(1).Radius(), 2);
  EXPECT_DOUBLE_EQ(f.As<TsgDXFEllipse>(2).StartAngle, 0);
  EXPECT_DOUBLE_EQ(f.As<TsgDXFEllipse>(2).EndAngle, 360);
  // Group 41 of an ellipse is in radians while the model holds degrees: 1.5707963267948966 is half
  // of pi and becomes 90. The conversion is floating-point work, hence the comparison with a small
  // tolerance.
  EXPECT_DOUBLE_EQ(f.As<TsgDXFEllipse>(3).StartAngle, 90);
  EXPECT_EQ(f.As<TsgDXFEllipse>(3).Ratio, 0.5);
}

// The vertices of this kind have no records of their own. Each group 10 starts the next vertex,
// and the 40, 41 and 42 that follow belong to it until another 10 comes.
TEST(DxfEntityRead, LightweightPolylineVerticesTakeTheirOwnWidths) {
  Loaded f(EntitiesFile(Pairs({"0", "LWPOLYLINE", "90", "3", "70", "1", "38", "5",
                               "10", "0", "20", "0", "40", "0.5", "41", "0.5",
                               "10", "1", "20", "0",
                               "10", "1", "20", "1", "42", "1"})));
  auto& p = f.As<TsgDXFLWPolyline>(0);
  ASSERT_EQ(p.Count(), 3);
  EXPECT_TRUE(p.Closed());
  EXPECT_EQ(p.Elevation(), 5);
  EXPECT_EQ(p.Vertex(0)->StartWidth(), 0.5);
  // The 0.5 of the first vertex must not carry over to the second, which gives no widths.
  EXPECT_EQ(p.Vertex(1)->StartWidth(), 0);
  EXPECT_EQ(p.Vertex(1)->EndWidth(), 0);
  EXPECT_EQ(p.Vertex(1)->Bulge(), 0);
  EXPECT_EQ(p.Vertex(2)->Bulge(), 1);
  EXPECT_EQ(p.Vertex(2)->Point.Y, 1);
}

// Here the vertices are records of their own, read into the polyline until SEQEND. The LINE after
// it must become a separate entity. Flag 8 on the polyline makes it a 3D one, and 32 on a vertex
// marks it as belonging to such a line.
TEST(DxfEntityRead, HeavyPolylineReadsItsVertices) {
  Loaded f(EntitiesFile(Pairs({"0", "POLYLINE", "66", "1", "70", "8", "10", "0", "20", "0", "30", "0",
                               "0", "VERTEX", "10", "1", "20", "2", "30", "3", "42", "0.5", "70", "32",
                               "0", "VERTEX", "10", "4", "20", "5", "30", "6", "70", "32",
                               "0", "SEQEND", "0", "LINE", "11", "7"})));
  // Model space is in draw order; both entities are there after the SEQEND.
  ASSERT_EQ(f.image.Converter().ModelSpaceBlock()->Count(), 2);
  // The test does not rely on which entity comes first. With exactly two, 1 - at is the index of
  // the other.
  const int at = f.At(0)->DxfTypeName() == "POLYLINE" ? 0 : 1;
  EXPECT_EQ(f.At(1 - at)->DxfTypeName(), "LINE");
  auto& p = f.As<TsgDXFPolyline>(at);
  ASSERT_EQ(p.Count(), 2);
  EXPECT_TRUE(p.Is3DPolyline());
  EXPECT_EQ(p.Vertex(1)->Point.Z, 6);
  EXPECT_EQ(p.Vertex(0)->Bulge(), 0);  // 3D vertices have no bulge
}

// Group 66 announces that vertices follow. Without it the reader must still gather them, up to
// SEQEND.
TEST(DxfEntityRead, PolylineWithoutGroup66KeepsItsVertices) {
  Loaded f(EntitiesFile(Pairs({"0", "POLYLINE", "70", "1", "0", "VERTEX", "10", "1", "0", "VERTEX",
                               "10", "2", "0", "SEQEND"})));
  // A count of one shows that the vertices did not end up in model space as entities of their own.
  ASSERT_EQ(f.image.Converter().ModelSpaceBlock()->Count(), 1);
  EXPECT_EQ(f.As<TsgDXFPolyline>(0).Count(), 2);
}

// Group 70 is the number of columns and 71 the number of rows. 2x1 and 1x2 give an array, 1x1 does
// not, and 0x3 stays a single insert although it asks for three rows.
TEST(DxfEntityRead, InsertBecomesAnArrayOnlyForMoreThanOneCopy) {
  struct Case { const char* columns; const char* rows; bool array; };
  for (const Case c : {Case{"2", "1", true}, Case{"1", "2", true}, Case{"1", "1", false},
                       Case{"0", "3", false}}) {
    Loaded f(EntitiesFile(Pairs({"0", "INSERT", "2", "B", "41", "2", "50", "30", "70", c.columns,
                                 "71", c.rows, "44", "5"})));
    auto& ins = f.As<TsgDXFInsert>(0);
    // The array class derives from the insert class, so the base reference serves every case and
    // this cast tells which of the two was made.
    auto* m = dynamic_cast<TsgCADMInsert*>(&ins);
    EXPECT_EQ(m != nullptr, c.array) << c.columns << "x" << c.rows;
    EXPECT_EQ(ins.PScale.X, 2);
    // Only the X scale is given; Y keeps its default of 1 and does not follow X.
    EXPECT_EQ(ins.PScale.Y, 1);
    EXPECT_EQ(ins.Angle(), 30);
    EXPECT_EQ(ins.BlockName(), "B");
    if (m) {
      EXPECT_EQ(m->ColSpacing, 5);
    }
  }
}

// The ATTRIB up to SEQEND goes into the insert, not into model space. That is why the TEXT is
// found at index 1 and the MTEXT at index 2.
TEST(DxfEntityRead, InsertAttributesAndTexts) {
  Loaded f(EntitiesFile(Pairs({"0", "INSERT", "66", "1", "2", "B",
                               "0", "ATTRIB", "1", "v1", "2", " TAG ", "70", "1", "74", "2",
                               "0", "SEQEND",
                               "0", "TEXT", "1", "a^ b", "72", "1", "73", "3",
                               "0", "MTEXT", "3", "first ", "3", "second ", "1", "last", "71", "5"})));
  auto& ins = f.As<TsgDXFInsert>(0);
  ASSERT_EQ(ins.Count(), 1);
  auto* att = dynamic_cast<TsgDXFAttrib*>(ins.Items(0));
  ASSERT_NE(att, nullptr);
  // The blanks around the tag in the file are trimmed.
  EXPECT_EQ(att->Tag(), "TAG");
  EXPECT_EQ(att->Value(), "v1");
  EXPECT_EQ(att->Text(), "v1");
  EXPECT_EQ(att->VAlign, 2);
  // Only the low four bits are compared, so other bits in the stored flags do not matter. Value 1
  // marks an invisible attribute; it is kept as a flag and, as the next check shows, does not make
  // the entity itself invisible.
  EXPECT_EQ(att->Flags() & 0x0F, 1);
  EXPECT_TRUE(att->Visible());
  auto& text = f.As<TsgDXFText>(1);
  // In DXF texts a caret followed by a blank stands for a plain caret, so the blank disappears.
  EXPECT_EQ(text.Text(), "a^b");
  EXPECT_EQ(text.HAlign, 1);
  EXPECT_EQ(text.VAlign, 3);
  // The alignment groups 72 and 73 are given but no group 11, and alignment alone must not count
  // as a second point.
  EXPECT_FALSE(text.HasSecondPoint());
  auto& mtext = f.As<TsgDXFMText>(2);
  // A long text is split into groups 3 with its last piece in group 1. The pieces are joined in
  // file order, and the blanks at their ends are kept.
  EXPECT_EQ(mtext.TextValue, "first second last");
  EXPECT_EQ(mtext.Attachment, 5);
}

// Both blocks are anonymous (70 is 1) and hold the same MTEXT, so only the name differs: *T1 sets
// the alternative layout and *U1 does not.
TEST(DxfEntityRead, MTextInTableBlocksUsesTheAlternativeLayout) {
  struct Case { const char* block; int want; };
  for (const Case c : {Case{"*T1", 1}, Case{"*U1", 0}}) {
    Loaded f(Pairs({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", c.block, "70", "1",
                    "0", "MTEXT", "1", "x", "0", "ENDBLK", "0", "ENDSEC", "0", "EOF"}));
    TsgDXFBlock* b = f.image.Converter().FindBlock(c.block);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Count(), 1);
    // The cast is unchecked and relies on the block holding just the one MTEXT, which the count
    // above has confirmed.
    EXPECT_EQ(static_cast<TsgDXFMText*>(b->Items(0))->AlternativeLayout, c.want) << c.block;
  }
}

// Newer multiline texts end with an embedded object whose codes repeat the
// entity's own (10, 11, 40, 71) with other meanings: they are not the text's.
TEST(DxfEntityRead, MTextEmbeddedObjectLeavesTheTextAlone) {
  Loaded f(EntitiesFile(Pairs({"0", "MTEXT", "10", "5", "20", "6", "40", "2.5", "41", "30", "71", "1",
                               "1", "abc", "101", "Embedded Object", "70", "1", "10", "1", "20", "0",
                               "11", "5", "21", "6", "40", "30", "71", "2", "0", "LINE",
                               "11", "1"})));
  const auto& m = f.As<TsgDXFMText>(0);
  EXPECT_EQ(m.Point, (TFPoint{5, 6, 0}));
  EXPECT_EQ(m.Height, 2.5);
  // If the groups after 101 were read as the text's own, 40 would turn the height 2.5 into 30, 71
  // would turn the attachment 1 into 2, and 10 and 20 would move the point to (1, 0).
  EXPECT_EQ(m.RectWidth, 30);
  EXPECT_EQ(m.Attachment, 1);
  // Group 11, the text direction, occurs only inside the embedded object, so the text must report
  // none.
  EXPECT_FALSE(m.HasDirection());
  EXPECT_EQ(m.TextValue, "abc");
  EXPECT_EQ(f.As<TsgDXFLine>(1).Point1.X, 1);  // the next entity reads as usual
}

// The overrides stand in the extended data as pairs: a 1070 with the number of a variable, then
// its value as 1040 for a real or 1070 for an integer. Since 1070 has both roles, only the
// position tells them apart: 40 takes 2.5, 77 takes 1 and 176 takes 3.
TEST(DxfEntityRead, DimensionKeepsItsFlagsVisibleAndReadsOverrides) {
  Loaded f(EntitiesFile(Pairs({"0", "DIMENSION", "2", "*D1", "10", "1", "11", "2", "12", "3",
                               "13", "4", "14", "5", "70", "160", "1", "<>mm",
                               "1001", "ACAD", "1000", "DSTYLE", "1002", "{",
                               "1070", "40", "1040", "2.5", "1070", "77", "1070", "1",
                               "1070", "176", "1070", "3", "1002", "}"})));
  auto& d = f.As<TsgDXFDimension>(0);
  // 160 is 128 + 32, two flag bits of a dimension. They must be stored whole and not be taken for
  // a visibility flag.
  EXPECT_EQ(d.Flags(), 160);
  EXPECT_TRUE(d.Visible());
  EXPECT_EQ(d.DefPoint.X, 1);
  EXPECT_EQ(d.MiddlePoint.X, 2);
  EXPECT_EQ(d.LinDefPoint2.X, 5);
  EXPECT_EQ(d.TextOverride, "<>mm");
  ASSERT_NE(d.PropertiesIfAny(), nullptr);
  EXPECT_EQ(d.PropertiesIfAny()->DimScale(), 2.5);
  EXPECT_EQ(d.PropertiesIfAny()->DimTad(), 1);
  EXPECT_EQ(d.PropertiesIfAny()->DimClrD().Value, 3);
}

TEST(DxfEntityRead, HatchBoundaryKindsAndPattern) {
  // One edge path (line, arc, spline with a fit-point count, as 2010 files
  // write it) and one polyline path with bulges; then the pattern and a seed.
  const std::string body = Pairs({
      "0", "HATCH", "10", "0", "20", "0", "30", "2", "2", "ANSI31", "70", "0", "71", "0", "91", "2",
      "92", "1", "93", "3",
      "72", "1", "10", "0", "20", "0", "11", "1", "21", "0",
      "72", "2", "10", "1", "20", "1", "40", "1", "50", "270", "51", "360", "73", "1",
      "72", "4", "94", "3", "73", "0", "74", "0", "95", "8", "96", "4",
      "40", "0", "40", "0", "40", "0", "40", "0", "40", "1", "40", "1", "40", "1", "40", "1",
      "10", "2", "20", "1", "10", "2", "20", "2", "10", "1", "20", "2", "10", "0", "20", "0",
      "97", "0", "97", "0",
      "92", "3", "72", "1", "73", "1", "93", "2", "10", "0", "20", "0", "42", "0.5",
      "10", "5", "20", "0", "42", "0", "97", "0",
      "75", "0", "76", "1", "52", "45", "41", "2", "77", "0", "78", "1",
      "53", "45", "43", "0", "44", "0", "45", "-0.1", "46", "0.1", "79", "2", "49", "0.5", "49", "-0.25",
      "98", "1", "10", "0.5", "20", "0.25"});
  // The version matters for the spline edge: AC1024 is the 2010 format, in which a spline ends
  // with a fit-point count. The first 97 in the body is that count and the second is the path's
  // number of source objects. Reading only one of them would put the next path out of step.
  Loaded f(EntitiesFile(body, Pairs({"9", "$ACADVER", "1", "AC1024"})));
  auto& h = f.As<TsgCADHatch>(0);
  EXPECT_EQ(h.HatchName(), "ANSI31");
  // The elevation is the Z of the first point, group 30, which stands before the boundary paths.
  EXPECT_EQ(h.Elevation, 2);
  ASSERT_EQ(h.BoundaryData().Count(), 2);
  Tsg2DBoundaryList& edges = h.BoundaryData().Items(0);
  ASSERT_EQ(edges.Count(), 3);
  EXPECT_EQ(edges.Items(0)->EdgeType(), btLine);
  auto* arc = static_cast<Tsg2DArc*>(edges.Items(1));
  EXPECT_EQ(arc->StartParam, 270);
  EXPECT_EQ(arc->Radius, 1);
  auto* spline = static_cast<Tsg2DSpline*>(edges.Items(2));
  // Knots and control points agree with the degree: 4 control points + degree 3 + 1 = 8 knots.
  EXPECT_EQ(spline->Knots.size(), 8u);
  EXPECT_EQ(spline->ControlPoints.size(), 4u);
  // Path type 3 has the polyline bit 2 set. In such a path 72 says whether bulges follow and 73
  // whether it is closed, while in an edge path 72 is the kind of edge.
  Tsg2DBoundaryList& poly = h.BoundaryData().Items(1);
  ASSERT_EQ(poly.Count(), 1);
  auto* pl = static_cast<Tsg2DPolyline*>(poly.Items(0));
  EXPECT_EQ(pl->Points.size(), 2u);
  EXPECT_TRUE(pl->Closed);
  // With the bulge flag set there is one bulge for each point, the zero of the second point
  // included.
  ASSERT_EQ(pl->Bulges.size(), 2u);
  EXPECT_EQ(pl->Bulges[0], 0.5f);
  EXPECT_EQ(h.PatternData().PatternScale, 2);
  ASSERT_EQ(h.PatternData().Pattren.size(), 1u);
  // In a pattern line a positive length is a dash and a negative one a gap, so the sign has to be
  // kept.
  EXPECT_EQ(h.PatternData().Pattren[0].Lines, (std::vector<double>{0.5, -0.25}));
  ASSERT_EQ(h.SeedPoints.size(), 1u);
  EXPECT_EQ(h.SeedPoints[0].Y, 0.25);
}

// A solid fill makes an object of another class than a patterned hatch, yet it still calls itself
// HATCH for DXF. The bulge flag 72 is 0 here, so the three vertices are read as bare 10 and 20
// pairs.
TEST(DxfEntityRead, SolidHatchIsACurvePolygonWithItsBoundary) {
  Loaded f(EntitiesFile(Pairs({"0", "HATCH", "2", "SOLID", "70", "1", "91", "1", "92", "2", "72", "0",
                               "73", "1", "93", "3", "10", "0", "20", "0", "10", "1", "20", "0",
                               "10", "1", "20", "1", "97", "0", "75", "0", "76", "1", "98", "0"})));
  TsgDXFEntity* e = f.At(0);
  EXPECT_EQ(e->EntityKind(), ekCurvePolygon);
  EXPECT_EQ(e->DxfTypeName(), "HATCH");
  auto& p = f.As<TsgCADCurvePolygon>(0);
  EXPECT_TRUE(p.SolidFill);
  ASSERT_EQ(p.BoundaryData().Count(), 1);
  EXPECT_EQ(static_cast<Tsg2DPolyline*>(p.BoundaryData().Items(0).Items(0))->Points.size(), 3u);
}

// "Привет" in code page 1251 and in UTF-8.
constexpr char kCp1251[] = "\xCF\xF0\xE8\xE2\xE5\xF2";
// UTF-8 takes two bytes for each of these letters and the code page one, so a text left
// unconverted cannot pass the comparison.
constexpr char kUtf8[] = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

TEST(DxfEntityRead, TextsOf2007FilesAreConvertedToTheDrawingCodePage) {
  // Puts one text into a layer name, a TEXT and an MTEXT. Both files name the same code page, so
  // apart from the bytes of the text only the version tells the reader how they are encoded.
  auto file = [](const char* version, const char* text) {
    return EntitiesFile(Pairs({"0", "TEXT", "8", text, "1", text, "0", "MTEXT", "1", text}),
                        Pairs({"9", "$ACADVER", "1", version, "9", "$DWGCODEPAGE", "3", "ANSI_1251"}));
  };
  Loaded old(file("AC1015", kCp1251));
  Loaded utf8(file("AC1021", kUtf8));
  EXPECT_EQ(old.As<TsgDXFText>(0).Text(), kCp1251);
  EXPECT_EQ(utf8.As<TsgDXFText>(0).Text(), kCp1251);
  EXPECT_EQ(utf8.As<TsgDXFMText>(1).TextValue, kCp1251);
  // Names of tables go through the same conversion as the texts, here the layer that the TEXT
  // names in group 8.
  EXPECT_EQ(utf8.At(0)->Layer()->GetName(), kCp1251);
  // A character the code page lacks is kept as an escape.
  Loaded latin(EntitiesFile(Pairs({"0", "TEXT", "1", kUtf8}),
                            Pairs({"9", "$ACADVER", "1", "AC1032", "9", "$DWGCODEPAGE", "3", "ANSI_1252"})));
  // The first letter is code point 041F, which page 1252 does not have. Its escape is seven
  // characters long, hence the length of the piece compared.
  EXPECT_EQ(latin.As<TsgDXFText>(0).Text().substr(0, 7), "\\U+041F");
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// The chain A, B, A has no end of its own, and each level doubles the number of copies. What is
// tested is that the load and the request for the box return at all; the box itself is not
// compared.
TEST(DxfEntityRead, BlocksInsertingEachOtherLoadQuickly) {
  // Each block inserts the other twice: walked naively, the extents of one
  // insert would visit 2^64 copies.
  auto block = [](const char* name, const char* other) {
    return Pairs({"0", "BLOCK", "2", name, "0", "INSERT", "2", other, "0", "INSERT", "2", other,
                  "10", "1", "0", "ENDBLK"});
  };
  Loaded f(Pairs({"0", "SECTION", "2", "BLOCKS"}) + block("A", "B") + block("B", "A") +
           Pairs({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "A", "0", "ENDSEC",
                  "0", "EOF"}));
  TFRect box;
  f.At(0)->GetBox(box);
  EXPECT_EQ(f.As<TsgDXFInsert>(0).BlockName(), "A");
}

}  // namespace
}  // namespace kestrane
