// DWG decoders of the picture entities: WIPEOUT and IMAGE (plain and tagged forms) and OLE2FRAME with its bytes.
#include <string>

#include "dwg/class_table.h"
#include "dwg/dwg_error.h"
#include "dwg/objects/entity_decoders.h"
#include "dwg/objects/object_database.h"

namespace kestrane {

namespace {

// Two raw doubles of 64 bits each. CheckedCount takes it as the least size of a clip vertex, so 10
// vertices must have 1280 bits to back them.
constexpr std::uint64_t kVertex = 128;  // 2RD
constexpr std::int32_t kOleHeaderBytes = 128;

TF2DPoint Flat(const TFPoint& p) { return TF2DPoint{p.X, p.Y}; }

}  // namespace

// ---- WIPEOUT and IMAGE

void TdwgWipeOut::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgCADWipeout& w = M();
  const std::int32_t v = R.ReadBL(p);  // class version
  // DWG class numbers start at 500, so a first value that high which the class table knows as an
  // image is no version but marks the tagged form. ReadTagged goes on from the position just
  // behind it.
  if (v > 499 && Db.Classes().Kind(v) == dkImage) {
    ReadTagged();
    return;
  }
  w.Point = R.Read3BD(p);
  w.UVector = R.Read3BD(p);
  w.VVector = R.Read3BD(p);
  const TFPoint size = R.Read2RD(p);
  w.Size = TFPoint{size.X, size.Y, 0};
  w.DisplayFlags = R.ReadBS(p);
  w.ClippingOn = R.ReadB(p) == 1;
  w.Brightness = R.ReadRC(p);
  w.Contrast = R.ReadRC(p);
  w.Fade = R.ReadRC(p);
  // The bit has to be passed over even though it is not kept, or the boundary type would be read
  // one bit early.
  if (R2010()) R.SkipFields(p, {skB});  // clip mode
  const std::int32_t type = R.ReadBS(p);
  w.ClipBoundaryType = static_cast<std::uint8_t>(type);
  if (type == TsgCADWipeout::kClipRectangle) {
    w.ClipPoints.push_back(Flat(R.Read2RD(p)));
    w.ClipPoints.push_back(Flat(R.Read2RD(p)));
  } else if (type == TsgCADWipeout::kClipPolygon) {
    const std::uint32_t n = CheckedCount(R.ReadBL(p), kVertex, "clip vertices");
    w.ClipPoints.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) w.ClipPoints.push_back(Flat(R.Read2RD(p)));
  }
}

// Codes and values, until a code 0 or the vertices the count (91) announces
// are read; the count is 1 until given.
void TdwgWipeOut::ReadTagged() {
  TdwgBitPos& p = S.Main;
  TsgCADWipeout& w = M();
  R.Advance(p, 103);
  std::int64_t budget = 1;
  // The code starts at -1 because 0 would end the loop before its first pass.
  for (std::int32_t code = -1; p < frame_.End && code != 0 && budget > 0;) {
    code = R.ReadBS(p);
    switch (code) {
      case 10: w.Point = R.Read3BD(p); break;
      case 11: w.UVector = R.Read3BD(p); break;
      case 12: w.VVector = R.Read3BD(p); break;
      case 13: w.Size = R.Read3BD(p); break;
      case 14:
        w.ClipPoints.push_back(Flat(R.Read3BD(p)));
        // After a 91 of 4, the fourth vertex brings the budget to 0 and ends the loop. Without a
        // 91 the first vertex ends it.
        --budget;
        break;
      case 70: w.DisplayFlags = R.ReadBS(p); break;
      case 71: w.ClipBoundaryType = static_cast<std::uint8_t>(R.ReadBS(p)); break;
      case 91: budget = R.ReadBL(p); break;
      case 100:
        S.ReadText();
        S.ReadText();
        break;
      case 280: w.ClippingOn = R.ReadBS(p) == 1; break;
      case 281: case 282: case 283: R.ReadBS(p); break;
      case 290:
        if (R2010()) R.SkipFields(p, {skB});
        break;
      default: break;
    }
  }
}

void TdwgImageEnt::ReadEntityHandles() { M().ImageDefHandle = S.ReadHandle(frame_.Handle); }

void TdwgImageEnt::ResolveEntity() {
  TsgDXFImageEnt& e = M();
  // A handle that leads to nothing, or to another kind of object, leaves the image without a
  // definition.
  if (auto* def = dynamic_cast<TsgDXFImageDef*>(Lookup(e.ImageDefHandle))) e.SetImageDef(def);
}

// ---- OLE2FRAME

// The data starts with a header of 128 bytes that places the frame; the
// rest is the OLE document, kept as it is.
void TdwgOLE2Frame::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgDXFOle2Frame& f = M();
  f.OleObjectType = static_cast<std::uint8_t>(R.ReadBS(p));
  if (R2000()) R.SkipFields(p, {skBS});  // mode
  const std::int32_t n = R.ReadBL(p);
  // Whole bytes left in the object. A position at or past the end counts as 0, as the unsigned
  // difference would wrap to a huge number.
  const std::uint64_t left = p < frame_.End ? (frame_.End - p) / 8 : 0;
  // The lower limit is tested first, so a negative n is never cast to unsigned. Both tests come
  // before the resize, which keeps the allocation within the object's size.
  if (n < kOleHeaderBytes || static_cast<std::uint64_t>(n) > left)
    throw EReadError("OLE data of " + std::to_string(n) + " bytes at byte " + std::to_string(p >> 3) +
                     (n < kOleHeaderBytes ? " is shorter than its header of 128 bytes"
                                          : " passes the end of the object at byte " + std::to_string(frame_.End >> 3)));
  // The steps from here to the resize must add up to the 128 header bytes: 2 + 4 * 24 for the
  // points + 22 + 1 + 7.
  R.Advance(p, 8 * 2);
  f.Point = R.Read3RD(p);
  R.SkipFields(p, {sk3RD});
  f.Point1 = R.Read3RD(p);
  R.SkipFields(p, {sk3RD});
  R.Advance(p, 8 * 22);
  f.DescriptionByte = R.ReadRC(p);
  R.Advance(p, 8 * 7);
  f.OleData.resize(static_cast<size_t>(n - kOleHeaderBytes));
  R.ReadRawBytes(p, f.OleData);
  if (R2000()) R.SkipFields(p, {skRC});
}

}  // namespace kestrane
