// DWG decoders of underlays (PDFUNDERLAY, DWFUNDERLAY, DGNUNDERLAY) and their
// definitions (PDFDEFINITION, DWFDEFINITION, DGNDEFINITION).
#include <algorithm>
#include <string>

#include "dwg/dwg_error.h"
#include "dwg/objects/newer_kind_decoders.h"
#include "dwg/objects/object_database.h"

namespace kestrane {

// Decodes underlay entities and the definitions they refer to. An entity takes its placement,
// contrast, fade and clip boundary from the main stream and then keeps only the handle of its
// definition; the link to the definition object is made later, in ResolveEntity. A definition
// reads its two texts and must pass through SkipToHandles before its owner handles, because
// handles that share the main stream begin at a fixed bit position, whatever data was left unread.
void SkipToHandles(const TdwgFrame& frame, TdwgBitPos& main) {
  if (frame.Hdl != 0 || frame.DataBits == 0) return;  // 2007 on: a stream of their own
  const TdwgBitPos handles = frame.DataStart + frame.DataBits;
  if (handles > frame.End)
    throw EReadError("handles at byte " + std::to_string(handles >> 3) + " past the end of the object at byte " +
                     std::to_string(frame.End >> 3));
  main = handles;
}

// The flags byte may have bit 16 set (seen in 2004 files); nothing of the
// object depends on it.
void TdwgUnderlay::ReadEntityData() {
  TdwgBitPos& p = S.Main;
  TsgCADUnderlay& u = M();
  u.Format = Format();
  u.SetExtrusion(R.Read3BD(p));
  u.Point = R.Read3BD(p);
  u.Rotation = R.ReadBD(p);
  u.Scale = R.Read3BD(p);
  u.UnderlayFlags = R.ReadRC(p);
  const std::uint8_t contrast = R.ReadRC(p), fade = R.ReadRC(p);
  // The test looks at the raw bytes, before they are clamped: a contrast of 10 is reported and
  // stored as 20, a fade of 90 as 80.
  if (contrast < 20 || contrast > 100 || fade > 80)
    Conv().Warnings.push_back(std::string(u.DxfTypeName()) + ": a contrast or fade outside its range is brought into it");
  u.Contrast = std::clamp<std::uint8_t>(contrast, 20, 100);
  u.Fade = std::min<std::uint8_t>(fade, 80);
  // A vertex is two raw doubles, 128 bits, so the count is checked against that size before the
  // reserve relies on it.
  const std::uint32_t n = CheckedCount(R.ReadBL(p), 128, "clip boundary vertices");
  u.ClipBoundary.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const TFPoint v = R.Read2RD(p);
    u.ClipBoundary.push_back({v.X, v.Y});
  }
}

void TdwgUnderlay::ReadEntityHandles() { M().DefinitionHandle = S.ReadHandle(frame_.Handle); }

void TdwgUnderlay::ResolveEntity() {
  TsgCADUnderlay& u = M();
  // A handle that finds nothing, or an object of another kind, leaves the definition unset; the
  // handle itself stays in the entity.
  if (auto* def = dynamic_cast<TsgCADUnderlayDefinition*>(Lookup(u.DefinitionHandle))) u.SetDefinition(def);
}

void TdwgUnderlayDefinition::ReadData() {
  ReadObjectCommon();
  TsgCADUnderlayDefinition& d = M();
  d.Format = Format();
  d.FileName = S.ReadText();
  d.ItemName = S.ReadText();
  SkipToHandles(frame_, S.Main);
  ReadOwnerHandles();
}

}  // namespace kestrane
