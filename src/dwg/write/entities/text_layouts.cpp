// Layouts of the texts and annotations: TEXT, ATTRIB, ATTDEF, SHAPE, MTEXT,
// TOLERANCE and LEADER.
#include <cmath>
#include <string>

#include "dwg/write/entities/entity_layouts.h"
#include "model/entities/leader_entity.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/text_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

bool IsZero(double v) { return std::fabs(v) <= 1e-12; }

// Absent fields of a text's data flags: a set bit means the field is left out.
enum : std::uint8_t {
  tdNoElevation = 0x01, tdNoAlignment = 0x02, tdNoOblique = 0x04, tdNoRotation = 0x08,
  tdNoWidthFactor = 0x10, tdNoGeneration = 0x20, tdNoHAlign = 0x40, tdNoVAlign = 0x80
};

// Multiline texts keep tabs and line feeds as "^I" and "^J" in the model.
std::string ControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' && i + 1 < text.size() && (text[i + 1] == 'I' || text[i + 1] == 'J')) {
      out.push_back(text[i + 1] == 'I' ? '\t' : '\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

THandle StyleHandle(TsgDWGEntityObjects& objects, std::string_view name) {
  return objects.TextStyleHandle(name.empty() ? std::string_view("STANDARD") : name);
}

}  // namespace

double DwgObliqueAngle(double degrees) {
  const double a = std::fabs(degrees);
  double r = a;
  if (a > 85 && a <= 180) r = a - 180;
  else if (a > 180 && a < 275) r = a + 180;
  return degrees < 0 ? -r : r;
}

void WriteText(TsgDWGLayoutTarget& t, const TsgDXFText& e) {
  TsgDWGBits& b = t.Bits;
  const std::uint64_t flagsAt = b.BitPosition();
  b.WriteRC(0);  // data flags, patched below
  std::uint8_t absent = 0xFF;
  if (!IsZero(e.Point.Z)) {
    b.WriteRD(e.Point.Z);
    absent &= ~tdNoElevation;
  }
  b.Write2RD(e.Point);
  if (e.HasSecondPoint()) {
    b.WriteDD(e.Point1.X, e.Point.X);
    b.WriteDD(e.Point1.Y, e.Point.Y);
    absent &= ~tdNoAlignment;
  }
  b.WriteBE(e.GetExtrusion());
  b.WriteBT(0);  // thickness
  if (const double oblique = DwgObliqueAngle(e.ObliqueAngle()); oblique != 0) {
    b.WriteRD(DwgRadians(oblique));
    absent &= ~tdNoOblique;
  }
  if (e.Rotation != 0) {
    b.WriteRD(DwgRadians(e.Rotation));
    absent &= ~tdNoRotation;
  }
  b.WriteRD(e.Height);
  if (e.WidthFactor != 0) {
    b.WriteRD(e.WidthFactor);
    absent &= ~tdNoWidthFactor;
  }
  const TsgEntityKind kind = e.EntityKind();
  const auto* attdef = kind == ekText ? nullptr : static_cast<const TsgDXFAttdef*>(&e);
  t.WriteText(attdef ? std::string_view(attdef->Value()) : std::string_view(e.Text()));
  if (e.GenerationFlags != 0) {
    b.WriteBS(e.GenerationFlags);
    absent &= ~tdNoGeneration;
  }
  if (e.HAlign != 0) {
    b.WriteBS(e.HAlign);
    absent &= ~tdNoHAlign;
  }
  if (e.VAlign != 0) {
    b.WriteBS(e.VAlign);
    absent &= ~tdNoVAlign;
  }
  b.PatchRC(flagsAt, absent);
  if (attdef) {
    t.WriteText(attdef->Tag());
    b.WriteBS(0);  // field length
    // The model's own invisible bit (0x80) is the common invisibility, not an attribute flag.
    b.WriteRC(static_cast<std::uint8_t>(attdef->Flags() & 0x7F));
    if (kind == ekAttdef) b.WriteTV({});  // prompt
  }
  t.Reference(5, StyleHandle(t.Objects, e.StyleName()));
}

void WriteShape(TsgDWGLayoutTarget& t, const TsgDXFShape& e) {
  TsgDWGBits& b = t.Bits;
  b.Write3BD(e.Point);
  b.WriteBD(e.Height);
  b.WriteBD(DwgRadians(e.Rotation));
  b.WriteBD(e.WidthFactor);
  b.WriteBD(DwgRadians(e.ObliqueAngle));
  b.WriteBD(0);  // thickness
  b.WriteBS(0);  // shape number: the model names shapes, the style's shape file numbers them
  b.Write3BD(e.GetExtrusion());
  t.Reference(5, StyleHandle(t.Objects, e.StyleName()));
}

void WriteMText(TsgDWGLayoutTarget& t, const TsgDXFMText& e) {
  TsgDWGBits& b = t.Bits;
  b.Write3BD(e.Point);
  b.Write3BD(e.GetExtrusion());
  if (e.HasDirection()) b.Write3BD(e.Direction());
  else b.WriteXDirection(DwgRadians(e.Angle()), e.GetExtrusion());
  b.WriteBD(e.RectWidth);
  b.WriteBD(e.Height);
  b.WriteBS(e.Attachment);
  b.WriteBS(1);  // drawing direction
  b.WriteBD(0);  // extents height
  b.WriteBD(0);  // extents width
  t.WriteText(ControlCharacters(e.TextValue), true);
  b.WriteBS(e.LineSpacingStyle);
  b.WriteBD(e.LineSpacingFactor);
  b.WriteB(false);
  t.Reference(5, StyleHandle(t.Objects, e.StyleName()));
}

void WriteTolerance(TsgDWGLayoutTarget& t, const TsgDXFTolerance& e) {
  TsgDWGBits& b = t.Bits;
  b.Write3BD(e.Point);
  b.Write3BD(e.HasDirection() ? e.Direction() : TFPoint{1, 0, 0});
  b.Write3BD(e.GetExtrusion());
  t.WriteText(ControlCharacters(e.TextValue), true);
  t.Reference(5, t.Objects.DimStyleHandle(e.DimStyleName()));
}

void WriteLeader(TsgDWGLayoutTarget& t, const TsgDXFLeader& e) {
  TsgDWGBits& b = t.Bits;
  b.WriteB(false);
  b.WriteBS(3);  // annotation type: none
  b.WriteBS(e.LeaderPathType);
  b.WriteBL(static_cast<std::int64_t>(e.ControlPoints.size()));
  for (const TFPoint& p : e.ControlPoints) b.Write3BD(p);
  b.Write3BD(e.ControlPoints.empty() ? TFPoint{} : e.ControlPoints.front());  // origin
  b.Write3BD(e.GetExtrusion());
  b.Write3BD({1, 0, 0});  // x direction
  b.Write3BD({0, 0, 0});  // offset to the block insertion point
  b.Write3BD({0, 0, 0});  // end-point projection
  b.WriteBD(0);           // box height
  b.WriteBD(0);           // box width
  b.WriteB(false);        // hook line
  b.WriteB(e.Arrowhead != 0);
  b.WriteBS(8);
  b.WriteB(false);
  b.WriteB(false);
  t.Reference(5, 0);  // annotation
  t.Reference(5, t.Objects.DimStyleHandle(e.DimStyleName()));
}

}  // namespace kestrane
