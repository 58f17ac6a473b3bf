// DWG object writer: tables, block records, dictionaries and the common entity data, read back by our reader.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dwg/dwg_image.h"
#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/dwg_export_error.h"
#include "dwg/write/objects/dwg_object_writer.h"
#include "dxf/built_drawing.h"
#include "model/core/cad_image.h"
#include "model/core/extended_data.h"
#include "model/core/group.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// Writes the entities of every block as LINEs through the object writer's
// common entity data, as the entity encoders do.
class TLineEncoder : public TsgDWGEntityEncoder {
 public:
  std::pair<THandle, THandle> EntityRange(TsgDWGEntityObjects& o, const TsgDXFBlock& block) override {
    std::vector<const TsgDXFLine*> lines = Lines(block);
    if (lines.empty()) return {0, 0};
    return {o.HandleOf(*lines.front()), o.HandleOf(*lines.back())};
  }
  void WriteEntities(TsgDWGEntityObjects& o, const TsgDXFBlock& block, THandle owner, std::uint8_t space) override {
    const std::vector<const TsgDXFLine*> lines = Lines(block);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const TsgDXFLine& line = *lines[i];
      TsgDWGExportContext context;
      context.Owner = owner;
      context.Space = space;
      context.Previous = i > 0 ? o.HandleOf(*lines[i - 1]) : 0;
      context.Next = i + 1 < lines.size() ? o.HandleOf(*lines[i + 1]) : 0;
      TsgDWGHandleArray refs;
      TsgDWGBits& b = o.BeginEntity(19, o.HandleOf(line), &line, context, refs);
      b.WriteB(false);
      b.WriteRD(line.Point.X);
      b.WriteDD(line.Point1.X, line.Point.X);
      b.WriteRD(line.Point.Y);
      b.WriteDD(line.Point1.Y, line.Point.Y);
      b.WriteRD(line.Point.Z);
      b.WriteDD(line.Point1.Z, line.Point.Z);
      b.WriteBT(line.Thickness);
      b.WriteBE(line.GetExtrusion());
      o.Writer().EndObject(refs);
    }
  }

 private:
  static std::vector<const TsgDXFLine*> Lines(const TsgDXFBlock& block) {
    std::vector<const TsgDXFLine*> lines;
    for (int i = 0; i < block.Count(); ++i)
      if (auto* l = dynamic_cast<const TsgDXFLine*>(block.Items(i))) lines.push_back(l);
    return lines;
  }
};

std::string SaveDwg(TsgCADImage& image, std::unique_ptr<TsgDWGEntityEncoder> encoder = nullptr) {
  TsgCADtoDWG writer(image);
  writer.SetObjectWriter(CreateDwgObjectWriter(std::move(encoder)));
  writer.Clock = [] { return TsgDWGDateTime{2024, 3, 1, 9, 30, 15, 1}; };
  std::ostringstream out;
  writer.SaveToStream(out, "drawing.dwg");
  return out.str();
}

TEST(DwgWriteObjects, EntitiesWrittenThroughTheCommonDataReadBack) {
  BuiltDrawing drawing;
  TsgDXFLayer* red = drawing.conv.ObtainLayer("Red");
  red->SetColorCAD(ColorFromIndex(1));
  TsgDXFLine& a = drawing.AddLine({0, 0, 0}, {10, 5, 0});
  a.SetLayer(red);
  a.SetColorCAD(ColorFromIndex(3));
  drawing.AddLine({1, 1, 0}, {2, 3, 4});
  const std::string file = SaveDwg(drawing.image, std::make_unique<TLineEncoder>());

  TsgDWGImage back;
  ASSERT_NO_THROW(back.LoadFromStream(file));
  TsgDXFBlock* model = back.Converter().ModelSpaceBlock();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->Count(), 2);
  auto* l0 = dynamic_cast<TsgDXFLine*>(model->Items(0));
  auto* l1 = dynamic_cast<TsgDXFLine*>(model->Items(1));
  ASSERT_TRUE(l0 && l1);
  EXPECT_EQ(l0->Point1, (TFPoint{10, 5, 0}));
  EXPECT_EQ(l1->Point1, (TFPoint{2, 3, 4}));
  ASSERT_NE(l0->Layer(), nullptr);
  EXPECT_EQ(l0->Layer()->GetName(), "Red");
  EXPECT_EQ(l0->GetColorCAD(), ColorFromIndex(3));
  ASSERT_NE(l1->Layer(), nullptr);
  EXPECT_EQ(l1->Layer()->GetName(), "0");
}

}  // namespace
}  // namespace kestrane
