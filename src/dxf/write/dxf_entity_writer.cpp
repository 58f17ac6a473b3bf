// The DXF writer's ENTITIES section and the groups of every entity kind it writes.
#include <cmath>
#include <numbers>
#include <utility>

#include "dxf/write/cad_to_dxf.h"
#include "dxf/write/dxf_writer_output.h"
#include "model/entities/acad_table.h"
#include "model/tables/block.h"
#include "model/core/cad_image.h"
#include "model/entities/circular_entities.h"
#include "model/entities/construction_lines.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/core/extended_data.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/hatch.h"
#include "model/entities/insert_entities.h"
#include "model/entities/leader_entity.h"
#include "model/entities/light.h"
#include "model/entities/mesh.h"
#include "model/entities/mline.h"
#include "model/entities/multileader.h"
#include "model/entities/raster_entities.h"
#include "model/entities/section_object.h"
#include "model/entities/underlay.h"
#include "model/core/model_error.h"
#include "model/entities/mtext_entities.h"
#include "model/entities/ole_frame.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/spline_entities.h"
#include "model/tables/table_records.h"
#include "model/core/text_encoding.h"
#include "model/entities/text_entities.h"
#include "model/entities/viewport.h"

namespace kestrane {

namespace {

// The model holds ellipse angles in degrees while the ELLIPSE groups 41 and 42 are in radians, so
// 90 becomes about 1.5708. Arcs and text are written in degrees and do not use this.
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Whether a linetype is the default of entities, BYLAYER (left out of the file).
bool IsByLayer(const TsgDXFLineType* lineType) {
  // A missing linetype counts as BYLAYER. Callers rely on this: a false result also means that the
  // pointer can be followed.
  if (!lineType) return true;
  const std::string_view name = lineType->GetName();
  return name.size() == 7 && SameName(name, "BYLAYER");
}

// The version that introduced a kind that older files must get as their
// replacement group; acR09 for kinds every version has or that the writer
// turns into older kinds itself (ellipses and splines as polylines, ...).
TsgCADFileVersion FirstVersionOf(TsgEntityKind kind) {
  // WriteEntity compares with "less than", so a kind is written as itself from the very version
  // returned here. A mesh is replaced in an R14 file and written as a mesh in a 2000 file.
  switch (kind) {
    case ekMText: case ekLeader: case ekTolerance: case ekMLine: case ekOle2Frame:
    case ekRay: case ekXline: case ekRegion: case ekBody: case ek3dSolid: case ekBrepIndexFace:
    case ekProxy: case ekModelerSurface:
      return acR13;
    case ekImage: case ekWipeout:
      return acR14;
    case ekMultiLeader: case ekMesh: case ekUnderlay: case ekLight: case ekSectionObject:
      return acR2000;
    default:
      return acR09;
  }
}

// A multiline text with nothing to show (only breaks) has no replacement and
// loses nothing.
bool IsBlankText(const TsgDXFEntity& entity) {
  // Any other kind answers false, so that WriteEntity still counts it as left out when it has no
  // replacement.
  const auto* mtext = dynamic_cast<const TsgDXFMText*>(&entity);
  if (!mtext) return false;
  // The pieces of the laid-out text decide, not the raw string. One text piece with a character in
  // it is enough to make the entity count as visible content.
  const TsgDXFBlock& block = mtext->TextBlock();
  for (int i = 0; i < block.Count(); ++i)
    if (const auto* piece = dynamic_cast<const TsgDXFText*>(block.Items(i)); piece && !piece->Text().empty())
      return false;
  return true;
}

}  // namespace

// Tallies by type name the entities that could not be written. The overload below adds a reason to
// the key, so the same type is counted separately for each reason, as with "no block" from
// WriteInsert.
void TsgCADtoDXF::NotWritten(const TsgDXFEntity& entity) {
  ++unwritten_[std::string(entity.DxfTypeName())];
}

void TsgCADtoDXF::NotWritten(const TsgDXFEntity& entity, std::string_view reason) {
  std::string key(entity.DxfTypeName());
  key += " (";
  key += reason;
  key += ')';
  ++unwritten_[key];
}

// A tally apart from unwritten_, for entities whose kind is newer than the file version and for
// which WriteChildren wrote nothing in their place.
void TsgCADtoDXF::LeftOut(const TsgDXFEntity& entity) {
  ++leftOut_[std::string(entity.DxfTypeName())];
}

// Writes model space and then the current paper space. Before each loop the shared state is set
// for that space: owner_ for the handles, paperSpace_ for group 67 and currentBlock_ for the
// reports to OnEntityWritten. All three are reset at the end so that later sections do not inherit
// them.
void TsgCADtoDXF::WriteEntities() {
  TsgDXFConverter& conv = Converter();
  WriteSectionStart("ENTITIES");
  overallViewport_ = false;
  paperSpace_ = false;
  currentBlock_ = "*Model_Space";
  if (TsgDXFBlock* model = conv.ModelSpaceBlock()) {
    owner_ = HandleOf(&model->BlockRecord());
    for (int i = 0; i < model->Count(); ++i) WriteEntity(*model->Items(i));
  }
  if (TsgDXFLayout* paper = CurrentPaperLayout()) {
    // Cleared again so that the test after the loop speaks only of this paper space and not of
    // viewports met in model space.
    overallViewport_ = false;
    paperSpace_ = true;
    currentBlock_ = "*Paper_Space";
    owner_ = paper->Block() ? HandleOf(&paper->Block()->BlockRecord()) : 0;
    if (TsgDXFBlock* block = paper->Block())
      for (int i = 0; i < block->Count(); ++i) WriteEntity(*block->Items(i));
    if (!overallViewport_) {
      // Paper space needs its overall viewport, so one is made when the entities brought none. It
      // must live until its entry in newHandles_ is erased: the key is its address, and a later
      // object at that address would otherwise get the same handle.
      std::unique_ptr<TsgDXFViewport> vp = MakePaperViewport(*paper, 0);
      WriteEntity(*vp);
      // The made viewport is not kept: forget the handle it was given.
      newHandles_.erase(vp.get());
    }
  }
  paperSpace_ = false;
  owner_ = 0;
  currentBlock_ = {};
  WriteSectionEnd();
}

// Writes the groups that every entity begins with. With a null entity, as for ENDBLK and SEQEND,
// there is no object behind the handle. The layer is chosen in this order: the name passed in, the
// entity's own layer, the layer of the entity it stands for, and last "0".
void TsgCADtoDXF::WriteEntityStart(const TsgDXFEntity* entity, std::string_view name,
                                   std::string_view layerName) {
  WriteString(0, name);
  WriteObjectHandle(entity, 5, owner_);
  WriteSubclass("Entity");
  // The flag must be right before the call. WriteBlock switches it off around BLOCK and ENDBLK for
  // this reason.
  if (paperSpace_) WriteInt(67, 1);
  const TsgDXFLayer* layer = entity ? entity->Layer() : nullptr;
  if (!layer && entity && replaced_) layer = replaced_->Layer();
  if (!layerName.empty()) {
    WriteString(8, layerName);
  } else if (layer) {
    WriteName(8, layer->GetName());
  } else {
    WriteString(8, "0");
  }
}

int TsgCADtoDXF::ColorIndexToWrite(const TsgColorCAD& color) const {
  // An index passes through unchanged, BYLAYER included. Callers compare the result with clByLayer
  // to decide whether a colour group is written at all.
  if (color.Kind != TsgColorCAD::ckTrue) return color.Value;
  // From 2000 a true colour is group 420, and 62 only holds an index the drawing
  // gave beside it; older files get the nearest index instead.
  if (Version() >= acR2000 && color.Index == TsgColorCAD::kNoIndex) return clByLayer;
  return NearestColorIndex(color);
}

// Settles each property first and writes only those that differ from their default, since readers
// assume the default for a missing group. While a replacement group is written, replaced_ is set,
// and a member's default value is taken to mean "not given".
void TsgCADtoDXF::WriteEntityProperties(const TsgDXFEntity& entity) {
  // A member of a replacement group takes what it lacks from the entity it stands for.
  const TsgDXFEntity* from = replaced_;
  const TsgDXFLineType* lineType = entity.LineType();
  if (from && IsByLayer(lineType)) lineType = from->LineType();
  TsgColorCAD color = entity.GetColorCAD();
  if (from && color.Kind == TsgColorCAD::ckIndex && color.Value == clByLayer)
    color = from->GetColorCAD();
  double weight = entity.LineWeight();
  if (from && weight == fLineWeightByLayer) weight = from->LineWeight();
  double scale = entity.LineTypeScale();
  // A member with scale 1 under an entity with 2.5 is written with 2.5, while a member with its
  // own 0.5 keeps 0.5. The two are not multiplied.
  if (from && scale == 1) scale = from->LineTypeScale();
  // Here both must agree: a hidden entity hides its whole replacement, and a hidden member stays
  // hidden under a visible entity.
  const bool visible = entity.Visible() && (!from || from->Visible());

  if (!IsByLayer(lineType)) WriteName(6, lineType->GetName());
  // A true colour without an index of its own comes back as clByLayer from 2000 on, so 62 is left
  // out and group 420 below carries the colour alone.
  if (const int index = ColorIndexToWrite(color); index != clByLayer) WriteInt(62, index);
  WriteLineWeight(weight);
  // Entity linetype scales and visibility came with R13; the visibility flag is
  // kept in older files too, where readers accept it, rather than show what is hidden.
  if (scale != 1 && Version() >= acR13) WriteFloat(48, scale);
  if (!visible) WriteInt(60, 1);
  if (color.Kind == TsgColorCAD::ckTrue && Version() >= acR2000) {
    WriteInt(420, TrueColorToRGB(color));
    if (color.ColorBook) WriteString(430, *color.ColorBook);
  }
  // Transparency came with 2004.
  std::int32_t transparency = entity.Transparency();
  if (from && transparency == TsgDXFEntity::kTransparencyByLayer) transparency = from->Transparency();
  if (transparency != TsgDXFEntity::kTransparencyByLayer && Version() >= acR2004)
    WriteInt(440, transparency);
}

// Starts every entity that has properties of its own; vertices, SEQEND and the block markers use
// WriteEntityStart directly and are not reported. The callback gets both the entity written and
// the one it came from, which are the same unless a replacement is being written. It runs before
// the entity's own groups.
void TsgCADtoDXF::WriteEntityHeader(const TsgDXFEntity& entity, std::string_view name,
                                    std::string_view subclass) {
  WriteEntityStart(&entity, name, {});
  WriteEntityProperties(entity);
  WriteSubclass(subclass);
  if (OnEntityWritten) OnEntityWritten({currentBlock_, name, &entity, replaced_ ? replaced_ : &entity});
}

// Writes the items in their stored order under their stored codes, with the kind choosing the form
// of the value. Null data writes nothing, so callers need no test.
void TsgCADtoDXF::WriteExtendedData(const TsgCADExtendedData* data) {
  if (!data) return;
  for (int i = 0; i < data->Count(); ++i) {
    const int code = data->Code(i);
    switch (data->Kind(i)) {
      case edByte: case edInt16: case edInt32: WriteInt(code, data->AsInt32(i)); break;
      case edHandle: WriteHandle(code, data->AsHandle(i)); break;
      case edSingle: case edDouble: WriteFloat(code, data->AsDouble(i)); break;
      case edString: WriteString(code, data->AsString(i)); break;
      case edPoint2D: {
        const TF2DPoint p = data->AsPoint2D(i);
        WritePoint2(code, {p.X, p.Y, 0});
        break;
      }
      case edPoint: WritePoint3(code, data->AsPoint(i)); break;
      // A block is referred to by the handle of its record, not of the block itself. A null block
      // is kept as handle 0, so the items after it stay in place.
      case edBlock: {
        const TsgDXFBlock* block = data->AsBlock(i);
        WriteHandle(code, block ? HandleOf(&block->BlockRecord()) : 0);
        break;
      }
      case edBinary: {
        // Each byte becomes two upper-case digits, high half first: 0x3F is written as "3F".
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string hex;
        for (std::uint8_t b : data->AsBinary(i)) {
          hex.push_back(kHex[b >> 4]);
          hex.push_back(kHex[b & 15]);
        }
        WriteString(code, hex);
        break;
      }
      case edNone: break;
    }
  }
}

// SEQEND belongs to the entity whose sequence it closes, so callers must restore owner_ only after
// this call.
void TsgCADtoDXF::WriteSeqend() {
  WriteEntityStart(nullptr, "SEQEND", "0");
}

// Sends each entity to the code for its kind. The version test comes first: a kind the file cannot
// hold is written as its children, and only if that writes nothing and it is not blank text is it
// counted as left out. The casts below depend on EntityKind matching the class.
void TsgCADtoDXF::WriteEntity(TsgDXFEntity& entity) {
  if (Version() < FirstVersionOf(entity.EntityKind())) {
    if (!WriteChildren(entity) && !IsBlankText(entity)) LeftOut(entity);
    return;
  }
  switch (entity.EntityKind()) {
    case ekPoint: {
      const auto& e = static_cast<const TsgDXFPoint&>(entity);
      WriteEntityHeader(e, "POINT", "Point");
      WritePoint3(10, e.Point);
      // Here and in the kinds below, a thickness of 0 is the default and is left out.
      if (e.Thickness != 0) WriteFloat(39, e.Thickness);
      WriteExtrusion(e.Extrusion);
      if (e.Angle != 0) WriteFloat(50, e.Angle);
      return;
    }
    case ekLine: {
      const auto& e = static_cast<const TsgDXFLine&>(entity);
      WriteEntityHeader(e, "LINE", "Line");
      if (e.Thickness != 0) WriteFloat(39, e.Thickness);
      WritePoint3(10, e.Point);
      WritePoint3(11, e.Point1);
      WriteExtrusion(e.GetExtrusion());
      return;
    }
    case ekSolid:
    case ekTrace: {
      const auto& e = static_cast<const TsgDXFSolid&>(entity);
      // Both kinds have the same corners and share the subclass "Trace", so only the entity name
      // differs.
      WriteEntityHeader(e, e.EntityKind() == ekSolid ? "SOLID" : "TRACE", "Trace");
      if (e.Thickness != 0) WriteFloat(39, e.Thickness);
      WritePoint3(10, e.Point);
      WritePoint3(11, e.Point1);
      WritePoint3(12, e.Point2);
      WritePoint3(13, e.Point3);
      WriteExtrusion(e.GetExtrusion());
      return;
    }
    case ek3dFace: {
      const auto& e = static_cast<const TsgDXF3dFace&>(entity);
      WriteEntityHeader(e, "3DFACE", "Face");
      WritePoint3(10, e.Point);
      WritePoint3(11, e.Point1);
      WritePoint3(12, e.Point2);
      WritePoint3(13, e.Point3);
      WriteInt(70, e.Flags());
      return;
    }
    case ekCircle: {
      const auto& e = static_cast<const TsgDXFCircle&>(entity);
      WriteEntityHeader(e, "CIRCLE", "Circle");
      if (e.Thickness != 0) WriteFloat(39, e.Thickness);
      WritePoint3(10, e.Point);
      WriteFloat(40, e.Radius());
      WriteExtrusion(e.GetExtrusion());
      return;
    }
    case ekArc: {
      const auto& e = static_cast<const TsgDXFArc&>(entity);
      // An arc is a circle with a part added: the circle's groups come first and the angles must
      // follow the "Arc" marker. They stay in degrees.
      WriteEntityHeader(e, "ARC", "Circle");
      if (e.Thickness != 0) WriteFloat(39, e.Thickness);
      WritePoint3(10, e.Point);
      WriteFloat(40, e.Radius());
      WriteExtrusion(e.GetExtrusion());
      WriteSubclass("Arc");
      WriteFloat(50, e.StartAngle);
      WriteFloat(51, e.EndAngle);
      return;
    }
    case ekEllipse: {
      const auto& e = static_cast<const TsgDXFEllipse&>(entity);
      // Ellipses came with R13. FirstVersionOf lets them through for older files so that they are
      // turned into a polyline here.
      if (Version() < acR13) return WriteCurveAsPolyline(e);
      WriteEntityHeader(e, "ELLIPSE", "Ellipse");
      // Centre and major axis are world coordinates in the model as in the file.
      WritePoint3(10, e.Point);
      WritePoint3(11, e.RadPt);
      WriteExtrusion(e.GetExtrusion());
      WriteFloat(40, e.Ratio);
      WriteFloat(41, e.StartAngle * kDegToRad);
      WriteFloat(42, e.EndAngle * kDegToRad);
      return;
    }
    case ekPolyline:
    case ekLWPolyline: {
      const auto& e = static_cast<const TsgDXFPolyline&>(entity);
      // The light form needs R14. Older files get the same data as a POLYLINE with VERTEX
      // entities.
      if (e.EntityKind() == ekLWPolyline && Version() >= acR14)
        WriteLWPolyline(e);
      else
        WritePolyline(e);
      return;
    }
    case ekSpline:
    case ekHelix: {
      const auto& e = static_cast<const TsgDXFSpline&>(entity);
      if (Version() < acR13) return WriteCurveAsPolyline(e);
      // The pointer decides both the entity name and the extra groups. Setting it to null for
      // files before 2007 therefore gives a plain SPLINE with the same curve data.
      const auto* helix = e.EntityKind() == ekHelix ? static_cast<const TsgCADHelix*>(&e) : nullptr;
      // Helices came with 2007; older files get the helix's spline.
      if (helix && Version() < acR2007) helix = nullptr;
      WriteEntityHeader(e, helix ? "HELIX" : "SPLINE", "Spline");
      WriteSplineData(e);
      if (helix) WriteHelixData(*helix);
      return;
    }
    case ekRay:
    case ekXline: {
      const auto& e = static_cast<const TsgDXFRay&>(entity);
      if (Version() < acR13) return;  // older files have no such entities
      const bool ray = e.EntityKind() == ekRay;
      WriteEntityHeader(e, ray ? "RAY" : "XLINE", ray ? "Ray" : "Xline");
      WritePoint3(10, e.Point);
      WritePoint3(11, e.Direction());
      return;
    }
    case ekText:
    case ekAttdef:
    case ekAttrib:
      WriteText(static_cast<const TsgDXFText&>(entity));
      return;
    case ekShape: {
      const auto& e = static_cast<const TsgDXFShape&>(entity);
      WriteEntityHeader(e, "SHAPE", "Shape");
      WritePoint3(10, e.Point);
      WriteFloat(40, e.Height);
      WriteString(2, e.ShapeName);
      WriteFloat(50, e.Rotation);
      WriteFloat(41, e.WidthFactor);
      WriteFloat(51, e.ObliqueAngle);
      WriteExtrusion(e.GetExtrusion());
      return;
    }
    case ekMText:
      WriteMText(static_cast<const TsgDXFMText&>(entity));
      return;
    case ekInsert:
      WriteInsert(static_cast<const TsgDXFInsert&>(entity));
      return;
    case ekViewport:
      WriteViewport(static_cast<const TsgDXFViewport&>(entity));
      return;
    case ekOle2Frame: {
      const auto& e = static_cast<const TsgDXFOle2Frame&>(entity);
      if (Version() < acR13) return;
      WriteEntityHeader(e, "OLE2FRAME", "Ole2Frame");
      WriteInt(70, 2);
      WritePoint3(10, {e.Point.X, e.Point.Y, 0});
      WritePoint3(11, {e.Point1.X, e.Point1.Y, 0});
      WriteInt(71, e.OleObjectType);
      WriteInt(72, 1);
      // The count covers the data and the description put in front of it, so BuildOleDescription
      // has to give exactly 128 bytes. For 1000 bytes of data the value is 1128.
      WriteInt(90, static_cast<std::int64_t>(e.OleData.size()) + 128);
      std::vector<std::uint8_t> bytes = BuildOleDescription(e);
      bytes.insert(bytes.end(), e.OleData.begin(), e.OleData.end());
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string line;
      // Each line holds up to 32 bytes, which is 64 digits. The 1128 bytes of the example above
      // take 35 full lines and a last one of 8 bytes.
      for (std::size_t pos = 0; pos < bytes.size(); pos += 32) {
        line.clear();
        for (std::size_t i = pos; i < std::min(bytes.size(), pos + 32); ++i) {
          line.push_back(kHex[bytes[i] >> 4]);
          line.push_back(kHex[bytes[i] & 15]);
        }
        WriteString(310, line);
      }
      WriteString(1, "OLE");
      return;
    }
    case ekDimension:
      WriteDimension(static_cast<const TsgDXFDimension&>(entity));
      return;
    case ekLeader:
      WriteLeader(static_cast<const TsgDXFLeader&>(entity));
      return;
    case ekTolerance:
      WriteTolerance(static_cast<const TsgDXFTolerance&>(entity));
      return;
    case ekPolyPolygon:
    case ekGradientPolygon:
    case ekCurvePolygon:
    case ekHatch:
    case ekMPolygon:
      WriteHatch(static_cast<const TsgCADPolyPolygon&>(entity));
      return;
    case ekImage:
    case ekWipeout:
      WriteImage(static_cast<const TsgCADWipeout&>(entity));
      return;
    // These kinds are written as their children in files of any version, because the writer has no
    // form of its own for them.
    case ekRegion:
    case ekBody:
    case ek3dSolid:
    case ekBrepIndexFace:
    case ekProxy:
    case ekModelerSurface:
      WriteChildren(entity);
      return;
    case ekMLine:
      WriteMLine(static_cast<const TsgCADMLine&>(entity));
      return;
    case ekMultiLeader:
      WriteMultiLeader(static_cast<const TsgCADMultiLeader&>(entity));
      return;
    case ekMesh:
      WriteMesh(static_cast<const TsgCADMesh&>(entity));
      return;
    case ekUnderlay:
      WriteUnderlay(static_cast<const TsgCADUnderlay&>(entity));
      return;
    case ekLight:
      WriteLight(static_cast<const TsgCADLight&>(entity));
      return;
    case ekSectionObject:
      WriteSectionObject(static_cast<const TsgCADSectionObject&>(entity));
      return;
    case ekAcadTable:
      WriteAcadTable(static_cast<const TsgDXFAcadTable&>(entity));
      return;
    // A SEQEND in the model is skipped because WritePolyline, WriteInsert and WriteCurveAsPolyline
    // close their sequences themselves. A second one would stand alone in the file.
    case ekSeqend:
    case ekXref:
      return;
    case ekSurface:
      NotWritten(entity);  // no form of its own here, and the file's drawing of it is not kept
      return;
    default:
      NotWritten(entity);
  }
}

// Gives files before R13 an ellipse or spline as a 3D polyline through computed points, with the
// converter's CurveSegments setting how fine it is. The points carry their own Z, so no extrusion
// is written.
void TsgCADtoDXF::WriteCurveAsPolyline(const TsgCADBasePolyline& curve) {
  WriteEntityHeader(curve, "POLYLINE", "3dPolyline");
  WriteInt(66, 1);
  WritePoint3(10, {0, 0, 0});
  if (curve.Thickness != 0) WriteFloat(39, curve.Thickness);
  // The 8 marks the polyline as three-dimensional, and each vertex below carries the matching 32.
  // Readers need the two to agree.
  WriteInt(70, curve.Flags() | 8);
  // Vertices and SEQEND are owned by the polyline, whose handle was written in the header. The
  // former owner is kept because the entities that follow belong to the block again.
  const THandle outer = std::exchange(owner_, HandleOf(&curve));
  for (const TFPoint& p : curve.ComputedPoints(Converter().CurveSegments())) {
    WriteEntityStart(nullptr, "VERTEX", "0");
    WriteSubclass("Vertex");
    WriteSubclass("3dPolylineVertex");
    WritePoint3(10, p);
    WriteInt(70, 32);
  }
  WriteSeqend();
  owner_ = outer;
}

// Writes all four sorts of POLYLINE: 2D, 3D, polygon mesh and polyface mesh. The header is
// followed by one VERTEX for each vertex present and a closing SEQEND. An empty polyline is
// counted as not written before any group goes out.
void TsgCADtoDXF::WritePolyline(const TsgDXFPolyline& e) {
  if (e.Count() == 0) return NotWritten(e, "no vertices");
  const std::int32_t flags = e.Flags();
  // If several bits are set, polyface comes before mesh and mesh before 3D, both here and for the
  // vertices. 2D is what remains when none is set.
  const bool polyface = (flags & TsgDXFPolyline::kPolyfaceMesh) != 0;
  const bool mesh = (flags & TsgDXFPolyline::k3dMesh) != 0;
  const bool is3d = (flags & TsgDXFPolyline::k3dPolyline) != 0;
  const bool is2d = !polyface && !mesh && !is3d;
  WriteEntityHeader(e, "POLYLINE",
                    polyface ? "PolyFaceMesh" : mesh ? "PolygonMesh" : is3d ? "3dPolyline"
                                                                           : "2dPolyline");
  WriteInt(66, 1);
  // For a 2D polyline the Z of this point is its elevation. The other sorts have their heights in
  // the vertices, so it stays 0.
  WritePoint3(10, {0, 0, is2d ? e.Point.Z : 0});
  if (e.Thickness != 0) WriteFloat(39, e.Thickness);
  WriteInt(70, flags);
  // One width for the whole polyline wins over the start and end widths: with GlobalWidth 0.5,
  // groups 40 and 41 are both 0.5.
  if (e.GlobalWidth != 0) {
    WriteFloat(40, e.GlobalWidth);
    WriteFloat(41, e.GlobalWidth);
  } else if (e.StartWidth != 0 || e.EndWidth != 0) {
    WriteFloat(40, e.StartWidth);
    WriteFloat(41, e.EndWidth);
  }
  if (e.MeshM > 0) WriteInt(71, e.MeshM);
  if (e.MeshN > 0) WriteInt(72, e.MeshN);
  // 2D vertices stay in the polyline's own plane, given by its extrusion.
  if (is2d) WriteExtrusion(e.GetExtrusion());
  // Vertices are given the polyline's layer by name, so WriteEntityStart does not look at a layer
  // of their own.
  const std::string layer =
      e.Layer() ? CleanName(e.Layer()->GetName()) : std::string("0");
  // Vertices repeat the polyline's colour index.
  TsgColorCAD color = e.GetColorCAD();
  // The same fallback as in WriteEntityProperties. Without it the vertices of a replacement would
  // lack the colour that its header has.
  if (replaced_ && color == ColorFromIndex(clByLayer)) color = replaced_->GetColorCAD();
  const int vertexColor = ColorIndexToWrite(color);
  const THandle outer = std::exchange(owner_, HandleOf(&e));
  for (int i = 0; i < e.Count(); ++i) {
    const TsgDXFVertex* v = e.Vertex(i);
    if (!v) continue;
    WriteEntityStart(v, "VERTEX", layer);
    if (vertexColor != clByLayer) WriteInt(62, vertexColor);
    WriteSubclass("Vertex");
    // The test is for equality, not for a bit: a vertex with only this flag is a face that lists
    // indices, while a corner point of the mesh has a further flag beside it and takes the other
    // branch.
    if (v->Flags() == TsgDXFVertex::kPolyfaceVertex) {
      WriteSubclass("FaceRecord");
    } else {
      WriteSubclass(polyface ? "PolyFaceMeshVertex" : mesh ? "PolygonMeshVertex"
                                      : is3d ? "3dPolylineVertex" : "2dVertex");
    }
    WritePoint3(10, v->Point);
    if (v->StartWidth() != 0) WriteFloat(40, v->StartWidth());
    if (v->EndWidth() != 0) WriteFloat(41, v->EndWidth());
    if (v->Bulge() != 0) WriteFloat(42, v->Bulge());
    WriteInt(70, v->Flags());
    // Face indices run from 1 (group 71) to 4 (group 74); a triangle leaves
    // the fourth unset or 0.
    for (int k = 1; k <= 4; ++k)
      if (v->HasFaceIndex(k) && v->FaceIndex(k) != 0) WriteInt(70 + k, v->FaceIndex(k));
  }
  WriteSeqend();
  owner_ = outer;
}

// Writes the whole polyline as one entity, with the elevation given once in group 38 because the
// vertices have only X and Y.
void TsgCADtoDXF::WriteLWPolyline(const TsgDXFPolyline& e) {
  if (e.Count() == 0) return NotWritten(e, "no vertices");
  WriteEntityHeader(e, "LWPOLYLINE", "Polyline");
  if (e.Thickness != 0) WriteFloat(39, e.Thickness);
  WriteFloat(38, e.Point.Z);
  WriteInt(90, e.Count());
  // Only closed (1) and linetype generation (128) exist for this entity. Flags of 5 are written as
  // 1.
  WriteInt(70, e.Flags() & (1 | 128));
  if (e.GlobalWidth != 0) WriteFloat(43, e.GlobalWidth);
  // Widths go on every vertex, start and end, once any vertex has one.
  bool widths = false;
  for (int i = 0; i < e.Count() && !widths; ++i)
    if (const TsgDXFVertex* v = e.Vertex(i))
      widths = v->StartWidth() != 0 || v->EndWidth() != 0;
  for (int i = 0; i < e.Count(); ++i) {
    const TsgDXFVertex* v = e.Vertex(i);
    if (!v) continue;
    // Group 10 starts a new vertex, so the widths and bulge must come after the point they belong
    // to.
    WritePoint2(10, v->Point);
    if (widths) {
      WriteFloat(40, v->StartWidth());
      WriteFloat(41, v->EndWidth());
    }
    if (v->Bulge() != 0) WriteFloat(42, v->Bulge());
  }
  WriteExtrusion(e.GetExtrusion());
}

// Shared by SPLINE, HELIX and the spline that stands in for a helix before 2007. The counts come
// before the data, so whether knots and control points are written has to be settled first.
void TsgCADtoDXF::WriteSplineData(const TsgDXFSpline& e) {
  WriteExtrusion(e.GetExtrusion());
  WriteInt(70, e.Flags());
  WriteInt(71, e.Degree);
  // A cubic (Degree 3) has order 4, so 6 control points need 10 knots. With 9 knots and some fit
  // points, both counts are 0 and only the fit points follow. With no fit points the data is
  // written as it is, since nothing else describes the curve.
  const std::size_t order = static_cast<std::size_t>(e.Degree) + 1;
  // Knots that do not fit the control points are not written: a spline given
  // by its fit points alone is read from those.
  const bool controlForm = e.KnotsPoints.size() == e.ControlPoints.size() + order ||
                           e.FitPoints.empty();
  // These counts must match the loops below, which test the same controlForm. Readers use them to
  // know how many groups follow.
  WriteInt(72, controlForm ? static_cast<std::int64_t>(e.KnotsPoints.size()) : 0);
  WriteInt(73, controlForm ? static_cast<std::int64_t>(e.ControlPoints.size()) : 0);
  WriteInt(74, static_cast<std::int64_t>(e.FitPoints.size()));
  WriteFloat(42, e.KnotTolerance);
  WriteFloat(43, e.ControlTolerance);
  // 1e-10 is treated as the default and left out, but a spline with fit points states its
  // tolerance in any case.
  if (!e.FitPoints.empty() || e.FitTolerance != 1e-10) WriteFloat(44, e.FitTolerance);
  // A zero vector means that no tangent was given. Writing it would give the curve an end
  // direction without a length.
  if (e.StartTangentVector != cnstFPointZero) WritePoint3(12, e.StartTangentVector);
  if (e.EndTangentVector != cnstFPointZero) WritePoint3(13, e.EndTangentVector);
  if (controlForm) {
    for (double k : e.KnotsPoints) WriteFloat(40, k);
    // Weights are used only when there is one for each control point, and each follows its own
    // point. Otherwise group 41 is left out for all of them.
    const bool weights = e.Weights.size() == e.ControlPoints.size();
    for (std::size_t i = 0; i < e.ControlPoints.size(); ++i) {
      WritePoint3(10, e.ControlPoints[i]);
      if (weights) WriteFloat(41, e.Weights[i]);
    }
  }
  for (const TFPoint& p : e.FitPoints) WritePoint3(11, p);
}

void TsgCADtoDXF::WriteHelixData(const TsgCADHelix& e) {
  // The marker must come first: the spline data above has already used codes such as 10, 40 and 42
  // with other meanings.
  WriteSubclass("Helix");
  WriteInt(90, e.MajorVersion);
  WriteInt(91, e.MaintenanceVersion);
  WritePoint3(10, e.Point);
  WritePoint3(11, e.Start);
  WritePoint3(12, e.AxisVector);
  WriteFloat(40, e.Radius);
  WriteFloat(41, e.Turns);
  WriteFloat(42, e.TurnHeight);
  // The group states the opposite of the field: a clockwise helix gives 0 and a counter-clockwise
  // one 1.
  WriteInt(290, e.Clockwise ? 0 : 1);
  WriteInt(280, e.Constrain);
}

// Writes TEXT, ATTDEF and ATTRIB, which share their first part. The kinds part ways at the second
// subclass marker, where attributes add their tag, flags and, from 2018, the multiline text.
// WriteInsert also calls this for the attributes of a block reference.
void TsgCADtoDXF::WriteText(const TsgDXFText& e) {
  const TsgEntityKind kind = e.EntityKind();
  const char* name = kind == ekText ? "TEXT" : kind == ekAttdef ? "ATTDEF" : "ATTRIB";
  WriteEntityHeader(e, name, "Text");
  WritePoint3(10, e.Point);
  WriteFloat(40, e.Height);
  // Null for plain text, which is how the code below tells the kinds apart. The final branch
  // follows it without a test, since it is reached only for attributes.
  const auto* attribute = kind == ekText ? nullptr : static_cast<const TsgDXFAttdef*>(&e);
  // A multiline attribute is written as such from 2018; older files get its
  // text on one line where its value is empty.
  const bool multiline = attribute && attribute->MText && Version() >= acR2018;
  if (!attribute) {
    WriteTextValue(1, e.Text());
  } else if (attribute->MText && !multiline && attribute->Value().empty()) {
    WriteTextValue(1, attribute->MText->SingleLineText());
  } else {
    WriteTextValue(1, attribute->Value());
  }
  if (e.Rotation != 0) WriteFloat(50, e.Rotation);
  if (e.WidthFactor != 1) WriteFloat(41, e.WidthFactor);
  if (e.ObliqueAngle() != 0) WriteFloat(51, e.ObliqueAngle());
  if (e.Style()) WriteString(7, CleanName(e.Style()->GetName()));
  if (e.GenerationFlags != 0) WriteInt(71, e.GenerationFlags);
  if (e.HAlign != 0) WriteInt(72, e.HAlign);
  if (e.HasSecondPoint()) WritePoint3(11, e.Point1);
  WriteExtrusion(e.GetExtrusion());
  if (kind == ekText) {
    WriteSubclass("Text");
    // Vertical alignment is group 73 in TEXT but 74 in attributes, where 73 holds the field
    // length.
    if (e.VAlign != 0) WriteInt(73, e.VAlign);
  } else {
    const TsgDXFAttdef& a = *attribute;
    WriteSubclass(kind == ekAttrib ? "Attribute" : "AttributeDefinition");
    // From 2010 group 280 appears twice, first as the object version and after the flags as the
    // position lock. Swapping them would swap their meaning.
    if (Version() >= acR2010) WriteInt(280, a.ObjectVersion);
    if (kind == ekAttdef) WriteTextValue(3, a.Prompt);
    WriteString(2, a.Tag());
    WriteInt(70, a.Flags() & 0xFF & ~TsgDXFObjectEntity::kInvisibleFlag);
    if (a.FieldLength != 0) WriteInt(73, a.FieldLength);
    if (e.VAlign != 0) WriteInt(74, e.VAlign);
    if (Version() >= acR2010) WriteInt(280, a.LockPosition ? 1 : 0);
    if (multiline) WriteAttributeMText(a);
  }
  // Extended data closes an entity, so it must stay after every other group, the embedded
  // multiline text included.
  WriteExtendedData(e.ExtendedData());
}

// Adds the multiline text to an attribute already begun by WriteText, which calls this only when
// MText is set.
void TsgCADtoDXF::WriteAttributeMText(const TsgDXFAttdef& a) {
  const TsgAttribMText& m = *a.MText;
  WriteInt(71, a.AttributeType);
  WriteInt(72, a.Group72);
  if (a.HasSecondPoint()) WritePoint3(11, a.Point1);
  // From this marker on the codes describe the embedded text: 71 and 72 before it belong to the
  // attribute, and the same codes after it give attachment and direction.
  WriteString(101, "Embedded Object");
  WritePoint3(10, m.Point);
  WriteFloat(40, m.Height);
  WriteFloat(41, m.RectWidth);
  WriteFloat(46, m.DefinedHeight);
  WriteInt(71, m.Attachment);
  WriteInt(72, m.Direction);
  // Pieces of 250 bytes in group 3, the last in group 1, cut between the
  // characters of the output.
  std::string text;
  // Conversion comes before cutting, since the limit of 250 applies to the bytes that reach the
  // file and a character may grow when turned into UTF-8.
  if (utf8_) AppendCodePageToUtf8(text, m.Text, codePage_);
  else text = m.Text;
  // With the flag off, WriteString passes the converted pieces through instead of converting them
  // again. It has to be restored before OtherGroups, whose values are not converted yet.
  const bool wasUtf8 = std::exchange(utf8_, false);  // converted already
  std::string_view rest = text;
  // A text of 600 bytes gives pieces of 250, 250 and a last one of 100, while exactly 250 bytes go
  // whole into group 1. If a two-byte character fills bytes 249 and 250, the cut moves back to 249
  // and the character starts the next piece.
  while (rest.size() > 250) {
    std::size_t cut = 250;
    if (wasUtf8)
      while (cut > 1 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
    WriteString(3, rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  WriteString(1, rest);
  utf8_ = wasUtf8;
  for (const auto& [code, value] : m.OtherGroups) WriteString(code, value);
  WriteInt(73, m.LineSpacingStyle);
  WriteFloat(44, m.LineSpacingFactor);
}

// Writes a block reference, then its attributes and SEQEND if it has items. Without a block there
// is no name to refer to, so the entity is counted as not written.
void TsgCADtoDXF::WriteInsert(const TsgDXFInsert& e) {
  const TsgDXFBlock* block = e.Block();
  if (!block) return NotWritten(e, "no block");
  WriteEntityHeader(e, "INSERT", "BlockReference");
  const bool attributes = e.Count() > 0;
  // The group tells readers that attributes follow up to a SEQEND, so it must be decided by the
  // same test as the sequence at the end.
  if (attributes) WriteInt(66, 1);
  const std::string name = ExportBlockName(block->GetName());
  // Files before 2000 have block names in upper case. WriteBlock does the same, and the two must
  // agree or the reference finds no block.
  WriteString(2, Version() < acR2000 ? UpperName(name) : name);
  WritePoint3(10, e.Point);
  if (e.PScale.X != 1) WriteFloat(41, e.PScale.X);
  if (e.PScale.Y != 1) WriteFloat(42, e.PScale.Y);
  if (e.PScale.Z != 1) WriteFloat(43, e.PScale.Z);
  if (e.Angle() != 0) WriteFloat(50, e.Angle());
  // An array of inserts keeps the name INSERT and differs only by these four groups, columns
  // before rows.
  if (const auto* m = dynamic_cast<const TsgCADMInsert*>(&e)) {
    WriteInt(70, m->ColumnCount());
    WriteInt(71, m->RowCount());
    WriteFloat(44, m->ColSpacing);
    WriteFloat(45, m->RowSpacing);
  }
  WriteExtrusion(e.GetExtrusion());
  if (!attributes) return;
  // Attributes and SEQEND are owned by the insert and not by the block around it, so owner_
  // changes for them and is put back after SEQEND.
  const THandle outer = std::exchange(owner_, HandleOf(&e));
  for (int i = 0; i < e.Count(); ++i)
    if (auto* a = dynamic_cast<TsgDXFAttrib*>(e.Items(i))) WriteText(*a);
  WriteSeqend();
  owner_ = outer;
}

}  // namespace kestrane
