// Hatches in DXF versions without HATCH: written as SOLIDs, LINEs and POLYLINEs
// that our reader loads again.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "built_drawing.h"
#include "dxf/write/cad_to_dxf.h"
#include "dxf/read/dxf_image.h"
#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/entities/hatch.h"

namespace kestrane {
namespace {

// A square path of line edges and a square hole as a polyline path.
void SquareWithHole(TsgCADCurvePolygon& area) {
  const TF2DPoint c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Tsg2DBoundaryList& outer = area.AddBoundaryList(Tsg2DBoundaryList::kExternal);
  for (int i = 0; i < 4; ++i) outer.Add(std::make_unique<Tsg2DLine>(c[i], c[(i + 1) % 4]));
  auto* hole = area.AddBoundaryList(Tsg2DBoundaryList::kPolyline).AddNew<Tsg2DPolyline>();
  hole->Points = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
  hole->Closed = true;
}

TEST(DxfAreaReplacement, HatchesBecomeSolidsAndLinesBeforeR14) {
  BuiltDrawing d;
  TsgCADHatch& pattern = d.Add<TsgCADHatch>();
  SquareWithHole(pattern);
  pattern.SetHatchName("ANSI31");
  pattern.PatternData().Pattren = {{45, {0, 0}, {-0.70710678118654752, 0.70710678118654752}, {}}};
  TsgDXFConverter::Complete(pattern, d.conv);
  TsgCADHatch& solid = d.Add<TsgCADHatch>();
  SquareWithHole(solid);
  solid.SetHatchName("SOLID");
  solid.SolidFill = true;
  TsgDXFConverter::Complete(solid, d.conv);

  for (TsgCADFileVersion version : {acR12, acR13, acR09}) {
    const std::string dxf = d.Save(version);
    const std::map<std::string, int> types = EntityTypes(dxf);
    EXPECT_EQ(types.count("HATCH"), 0u) << version;
    EXPECT_GT(types.count("SOLID") ? types.at("SOLID") : 0, 0) << version;
    EXPECT_GT(types.count("LINE") ? types.at("LINE") : 0, 0) << version;
    for (const std::string& w : d.warnings)
      EXPECT_EQ(w.find("HATCH entities are not written"), std::string::npos) << w;

    // Our reader takes the output back without complaint, with the same pieces.
    TsgCADdxfImage back;
    ASSERT_NO_THROW(back.LoadFromStream(dxf)) << version;
    EXPECT_TRUE(back.Warnings().empty()) << version;
    std::map<std::string, int> loaded;
    const TsgDXFBlock* model = back.Converter().ModelSpaceBlock();
    for (int i = 0; i < model->Count(); ++i)
      ++loaded[std::string(model->Items(i)->DxfTypeName())];
    EXPECT_EQ(loaded, types) << version;
  }
  // The drawing itself is left as it was.
  EXPECT_EQ(pattern.ChildGroup(), nullptr);
  EXPECT_EQ(solid.ChildGroup(), nullptr);
}

}  // namespace
}  // namespace kestrane
