// DWG decoders of the texts: TEXT, ATTRIB, ATTDEF, SHAPE and MTEXT.
#include <algorithm>
#include <cstdint>
#include <numbers>
#include <string>

#include "dwg/dwg_error.h"
#include "dwg/objects/entity_decoders.h"
#include "model/core/converter.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// From 2000 on a bit of the data flags set means the field is left out and
// keeps its default.
enum : std::uint8_t {
  tdNoElevation = 0x01, tdNoAlignment = 0x02, tdNoOblique = 0x04, tdNoRotation = 0x08,
  tdNoWidthFactor = 0x10, tdNoGeneration = 0x20, tdNoHAlign = 0x40, tdNoVAlign = 0x80
};

TsgDXFStyle* StyleOf(TsgDXFEntity* e) { return static_cast<TsgDXFStyle*>(e); }

// The fields of a multiline text as the file gives them, for the MTEXT entity
// and for the text embedded in a multi-line attribute.
struct TdwgMTextFields {
  TFPoint Point, Extrusion, XAxis;
  double RectWidth = 0, Height = 0, LineSpacingFactor = 1;
  std::uint8_t Attachment = 1, LineSpacingStyle = 1;
  std::int32_t FlowDirection = 1;
  std::string Text;
  // 2018: the column type of the block that follows the background (0 none,
  // 1 static, 2 dynamic); -1 when the block is absent (an annotative text).
  std::int32_t ColumnType = -1;
  TsgMTextColumns Columns;
};

constexpr std::size_t kMaxKeptColumnHeights = 1000;

// Background flags: bit 1 a background fill, bit 16 (2018) a text frame; either
// brings the background fields.
constexpr std::int32_t kBackgroundFill = 0x01, kTextFrame = 0x10;

void ReadMTextFields(const TdwgBitReader& r, TdwgStreams& s, TdwgMTextFields& m) {
  const TsgCADFileVersion v = s.Version();
  TdwgBitPos& p = s.Main;
  m.Point = r.Read3BD(p);
  m.Extrusion = r.Read3BD(p);
  m.XAxis = r.Read3BD(p);
  m.RectWidth = r.ReadBD(p);
  if (v >= acR2007) r.SkipFields(p, {skBD});  // rectangle height
  m.Height = r.ReadBD(p);
  m.Attachment = static_cast<std::uint8_t>(r.ReadBS(p));
  m.FlowDirection = r.ReadBS(p);  // drawing direction
  r.SkipFields(p, {sk2BD});  // extents height and width
  m.Text = s.ReadTextEscaped();
  if (v >= acR2000) {
    m.LineSpacingStyle = static_cast<std::uint8_t>(r.ReadBS(p));
    m.LineSpacingFactor = r.ReadBD(p);
    r.ReadB(p);
  }
  if (v >= acR2004) {
    const std::int32_t background = r.ReadBL(p);
    if ((background & kBackgroundFill) || (v >= acR2018 && (background & kTextFrame))) {
      r.SkipFields(p, {skBD});  // scale
      s.ReadCMC();
      r.SkipFields(p, {skBL});  // transparency
    }
  }
  // 2018: unless the text is annotative, a block that repeats the frame
  // (attachment, x axis, insertion point, rectangle width and height, extents
  // width and height; its registered application is a handle) and gives the
  // columns.
  if (v < acR2018 || !r.ReadB(p)) return;
  r.SkipFields(p, {skBS, skB, skBL, sk3BD, sk3BD, skBD, skBD, skBD, skBD});
  m.ColumnType = r.ReadBS(p);
  if (m.ColumnType == 0) return;
  TsgMTextColumns& c = m.Columns;
  c.Type = m.ColumnType;
  const std::int64_t count = r.ReadBL(p);
  c.Count = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, INT32_MAX));
  c.Width = r.ReadBD(p);
  c.Gutter = r.ReadBD(p);
  c.AutoHeight = r.ReadB(p) != 0;
  c.FlowReversed = r.ReadB(p) != 0;
  c.Given = true;
  // Each height is at least two bits: a count the object cannot hold ends
  // at its limit; no more are kept than a drawing has columns.
  if (c.Type == 2 && !c.AutoHeight)
    for (std::int64_t i = 0; i < count; ++i) {
      const double h = r.ReadBD(p);
      if (c.Heights.size() < kMaxKeptColumnHeights) c.Heights.push_back(h);
    }
}

}  // namespace

void TdwgText::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFText& t = M();
  if (!R2000()) {
    const double z = R.ReadBD(p);  // elevation
    t.Point = R.Read2RD(p);
    t.Point1 = R.Read2RD(p);
    t.Point.Z = t.Point1.Z = z;
    t.SetExtrusion(R.Read3BD(p));
    R.SkipFields(p, {skBD});  // thickness
    t.SetObliqueAngle(R.ReadBD(p) * kRadToDeg);
    t.Rotation = R.ReadBD(p) * kRadToDeg;
    t.Height = R.ReadBD(p);
    t.WidthFactor = R.ReadBD(p);
    t.SetText(S.ReadText(), S.CodePage());
    t.GenerationFlags = static_cast<std::uint8_t>(R.ReadBS(p));
    t.HAlign = static_cast<std::uint8_t>(R.ReadBS(p));
    t.VAlign = static_cast<std::uint8_t>(R.ReadBS(p));
    return;
  }
  const std::uint8_t d = R.ReadRC(p);
  const double z = (d & tdNoElevation) ? 0.0 : R.ReadRD(p);
  t.Point = R.Read2RD(p);
  t.Point1 = t.Point;
  if (!(d & tdNoAlignment)) {
    t.Point1.X = R.ReadDD(p, t.Point.X);
    t.Point1.Y = R.ReadDD(p, t.Point.Y);
  }
  t.Point.Z = t.Point1.Z = z;
  t.SetExtrusion(R.ReadBE(p, Version()));
  R.ReadBT(p, Version());  // thickness, not kept
  if (!(d & tdNoOblique)) t.SetObliqueAngle(R.ReadRD(p) * kRadToDeg);
  if (!(d & tdNoRotation)) t.Rotation = R.ReadRD(p) * kRadToDeg;
  t.Height = R.ReadRD(p);
  if (!(d & tdNoWidthFactor)) t.WidthFactor = R.ReadRD(p);
  t.SetText(S.ReadText(), S.CodePage());
  if (!(d & tdNoGeneration)) t.GenerationFlags = static_cast<std::uint8_t>(R.ReadBS(p));
  if (!(d & tdNoHAlign)) t.HAlign = static_cast<std::uint8_t>(R.ReadBS(p));
  if (!(d & tdNoVAlign)) t.VAlign = static_cast<std::uint8_t>(R.ReadBS(p));
}

void TdwgText::ReadEntityHandles() { style_ = S.ReadHandle(frame_.Handle); }

// A text of the default alignment has no alignment point, as in DXF files.
void TdwgText::ResolveEntity() {
  TsgDXFText& t = M();
  if (t.HAlign == 0 && t.VAlign == 0) t.Point1 = cnstFPointUnset;
  if (TsgDXFEntity* s = Lookup(style_, TdwgRole::TextStyle)) t.SetStyle(StyleOf(s));
}

// The text fields, then the tag: the text read is the attribute's value.
void TdwgAttrib::ReadEntityData() {
  TdwgText::ReadEntityData();
  TdwgBitPos& p = S.Main;
  TsgDXFAttdef& a = M();
  if (R2010()) R.SkipFields(p, {skRC});  // version
  std::string multiLine;
  // 2018: 1 a single-line attribute; 2 and 4 a multi-line one, whose text
  // is that of an embedded multiline text (the text above is then empty).
  if (Version() >= acR2018 && R.ReadRC(p) > 1) multiLine = ReadEmbeddedMText();
  a.SetValue(multiLine.empty() ? a.Text() : multiLine);
  a.SetTag(S.ReadText());
  R.SkipFields(p, {skBS});  // field length
  a.SetFlags(R.ReadRC(p));
}

// The common entity data of the embedded text (its handles are in the
// handle stream after the attribute's), its multiline text fields and its
// annotative data; the result is its text.
std::string TdwgAttrib::ReadEmbeddedMText() {
  TdwgBitPos& p = S.Main;
  R.SkipFields(p, {skBB, skBL, skB, skB});  // entity mode, reactors, dictionary missing, data storage
  const std::int32_t color = R.ReadBS(p);
  R.ReadENC(p, static_cast<std::uint32_t>(color) & 0xFFFF);
  R.SkipFields(p, {skBD, skBB, skBB, skRC, skBB, skB, skB, skB, skBS, skRC});
  TdwgMTextFields embedded;
  ReadMTextFields(R, S, embedded);
  const std::int32_t size = R.ReadBS(p);  // annotative data
  if (size > 0) {
    R.Advance(p, 8 * static_cast<std::uint64_t>(size));
    R.SkipFields(p, {skBS});
  }
  return std::move(embedded.Text);
}

void TdwgAttdef::ReadEntityData() {
  TdwgAttrib::ReadEntityData();
  S.ReadText();  // prompt, not kept
}

void TdwgShape::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFShape& s = M();
  s.Point = R.Read3BD(p);
  s.Height = R.ReadBD(p);  // scale
  s.Rotation = R.ReadBD(p) * kRadToDeg;
  s.WidthFactor = R.ReadBD(p);
  s.ObliqueAngle = R.ReadBD(p) * kRadToDeg;
  R.SkipFields(p, {skBD});  // thickness
  // The shape number names the shape only through the style's shape file,
  // which is read with the tables.
  R.ReadBS(p);
  s.SetExtrusion(R.Read3BD(p));
}

void TdwgShape::ReadEntityHandles() { style_ = S.ReadHandle(frame_.Handle); }

void TdwgShape::ResolveEntity() {
  if (TsgDXFEntity* s = Lookup(style_, TdwgRole::TextStyle)) M().SetStyle(StyleOf(s));
}

void TdwgMText::ReadEntityData() {
  TsgDXFMText& m = M();
  TdwgMTextFields f;
  ReadMTextFields(R, S, f);
  m.Point = f.Point;
  m.SetExtrusion(f.Extrusion);
  // The x axis of the text; the default one is left unset, as a DXF file
  // without group 11 gives it.
  if (!(f.XAxis.X == 1 && f.XAxis.Y == 0 && f.XAxis.Z == 0)) m.SetDirection(f.XAxis);
  m.RectWidth = f.RectWidth;
  m.Height = f.Height;
  m.Attachment = f.Attachment;
  m.FlowDirection = f.FlowDirection;
  m.TextValue = std::move(f.Text);
  if (R2000()) {
    m.LineSpacingStyle = f.LineSpacingStyle;
    m.LineSpacingFactor = f.LineSpacingFactor;
  }
  // The whole text with its columns, as the DXF of 2018 holds them.
  if (f.ColumnType > 0) m.Columns = std::move(f.Columns);
}

void TdwgMText::ReadEntityHandles() { style_ = S.ReadHandle(frame_.Handle); }

void TdwgMText::ResolveEntity() {
  if (TsgDXFEntity* s = Lookup(style_, TdwgRole::TextStyle)) M().SetStyle(StyleOf(s));
}

}  // namespace kestrane
