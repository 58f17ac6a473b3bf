// The type-specific part of each entity object of an AutoCAD 2000 file: the
// data after the common entity data, and the references after the common ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/entity_encoding.h"

namespace kestrane {

class TsgCADMInsert;
class TsgCADMLine;
class TsgCADPolyPolygon;
class TsgCADWipeout;
class TsgDXF3dFace;
class TsgDXFArc;
class TsgDXFCircle;
class TsgDXFDimension;
class TsgDXFEllipse;
class TsgDXFInsert;
class TsgDXFLeader;
class TsgDXFLine;
class TsgDXFMText;
class TsgDXFOle2Frame;
class TsgDXFPoint;
class TsgDXFPolyline;
class TsgDXFRay;
class TsgDXFShape;
class TsgDXFSolid;
class TsgDXFSpline;
class TsgDXFText;
class TsgDXFTolerance;
class TsgDXFVertex;
class TsgDXFViewport;

// Model angles are degrees; the file's are radians.
inline constexpr double kDwgDegreesPerRadian = 57.29577951308232;
inline double DwgRadians(double degrees) { return degrees / kDwgDegreesPerRadian; }

// Where a layout writes: the object's bit buffer, its reference list (the
// common references are already in it), and the object writer for handles of
// tables and for texts in the file's code page.
struct TsgDWGLayoutTarget {
  TsgDWGBits& Bits;
  TsgDWGHandleArray& References;
  TsgDWGEntityObjects& Objects;
  std::string Scratch;

  // TV of a model text in the file's code page.
  void WriteText(std::string_view text, bool terminator = false);
  void Reference(unsigned code, THandle handle) { References.push_back({code, handle}); }
};

// Simple geometry.
void WritePointData(TsgDWGBits& b, const TsgDXFPoint& e);
void WriteLineData(TsgDWGBits& b, const TsgDXFLine& e);
void WriteCircleData(TsgDWGBits& b, const TsgDXFCircle& e);
void WriteArcData(TsgDWGBits& b, const TsgDXFArc& e);
void WriteEllipseData(TsgDWGBits& b, const TsgDXFEllipse& e);
void WriteSolidData(TsgDWGBits& b, const TsgDXFSolid& e);
void Write3dFaceData(TsgDWGBits& b, const TsgDXF3dFace& e);
void WriteRayData(TsgDWGBits& b, const TsgDXFRay& e);
// Whether a spline is written by its control form: its knots are exactly the
// control points plus the degree plus one.
bool SplineHasControlForm(const TsgDXFSpline& e);
void WriteSplineData(TsgDWGBits& b, const TsgDXFSpline& e);
void WriteViewport(TsgDWGLayoutTarget& t, const TsgDXFViewport& e, THandle entityHeader);

// Texts.
// The oblique angle as the file keeps it: within (-85, 85] degrees of a mirrored slant.
double DwgObliqueAngle(double degrees);
void WriteText(TsgDWGLayoutTarget& t, const TsgDXFText& e);
void WriteShape(TsgDWGLayoutTarget& t, const TsgDXFShape& e);
void WriteMText(TsgDWGLayoutTarget& t, const TsgDXFMText& e);
void WriteTolerance(TsgDWGLayoutTarget& t, const TsgDXFTolerance& e);
void WriteLeader(TsgDWGLayoutTarget& t, const TsgDXFLeader& e);

// Polylines. The heavy polyline's data by its type (15, 16, 29, 30); a vertex by its type (10 to 14).
void WritePolylineData(TsgDWGBits& b, const TsgDXFPolyline& e, std::int32_t type);
void WriteVertexData(TsgDWGBits& b, const TsgDXFVertex& v, std::int32_t type, const TsgDXFPolyline& owner);
void WriteLWPolylineData(TsgDWGBits& b, const TsgDXFPolyline& e);

// Inserts: placement, rotation, extrusion and the attributes bit; the grid of a multiple insert.
void WriteInsertData(TsgDWGBits& b, const TsgDXFInsert& e, bool attributes);
void WriteMInsertGrid(TsgDWGBits& b, const TsgCADMInsert& e);

// Hatches and multi-polygons; `mpolygon` for the MPOLYGON form.
void WriteHatchData(TsgDWGLayoutTarget& t, const TsgCADPolyPolygon& e, bool mpolygon);

// Dimensions: the DWG type of the dimension's own type (20 to 26), and its data.
std::int32_t DwgDimensionType(const TsgDXFDimension& e);
void WriteDimension(TsgDWGLayoutTarget& t, const TsgDXFDimension& e, std::int32_t type);

void WriteMLine(TsgDWGLayoutTarget& t, const TsgCADMLine& e);

// Images and wipe-outs (the definition's handle, 0 for none), OLE frames.
void WriteRasterData(TsgDWGLayoutTarget& t, const TsgCADWipeout& e, THandle imageDef);
void WriteOle2FrameData(TsgDWGBits& b, const TsgDXFOle2Frame& e);

}  // namespace kestrane
