// Throughput of DXF writing: a generated drawing of more than 100 MB of output written as 2013 DXF.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "dxf/cad_to_dxf.h"
#include "dxf/dxf_image.h"
#include "model/block.h"
#include "model/circular_entities.h"
#include "model/converter.h"
#include "model/point_entities.h"
#include "model/polyline_entities.h"
#include "model/text_entities.h"

namespace {

using namespace kestrane;

// Lines, circles, arcs, texts and light-weight polylines in equal shares, with
// coordinates that need all their digits.
std::unique_ptr<TsgCADdxfImage> MakeDrawing(int groups) {
  auto image = std::make_unique<TsgCADdxfImage>();
  TsgDXFConverter& conv = image->Converter();
  conv.SetLoading(true);
  conv.SetLoading(false);
  TsgDXFBlock* model = conv.ModelSpaceBlock();
  auto add = [&](std::unique_ptr<TsgDXFEntity> e) {
    TsgDXFEntity& ref = *e;
    model->AddEntity(std::move(e));
    TsgDXFConverter::Complete(ref, conv);
  };
  for (int i = 0; i < groups; ++i) {
    const double x = i * 1.234567890123, y = i * 0.987654321;
    auto line = std::make_unique<TsgDXFLine>();
    line->Point = {x, y, 0};
    line->Point1 = {x + 10.5, y - 3.25, 0};
    add(std::move(line));
    auto circle = std::make_unique<TsgDXFCircle>();
    circle->Point = {x, y, 0};
    circle->SetRadius(1.0 + i % 17);
    add(std::move(circle));
    auto arc = std::make_unique<TsgDXFArc>();
    arc->Point = {x, y, 1.5};
    arc->SetRadius(2.5);
    arc->StartAngle = 12.5;
    arc->EndAngle = 187.25;
    add(std::move(arc));
    auto text = std::make_unique<TsgDXFText>();
    text->Point = {x, y, 0};
    text->Height = 2.5;
    text->SetText("Room " + std::to_string(i));
    add(std::move(text));
    auto poly = std::make_unique<TsgDXFLWPolyline>();
    for (int k = 0; k < 6; ++k) {
      auto v = std::make_unique<TsgDXFVertex>();
      v->Point = {x + k * 0.75, y + (k % 2) * 1.125, 0};
      poly->AddEntity(std::move(v));
    }
    add(std::move(poly));
  }
  return image;
}

void BM_WriteDxf2013(benchmark::State& state) {
  const auto image = MakeDrawing(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    TsgCADtoDXF writer(*image);
    writer.SetVersion(acR2013);
    std::ostringstream out;
    writer.SaveToStream(out, {});
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

// 120 000 groups give about 110 MB of DXF.
BENCHMARK(BM_WriteDxf2013)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
