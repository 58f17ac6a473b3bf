// DWG decoders of the texts: TEXT, ATTRIB, ATTDEF, SHAPE and MTEXT.
#include <numbers>

#include "dwg/objects/entity_decoders.h"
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
  a.SetValue(a.Text());
  a.SetTag(S.ReadText());
  R.SkipFields(p, {skBS});  // field length
  a.SetFlags(R.ReadRC(p));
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
  TdwgBitPos& p = S.Main;
  TsgDXFMText& m = M();
  m.Point = R.Read3BD(p);  // insertion point
  m.SetExtrusion(R.Read3BD(p));
  // The x axis of the text; the default one is left unset, as a DXF file
  // without group 11 gives it.
  if (const TFPoint x = R.Read3BD(p); !(x.X == 1 && x.Y == 0 && x.Z == 0)) m.SetDirection(x);
  m.RectWidth = R.ReadBD(p);
  if (R2007()) R.SkipFields(p, {skBD});  // rectangle height
  m.Height = R.ReadBD(p);
  m.Attachment = static_cast<std::uint8_t>(R.ReadBS(p));
  R.SkipFields(p, {skBS, sk2BD});  // drawing direction, extents height and width
  m.TextValue = S.ReadTextEscaped();
  if (R2000()) {
    m.LineSpacingStyle = static_cast<std::uint8_t>(R.ReadBS(p));
    m.LineSpacingFactor = R.ReadBD(p);
    R.ReadB(p);
  }
  if (R2004() && (R.ReadBL(p) & 1)) {  // background
    R.SkipFields(p, {skBD});  // scale
    S.ReadCMC();
    R.SkipFields(p, {skBL});  // transparency
  }
}

void TdwgMText::ReadEntityHandles() { style_ = S.ReadHandle(frame_.Handle); }

void TdwgMText::ResolveEntity() {
  if (TsgDXFEntity* s = Lookup(style_, TdwgRole::TextStyle)) M().SetStyle(StyleOf(s));
}

}  // namespace kestrane
