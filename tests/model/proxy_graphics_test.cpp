// Proxy graphics: each drawing command, attributes, transforms and damaged blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "model/core/converter.h"
#include "model/entities/hatch.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/proxy_graphics.h"
#include "model/entities/text_entities.h"

namespace kestrane {
namespace {

// Builds a graphics block: a size, a command count and framed commands.
class Block {
 public:
  // The stored size counts the 8 bytes of size and opcode as well, so a 4-byte body is framed as
  // 12. Returning the block lets commands be chained in drawing order.
  Block& Cmd(std::int32_t opcode, const std::vector<std::uint8_t>& body) {
    Long(cmds_, static_cast<std::int32_t>(body.size() + 8));
    Long(cmds_, opcode);
    cmds_.insert(cmds_.end(), body.begin(), body.end());
    ++count_;
    return *this;
  }
  // The leading size likewise includes itself and the command count. The stored commands are only
  // copied, so a block can be written out more than once.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out;
    Long(out, static_cast<std::int32_t>(cmds_.size() + 8));
    Long(out, count_);
    out.insert(out.end(), cmds_.begin(), cmds_.end());
    return out;
  }
  // Writes the low byte first: -4 becomes FC FF FF FF. The cast to unsigned keeps the shift a
  // plain bit move for negative values.
  static void Long(std::vector<std::uint8_t>& v, std::int32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
  }

 private:
  std::vector<std::uint8_t> cmds_;
  std::int32_t count_ = 0;
};

// Appends fields in call order with no alignment of its own, so any padding the format needs must
// be written by the caller.
struct Body {
  std::vector<std::uint8_t> b;
  Body& L(std::int32_t x) { Block::Long(b, x); return *this; }
  Body& D(double x) {
    std::uint8_t raw[8];
    std::memcpy(raw, &x, 8);
    b.insert(b.end(), raw, raw + 8);
    return *this;
  }
  Body& P(double x, double y, double z) { return D(x).D(y).D(z); }
  Body& Bytes(std::string_view s) { b.insert(b.end(), s.begin(), s.end()); return *this; }
  Body& Zero(size_t n) { b.insert(b.end(), n, 0); return *this; }
  // One UTF-16 unit, low byte first; U+00E9 is written as E9 00.
  Body& W(char16_t c) { b.push_back(static_cast<std::uint8_t>(c & 0xFF)); b.push_back(static_cast<std::uint8_t>(c >> 8)); return *this; }
};

// The two lists run in parallel: attrs[i] holds the attributes in force when entities[i] was
// drawn.
struct Result {
  std::vector<std::unique_ptr<TsgDXFEntity>> entities;
  std::vector<TsgProxyAttributes> attrs;
};

// Every test goes through here, so the equal length of the two lists is checked for damaged blocks
// too. Most tests pass no converter, which the interpreter has to accept.
Result Interpret(const std::vector<std::uint8_t>& bytes, TsgDXFConverter* conv = nullptr) {
  Result r;
  TsgProxyByteReader reader(bytes);
  InterpretProxyGraphics(reader, conv, r.entities, r.attrs);
  EXPECT_EQ(r.entities.size(), r.attrs.size());
  return r;
}

// Point i is (i, 2i, 0) after a leading count. Callers append further fields for commands that
// need them.
Body Polyline(int n) {
  Body b;
  b.L(n);
  for (int i = 0; i < n; ++i) b.P(i, i * 2, 0);
  return b;
}

TEST(ProxyGraphics, PolylinesGiveLinesOrOpen3DPolylines) {
  // Two points give a line and three a polyline. Opcode 32 carries an extra vector after its
  // points, and it too yields a line for two. The temporary bodies live until the whole statement
  // ends, long enough for Cmd to copy them.
  Result r = Interpret(Block().Cmd(6, Polyline(2).b).Cmd(6, Polyline(3).b).Cmd(32, Polyline(2).P(0, 0, 1).b).Bytes());
  ASSERT_EQ(r.entities.size(), 3u);
  auto* line = dynamic_cast<TsgDXFLine*>(r.entities[0].get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Point1, (TFPoint{1, 2, 0}));
  auto* pl = dynamic_cast<TsgDXFPolyline*>(r.entities[1].get());
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->Count(), 3);
  EXPECT_TRUE(pl->Is3DPolyline());
  EXPECT_FALSE(pl->Closed());
  EXPECT_NE(dynamic_cast<TsgDXFLine*>(r.entities[2].get()), nullptr);
}

TEST(ProxyGraphics, PolygonFollowsFillMode) {
  Body fillOn, fillOff;
  fillOn.L(1);
  fillOff.L(0);
  // Opcode 20 switches filling for the commands after it. The same four points give a filled
  // polygon while it is on and a closed outline once it is off.
  Result r = Interpret(Block().Cmd(20, fillOn.b).Cmd(7, Polyline(4).b).Cmd(20, fillOff.b).Cmd(7, Polyline(4).b).Bytes());
  ASSERT_EQ(r.entities.size(), 2u);
  auto* poly = dynamic_cast<TsgCADPolyPolygon*>(r.entities[0].get());
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->Boundaries.size(), 1u);
  EXPECT_EQ(poly->Boundaries[0].size(), 4u);
  auto* pl = dynamic_cast<TsgDXFPolyline*>(r.entities[1].get());
  ASSERT_NE(pl, nullptr);
  EXPECT_TRUE(pl->Closed());
  EXPECT_EQ(pl->Count(), 4);
}

TEST(ProxyGraphics, CirclesAndArcsBecomeSegmentedPolylines) {
  TsgDXFConverter conv;
  Body circle, circle3, arc, arc3, flat;
  circle.P(5, 0, 0).D(2).P(0, 0, 1);
  circle3.P(1, 0, 0).P(0, 1, 0).P(-1, 0, 0);
  // The fields are centre, radius, normal, start direction, sweep in radians and four more bytes.
  // The quarter turn from (1, 0) ends at (0, 1).
  arc.P(0, 0, 0).D(1).P(0, 0, 1).P(1, 0, 0).D(std::numbers::pi / 2).Zero(4);
  arc3.P(1, 0, 0).P(0, 1, 0).P(-1, 0, 0).Zero(4);
  flat.P(0, 0, 0).P(1, 1, 0).P(2, 2, 0);  // in line: no circle
  Result r = Interpret(Block().Cmd(2, circle.b).Cmd(3, circle3.b).Cmd(4, arc.b).Cmd(5, arc3.b).Cmd(3, flat.b).Bytes(), &conv);
  // Five commands give four entities, and since the empty one comes last, the indices below match
  // the order of the commands.
  ASSERT_EQ(r.entities.size(), 4u);
  const int n = conv.CurveSegments().Circle;
  auto vertex = [&](int e, int i) { return static_cast<TsgDXFPolyline*>(r.entities[static_cast<size_t>(e)].get())->Vertex(i)->Point; };
  auto* c = static_cast<TsgDXFPolyline*>(r.entities[0].get());
  EXPECT_TRUE(c->Closed());
  // A closed polyline does not repeat its first vertex, so n segments have n vertices; an open arc
  // of n segments has n + 1.
  EXPECT_EQ(c->Count(), n);
  for (int i = 0; i < c->Count(); ++i) {
    const TFPoint p = vertex(0, i);
    EXPECT_NEAR(std::hypot(p.X - 5, p.Y), 2, 1e-9);
  }
  EXPECT_NEAR(std::hypot(vertex(1, 7).X, vertex(1, 7).Y), 1, 1e-9);
  auto* a = static_cast<TsgDXFPolyline*>(r.entities[2].get());
  EXPECT_FALSE(a->Closed());
  const TFPoint end = vertex(2, a->Count() - 1);
  EXPECT_NEAR(end.X, 0, 1e-9);
  EXPECT_NEAR(end.Y, 1, 1e-9);
  auto* a3 = static_cast<TsgDXFPolyline*>(r.entities[3].get());
  // The arc runs over the upper half circle, so with an even number of segments the middle vertex
  // is at 90 degrees, on the given point (0, 1). With 8 segments that is index 4 of 9.
  const TFPoint mid = vertex(3, a3->Count() / 2), last = vertex(3, a3->Count() - 1);
  EXPECT_NEAR(mid.Y, 1, 1e-9);  // through the second point
  EXPECT_NEAR(last.X, -1, 1e-9);

  // A sweep far beyond a full turn is one turn, not billions of segments.
  Body huge;
  huge.P(0, 0, 0).D(1).P(0, 0, 1).P(1, 0, 0).D(1e300).Zero(4);
  Result h = Interpret(Block().Cmd(4, huge.b).Bytes(), &conv);
  ASSERT_EQ(h.entities.size(), 1u);
  // The limit is one full turn of n segments plus the end point that an open arc repeats.
  EXPECT_LE(h.entities[0]->Count(), n + 1);
}

TEST(ProxyGraphics, MeshAndShell) {
  Body mesh;
  mesh.L(2).L(2).P(0, 0, 0).P(1, 0, 0).P(0, 1, 0).P(1, 1, 0).Zero(12);  // edge data is skipped
  // Six vertices; one hexagon face (0-based indices) and one triangle.
  Body shell;
  shell.L(6);
  for (int i = 0; i < 6; ++i) shell.P(std::cos(i), std::sin(i), 0);
  // The first number is the length of the face list in integers: 1 + 6 for the hexagon and 1 + 3
  // for the triangle make 11. Each face is its vertex count followed by its indices.
  shell.L(11).L(6).L(0).L(1).L(2).L(3).L(4).L(5).L(3).L(0).L(2).L(4);
  Result r = Interpret(Block().Cmd(8, mesh.b).Cmd(9, shell.b).Bytes());
  ASSERT_EQ(r.entities.size(), 2u);
  auto* m = static_cast<TsgDXFPolyline*>(r.entities[0].get());
  EXPECT_EQ(m->MeshM, 2);
  EXPECT_EQ(m->MeshN, 2);
  EXPECT_EQ(m->Count(), 4);
  auto* pf = static_cast<TsgDXFPolyline*>(r.entities[1].get());
  EXPECT_EQ(pf->Flags(), TsgDXFPolyline::kPolyfaceMesh);
  EXPECT_TRUE(pf->IsPolyfaceMesh());
  // Six positions, the hexagon split into two quads, and the triangle.
  ASSERT_EQ(pf->Count(), 6 + 2 + 1);
  struct Face { int v[4]; };
  // Indices become 1-based. The hexagon 1 to 6 is cut between 1 and 4, and a negative index hides
  // the edge that starts there: -4 hides 4 to 1 in the first quad, -1 hides 1 to 4 in the second.
  // In the triangle the last -1 is just the unused fourth slot.
  const Face want[] = {{{1, 2, 3, -4}}, {{-1, 4, 5, 6}}, {{1, 3, 5, -1}}};
  for (int f = 0; f < 3; ++f)
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(pf->Vertex(6 + f)->FaceIndex(k + 1), want[f].v[k]) << "face " << f << " index " << k;
}

TEST(ProxyGraphics, AttributesAreRecordedPerEntity) {
  Body layer, color, lt, lw, lts, truecolor;
  layer.L(3);
  color.L(5);
  lt.L(32767);
  lw.L(50);
  lts.D(2.5);
  truecolor.b = {9, 0, 0, 0};
  // Attributes stay in force until replaced. The second line changes colour and linetype only, and
  // the first record must still read 5 and -1 afterwards, so each entity needs its own copy.
  Result r = Interpret(Block().Cmd(16, layer.b).Cmd(14, color.b).Cmd(18, lt.b).Cmd(23, lw.b).Cmd(24, lts.b)
                     .Cmd(6, Polyline(2).b).Cmd(22, truecolor.b).Cmd(18, Body().L(32766).b).Cmd(6, Polyline(2).b).Bytes());
  ASSERT_EQ(r.attrs.size(), 2u);
  EXPECT_EQ(r.attrs[0].LayerIndex, 3);
  EXPECT_EQ(r.attrs[0].ColorIndex, 5);
  // The two special linetype indices are turned into negative ones: 32767 into -1 and 32766 into
  // -2.
  EXPECT_EQ(r.attrs[0].LineTypeIndex, -1);
  EXPECT_EQ(r.attrs[0].LineWeight, 50);
  EXPECT_EQ(r.attrs[0].LineTypeScale, 2.5);
  EXPECT_EQ(r.attrs[1].ColorIndex, 9);
  EXPECT_EQ(r.attrs[1].LineTypeIndex, -2);
}

// The string ends in a zero and is padded to a multiple of four: "ABC" takes 4 bytes and needs
// none, "AB" takes 3 and needs one. The outer remainder turns a padding of 4 into 0. The third
// vector is the text direction, here (0, 1, 0), which gives a rotation of 90 degrees.
Body Text11(std::string_view s, double height) {
  Body b;
  b.P(1, 2, 0).P(0, 0, 1).P(0, 1, 0).Bytes(s).Zero(1);
  b.Zero((4 - (s.size() + 1) % 4) % 4);
  b.L(-1).Zero(4).D(height).D(0.8).D(0).P(1, 0, 0).Zero(4).Bytes("romans.shx").Zero(1);
  return b;
}

// Height, width factor and a third number come before the string here, unlike in Text11. The
// string is last, so no padding follows its two-byte zero.
Body Unicode36(std::u16string_view s, double height) {
  Body b;
  b.P(0, 0, 0).P(0, 0, 1).P(1, 0, 0).D(height).D(1).D(0);
  for (char16_t c : s) b.W(c);
  b.W(0);
  return b;
}

TEST(ProxyGraphics, TextsKeepTextRotationFontAndEscapes) {
  Body t38;
  t38.P(0, 0, 0).P(0, 0, 1).P(1, 0, 0);
  for (char16_t c : std::u16string_view(u"Hi")) t38.W(c);
  t38.W(0).Zero(4).L(2).Zero(2).D(3).D(1).D(0).P(1, 0, 0).Zero(24);
  for (char16_t c : std::u16string_view(u"arial.ttf")) t38.W(c);
  t38.W(0);
  Result r = Interpret(Block().Cmd(11, Text11("ABC", 2).b).Cmd(36, Unicode36(u"A\u00e9B", 1).b).Cmd(38, t38.b).Bytes());
  ASSERT_EQ(r.entities.size(), 3u);
  auto* t = static_cast<TsgDXFText*>(r.entities[0].get());
  EXPECT_EQ(t->Text(), "ABC");
  EXPECT_EQ(t->Point, (TFPoint{1, 2, 0}));
  EXPECT_NEAR(t->Rotation, 90, 1e-9);
  EXPECT_EQ(t->Height, 2);
  EXPECT_EQ(t->WidthFactor, 0.8);
  EXPECT_EQ(r.attrs[0].FontName, "romans.shx");
  // A character outside ASCII is kept as a \U+XXXX escape, so the text itself stays plain ASCII.
  EXPECT_EQ(static_cast<TsgDXFText*>(r.entities[1].get())->Text(), "A\\U+00E9B");
  EXPECT_EQ(static_cast<TsgDXFText*>(r.entities[2].get())->Text(), "Hi");
  EXPECT_EQ(r.attrs[2].FontName, "arial.ttf");
}

TEST(ProxyGraphics, TransformsMoveScaleAndPop) {
  Body push;  // scale Y by 2, X by 3, move by (10, 0, 0)
  // The matrix is written row by row with the move in the fourth column: (3,0,0,10), (0,2,0,0),
  // (0,0,1,0). The 32 zero bytes fill the place of the fourth row.
  push.D(3).D(0).D(0).D(10).D(0).D(2).D(0).D(0).D(0).D(0).D(1).D(0).Zero(32);
  Body circle;
  circle.P(0, 0, 0).D(1).P(0, 0, 1);
  // Opcode 29 puts the transform in force and opcode 31, which has no body, takes it off, so the
  // last text keeps its height of 1.5.
  Result r = Interpret(Block().Cmd(29, push.b).Cmd(36, Unicode36(u"A", 1.5).b).Cmd(2, circle.b).Cmd(31, {})
                     .Cmd(36, Unicode36(u"B", 1.5).b).Bytes());
  ASSERT_EQ(r.entities.size(), 3u);
  auto* inside = static_cast<TsgDXFText*>(r.entities[0].get());
  // The height follows the Y scale, 1.5 * 2 = 3, while the circle's radius below grows by the X
  // scale, 1 * 3 = 3.
  EXPECT_EQ(inside->Height, 3);
  EXPECT_EQ(inside->Point, (TFPoint{10, 0, 0}));
  // The circle's centre moves and its radius follows the transform's scale.
  auto* c = static_cast<TsgDXFPolyline*>(r.entities[1].get());
  const TFPoint p = c->Vertex(0)->Point;
  EXPECT_NEAR(std::hypot(p.X - 10, p.Y), 3, 1e-9);
  EXPECT_EQ(static_cast<TsgDXFText*>(r.entities[2].get())->Height, 1.5);
}

TEST(ProxyGraphics, UnknownCommandsAreSkipped) {
  // The framed size lets the reader step over opcode 1 and reach the polyline behind it.
  Result r = Interpret(Block().Cmd(1, Body().P(0, 0, 0).P(1, 1, 1).b).Cmd(6, Polyline(2).b).Bytes());
  EXPECT_EQ(r.entities.size(), 1u);
}

TEST(ProxyGraphics, DamagedBlocksKeepWhatWasBuilt) {
  const std::vector<std::uint8_t> good = Block().Cmd(6, Polyline(2).b).Cmd(6, Polyline(3).b).Bytes();
  // Cut anywhere: never more than the whole block gives, never a read outside.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_LE(Interpret(part).entities.size(), 2u) << cut;
  }
  struct Case { const char* what; std::vector<std::uint8_t> bytes; size_t want; };
  Body hugeCount;
  hugeCount.L(0x7FFFFFF0).P(0, 0, 0);
  Body hugeShell;
  // As a byte count, 0x40000000 integers are 2^32, which wraps to 0 in 32 bits, so a limit check
  // must not multiply in that width.
  hugeShell.L(1).P(0, 0, 0).L(0x40000000);
  std::vector<std::uint8_t> lyingSize = Block().Cmd(6, Polyline(2).b).Cmd(6, Polyline(2).b).Bytes();
  Block::Long(lyingSize, 0);  // placeholder to keep vector sizes simple
  lyingSize.resize(lyingSize.size() - 4);
  // The second command claims to be far larger than the block.
  const size_t second = 8 + (8 + Polyline(2).b.size());
  lyingSize[second] = 0xFF;
  lyingSize[second + 1] = 0xFF;
  lyingSize[second + 2] = 0xFF;
  std::vector<std::uint8_t> tooManyCommands = Block().Cmd(6, Polyline(2).b).Bytes();
  // Bytes 4 to 7 hold the command count, which becomes 0x00FFFFFF while one command is present.
  tooManyCommands[4] = 0xFF;
  tooManyCommands[5] = 0xFF;
  tooManyCommands[6] = 0xFF;
  const Case cases[] = {
      {"point count past the block", Block().Cmd(6, Polyline(2).b).Cmd(6, hugeCount.b).Bytes(), 1},
      {"face list past the block", Block().Cmd(9, hugeShell.b).Cmd(6, Polyline(2).b).Bytes(), 0},
      {"command size past the block", lyingSize, 1},
      {"command size below its header", Block().Cmd(6, Polyline(2).b).Cmd(6, Body().L(-3).b).Bytes(), 1},
      {"more commands than the block holds", tooManyCommands, 1},
  };
  // Entities built before the damage are kept and reading ends there: the line behind the broken
  // shell is not reached, hence its 0. A point count of -3 gives no entity either.
  for (const Case& c : cases) EXPECT_EQ(Interpret(c.bytes).entities.size(), c.want) << c.what;
}

}  // namespace
}  // namespace kestrane
