// The DXF writer's dimensions, leaders, tolerances, hatches, images and replaced entities.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dxf/write/cad_to_dxf.h"
#include "model/tables/block.h"
#include "model/entities/arc_dimensions.h"
#include "model/entities/boundary_path.h"
#include "model/core/converter.h"
#include "model/entities/dimension_entity.h"
#include "model/core/extended_data.h"
#include "model/core/group.h"
#include "model/entities/hatch.h"
#include "model/entities/leader_entity.h"
#include "model/entities/mline.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/raster_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Lifts a plane point into the drawing's 3D point type with Z at 0, the form that WritePoint2
// takes.
TFPoint P2(const TF2DPoint& p) { return {p.X, p.Y, 0}; }

}  // namespace

// Puts a group of simpler entities in place of one entity: takes the group the entity has, or
// builds one for the moment, and sends each member through WriteEntity. Callers holding a const
// entity cast it, because building the group changes the entity until the end of this call. A
// false result means nothing was written, which callers report with LeftOut.
bool TsgCADtoDXF::WriteChildren(TsgDXFEntity& entity) {
  TsgDXFGroup* group = entity.ChildGroup();
  bool built = false;
  // A group that already has members is used as it stands; `built` then stays false, so the
  // cleanup below leaves it alone.
  if ((!group || group->Count() == 0) && entity.CanBuildChildGroup()) {
    built = entity.BuildChildGroup(Converter());
    group = entity.ChildGroup();
  }
  // Taken before the cleanup, since `group` must not be read once FreeChildGroup has run.
  const bool any = group && group->Count() > 0;
  // Members carry the properties of the outermost entity they stand for.
  const TsgDXFEntity* outer = replaced_;
  // A member may itself be written through its replacement group. That nested call finds
  // `replaced_` set and leaves it, so the members at the deepest level still refer to the first
  // entity.
  if (!replaced_) replaced_ = &entity;
  if (group)
    for (int i = 0; i < group->Count(); ++i) WriteEntity(*group->Items(i));
  // Back to null after the outermost call; otherwise later, unrelated entities would be taken for
  // members of this one.
  replaced_ = outer;
  // A group made only for this save is dropped again: the drawing stays as it was.
  // Its members' new handles are forgotten first, so that a later object made at
  // the same address cannot take a handle already written.
  if (built && group != &entity) {
    // An entity that serves as its own group does not get here: it outlives the call and has to
    // keep its handle.
    ForgetNewHandles(*group);
    entity.FreeChildGroup();
  }
  return any;
}

// Goes through the children first, then the item itself. An item that was never given a new handle
// has no entry, and erasing it does nothing. The numbers in `usedHandles_` are not released here.
void TsgCADtoDXF::ForgetNewHandles(const TsgDXFEntity& item) {
  for (int i = 0; i < item.Count(); ++i) ForgetNewHandles(*item.Items(i));
  newHandles_.erase(&item);
}

// Writes the groups shared by all dimensions, then the part of the particular kind under its own
// subclass marker, then the extended data. The order matters: 40, 41, 70 and 71 can occur in both
// parts with different meanings, and only the marker between them tells a reader which is meant.
void TsgCADtoDXF::WriteDimension(const TsgDXFDimension& e) {
  // Arc length and jogged radius dimensions came with 2000: older files get their block.
  const auto* extended = dynamic_cast<const TsgDXFDimensionExtended*>(&e);
  if (extended && Version() < acR2000) {
    if (!WriteChildren(const_cast<TsgDXFDimension&>(e))) LeftOut(e);
    return;
  }
  WriteEntityHeader(e, extended ? e.DxfTypeName() : std::string_view("DIMENSION"), "Dimension");
  if (Version() >= acR2010) WriteInt(280, 0);  // the dimension object's version
  // A dimension without its block is still written: readers build the block.
  if (const TsgDXFBlock* block = e.Block()) {
    const std::string name = ExportBlockName(block->GetName());
    // The name has to match the one the block itself is written under, hence ExportBlockName first
    // and the change of case after it.
    WriteString(2, Version() < acR2000 ? UpperName(name) : name);
  }
  WritePoint3(10, e.DefPoint);
  // Only the low byte goes out. A radius dimension (4) with its own block (32) and text placed by
  // the user (128) gives 164; higher bits of the flags stay out of the file.
  WritePoint3(11, e.MiddlePoint);
  // The type with its bits: 32 own block, 64 X ordinate, 128 text placed by the user.
  WriteInt(70, e.Flags() & 0xFF);
  if (Version() >= acR2000) {
    WriteInt(71, e.Attachment);
    WriteInt(72, e.LineSpacingStyle);
    // Optional values are left out when the drawing has none, so that a reader applies its own
    // default and not an invented number.
    if (e.LineSpacingFactor) WriteFloat(41, *e.LineSpacingFactor);
    if (e.Measurement) WriteFloat(42, *e.Measurement);
  }
  if (Version() >= acR2007) {
    if (e.Group73) WriteInt(73, *e.Group73);
    if (e.FlipArrow1) WriteInt(74, *e.FlipArrow1);
    if (e.FlipArrow2) WriteInt(75, *e.FlipArrow2);
  }
  if (!e.TextOverride.empty()) WriteString(1, e.TextOverride);
  if (e.TextRotation != 0) WriteFloat(53, e.TextRotation);
  if (e.HorizontalDirection != 0) WriteFloat(51, e.HorizontalDirection);
  WriteExtrusion(e.GetExtrusion());
  if (!e.DimStyleName().empty()) WriteString(3, e.DimStyleName());
  // The class decides before the type bits do: these two kinds have subclasses of their own and
  // must not reach the switch below.
  if (const auto* arc = dynamic_cast<const TsgDXFArcDimension*>(&e)) {
    WriteSubclass("ArcDimension");
    WritePoint3(13, arc->LinDefPoint1);
    WritePoint3(14, arc->LinDefPoint2);
    WritePoint3(15, arc->RadDefPoint);
    // Here 70 tells whether the arc is partial; the 70 above the subclass marker was the dimension
    // type.
    WriteInt(70, arc->IsPartial ? 1 : 0);
    WriteFloat(40, arc->ArcStart);
    WriteFloat(41, arc->ArcEnd);
    WriteInt(71, arc->HasLeader ? 1 : 0);
    WritePoint3(16, arc->ArcDefPoint);
    WritePoint3(17, arc->LeaderPoint2);
  } else if (const auto* jogged = dynamic_cast<const TsgDXFRadialDimensionLarge*>(&e)) {
    WriteSubclass("RadialDimensionLarge");
    WritePoint3(13, jogged->LinDefPoint1);
    WritePoint3(14, jogged->LinDefPoint2);
    WritePoint3(15, jogged->RadDefPoint);
    WriteFloat(40, jogged->JogAngle);
  } else switch (e.Flags() & TsgDXFDimension::kTypeMask) {
    case 0:
    case 1:
    case 7:
      WritePoint3(12, e.Point);
      WriteSubclass("AlignedDimension");
      WritePoint3(13, e.LinDefPoint1);
      WritePoint3(14, e.LinDefPoint2);
      if (e.Rotation() != 0) WriteFloat(50, e.Rotation());
      if (e.ObliqueAngle != 0) WriteFloat(52, e.ObliqueAngle);
      // A rotated dimension is an aligned one with a further marker and no groups after it, so
      // type 0 ends with both markers and types 1 and 7 with the first alone.
      if ((e.Flags() & TsgDXFDimension::kTypeMask) == 0) WriteSubclass("RotatedDimension");
      break;
    case 2:
      WriteSubclass("2LineAngularDimension");
      WritePoint3(13, e.LinDefPoint1);
      WritePoint3(14, e.LinDefPoint2);
      WritePoint3(15, e.RadDefPoint);
      WritePoint3(16, e.ArcDefPoint);
      break;
    case 5:
      WriteSubclass("3PointAngularDimension");
      WritePoint3(13, e.LinDefPoint1);
      WritePoint3(14, e.LinDefPoint2);
      WritePoint3(15, e.RadDefPoint);
      break;
    case 3:
      WriteSubclass("DiametricDimension");
      WritePoint3(15, e.RadDefPoint);
      if (e.LeaderLength) WriteFloat(40, *e.LeaderLength);
      break;
    case 4:
      WriteSubclass("RadialDimension");
      WritePoint3(15, e.RadDefPoint);
      if (e.LeaderLength) WriteFloat(40, *e.LeaderLength);
      break;
    case 6:
      // Whether X or Y is measured is not repeated here: bit 64 of group 70 has already said so.
      WriteSubclass("OrdinateDimension");
      WritePoint3(13, e.LinDefPoint1);
      WritePoint3(14, e.LinDefPoint2);
      break;
  }
  // Files without subclasses hold a leader length given on any type.
  const std::int32_t type = e.Flags() & TsgDXFDimension::kTypeMask;
  // Types 3 and 4 are excluded because the switch has written their length; without the test group
  // 40 would appear twice.
  if (Version() < acR13 && e.LeaderLength && type != 3 && type != 4) WriteFloat(40, *e.LeaderLength);
  TsgCADExtendedData data;
  // Extended data closes an entity in DXF, so nothing of the dimension may be written after it.
  if (e.WriteExtData(data)) WriteExtendedData(&data);
}

void TsgCADtoDXF::WriteLeader(const TsgDXFLeader& e) {
  // Tested before the header, so that a refused leader leaves no half-written entity in the file.
  if (e.ControlPoints.empty()) return NotWritten(e, "no vertices");
  WriteEntityHeader(e, "LEADER", "Leader");
  WriteString(3, e.DimStyleName().empty() ? std::string_view("STANDARD") : e.DimStyleName());
  WriteInt(71, e.Arrowhead);
  WriteInt(72, e.LeaderPathType);
  WriteInt(73, e.AnnotationType);
  WriteInt(74, e.HookLineDirection);
  WriteInt(75, e.HookLine);
  WriteFloat(40, e.TextHeight);
  WriteFloat(41, e.TextWidth);
  // Readers take this many points from the 10 groups that follow, so count and loop must use the
  // same list.
  WriteInt(76, static_cast<std::int64_t>(e.ControlPoints.size()));
  for (const TFPoint& p : e.ControlPoints) WritePoint3(10, p);
  if (e.BlockColor) WriteInt(77, *e.BlockColor);
  if (e.AnnotationHandle != 0) WriteHandle(340, e.AnnotationHandle);
  WriteExtrusion(e.GetExtrusion());
  // This direction and the two offsets below are compared exactly with their defaults and written
  // only when they differ.
  if (e.HorizontalDirection != TFPoint{1, 0, 0}) WritePoint3(211, e.HorizontalDirection);
  if (e.BlockOffset != cnstFPointZero) WritePoint3(212, e.BlockOffset);
  if (e.AnnotationOffset != cnstFPointZero) WritePoint3(213, e.AnnotationOffset);
  TsgCADExtendedData data;
  if (e.WriteExtData(data)) WriteExtendedData(&data);
}

void TsgCADtoDXF::WriteTolerance(const TsgDXFTolerance& e) {
  if (Version() < acR13) return;
  WriteEntityHeader(e, "TOLERANCE", "Fcf");
  WriteString(3, e.DimStyleName().empty() ? std::string_view("STANDARD") : e.DimStyleName());
  WritePoint3(10, e.Point);
  WriteString(1, e.TextValue);
  if (e.HasDirection()) WritePoint3(11, e.Direction());
  WriteExtrusion(e.GetExtrusion());
  TsgCADExtendedData data;
  if (e.WriteExtData(data)) WriteExtendedData(&data);
}

void TsgCADtoDXF::WriteMLine(const TsgCADMLine& e) {
  // Older files get the multiline as the entities of its replacement group, and it counts as left
  // out when that group is empty.
  if (Version() < acR13) {
    if (!WriteChildren(const_cast<TsgCADMLine&>(e))) LeftOut(e);
    return;
  }
  WriteEntityHeader(e, "MLINE", "Mline");
  // Multiline styles are written as the STANDARD style of OBJECTS, which keeps
  // the handle and the name's spelling of the drawing's own.
  WriteString(2, SameName(e.StyleName, "STANDARD") ? std::string_view(e.StyleName) : "STANDARD");
  WriteHandle(340, StandardMLineStyleHandle());
  WriteFloat(40, e.Scale);
  WriteInt(70, e.Justification);
  WritePoint3(10, e.Point);
  WritePoint3(210, e.GetExtrusion());
  WriteInt(71, e.MLineFlags);
  // The first vertex sets the element count for the whole multiline, as group 73 is written once.
  // With 3 elements there, a later vertex with 2 gets zero counts in 74 and 75 for the third, and
  // a fourth element would be dropped.
  const std::size_t elements = e.Vertices.empty() ? 0 : e.Vertices.front().Elements.size();
  WriteInt(73, static_cast<std::int64_t>(elements));
  WriteInt(72, static_cast<std::int64_t>(e.Vertices.size()));
  for (const TsgMVertex& v : e.Vertices) {
    WritePoint3(11, v.Point);
    WritePoint3(12, v.Direction);
    WritePoint3(13, v.MiterDirection);
    for (std::size_t k = 0; k < elements; ++k) {
      const TsgMVertex::Element* el = k < v.Elements.size() ? &v.Elements[k] : nullptr;
      // Each count comes directly before its values, and is written even when 0, so that a reader
      // stays in step from element to element.
      WriteInt(74, el ? static_cast<std::int64_t>(el->Params.size()) : 0);
      if (el)
        for (double p : el->Params) WriteFloat(41, p);
      WriteInt(75, el ? static_cast<std::int64_t>(el->FillParams.size()) : 0);
      if (el)
        for (double p : el->FillParams) WriteFloat(42, p);
    }
  }
}

void TsgCADtoDXF::WriteImage(const TsgCADWipeout& e) {
  if (Version() < acR14) return;
  // A wipeout and an image share this layout; the cast picks the names and whether there is a
  // definition to refer to.
  const auto* image = dynamic_cast<const TsgDXFImageEnt*>(&e);
  WriteEntityHeader(e, image ? "IMAGE" : "WIPEOUT", image ? "RasterImage" : "Wipeout");
  WritePoint3(10, e.Point);
  WritePoint3(11, e.UVector);
  WritePoint3(12, e.VVector);
  WritePoint2(13, e.Size);
  const TsgDXFImageDef* def = image ? image->ImageDef() : nullptr;
  if (def) {
    WriteHandle(340, HandleOf(def));
    // Several images may share one definition. It is listed once, in order of first use, and
    // HandleOf gives it the same handle again when OBJECTS is written.
    if (std::find(imageDefs_.begin(), imageDefs_.end(), def) == imageDefs_.end())
      imageDefs_.push_back(def);
  } else {
    WriteString(340, "0");
  }
  WriteInt(70, e.DisplayFlags);
  WriteInt(280, e.ClippingOn ? 1 : 0);
  WriteInt(281, e.Brightness);
  WriteInt(282, e.Contrast);
  WriteInt(283, e.Fade);
  WriteString(360, "0");
  if (e.ClipBoundaryType != 0) {
    // A polygon boundary is closed by repeating its first vertex.
    const auto& pts = e.ClipPoints;
    // Rectangles are exempt, being given by corners and not by an outline. A triangle (0,0),
    // (4,0), (4,3) is open, so 91 becomes 4 and (0,0) is written again at the end; an outline
    // whose ends agree within 1e-9 goes out unchanged. The size test also keeps front() and back()
    // off an empty list.
    const bool close = e.ClipBoundaryType != TsgCADWipeout::kClipRectangle && pts.size() > 1 &&
                       (std::abs(pts.front().X - pts.back().X) > 1e-9 ||
                        std::abs(pts.front().Y - pts.back().Y) > 1e-9);
    WriteInt(71, e.ClipBoundaryType);
    WriteInt(91, static_cast<std::int64_t>(pts.size() + (close ? 1 : 0)));
    for (const TF2DPoint& p : pts) WritePoint2(14, P2(p));
    if (close) WritePoint2(14, P2(pts.front()));
  }
}

}  // namespace kestrane
