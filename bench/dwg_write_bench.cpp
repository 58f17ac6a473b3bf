// Throughput of DWG 2000 writing: a generated drawing, and optionally a DXF
// file given in KESTRANE_BENCH_DXF (bench/make_bench_drawing.py makes one),
// written as AutoCAD 2000 DWG into memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/entities/dwg_entity_encoder.h"
#include "dwg/write/objects/dwg_object_writer.h"
#include "dxf/read/dxf_image.h"
#include "model/core/converter.h"
#include "model/entities/circular_entities.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/text_entities.h"
#include "model/tables/block.h"

namespace {

using namespace kestrane;

// Lines, circles, arcs, texts and lightweight polylines in equal shares.
std::unique_ptr<TsgCADdxfImage> MakeDrawing(int groups) {
  auto image = std::make_unique<TsgCADdxfImage>();
  TsgDXFConverter& conv = image->Converter();
  conv.SetLoading(true);
  conv.SetLoading(false);
  TsgDXFBlock* model = conv.ModelSpaceBlock();
  // Passing e on with std::move leaves it empty, so the reference is taken first to still reach
  // the entity afterwards. Complete runs once the entity is already in the model space block.
  auto add = [&](std::unique_ptr<TsgDXFEntity> e) {
    TsgDXFEntity& ref = *e;
    model->AddEntity(std::move(e));
    TsgDXFConverter::Complete(ref, conv);
  };
  for (int i = 0; i < groups; ++i) {
    // Both steps have long fractions, so the coordinates differ from group to group and are rarely
    // round numbers.
    const double x = i * 1.234567890123, y = i * 0.987654321;
    auto line = std::make_unique<TsgDXFLine>();
    line->Point = {x, y, 0};
    line->Point1 = {x + 10.5, y - 3.25, 0};
    add(std::move(line));
    auto circle = std::make_unique<TsgDXFCircle>();
    circle->Point = {x, y, 0};
    // The radius cycles through 1 to 17: i = 16 gives 17 and i = 17 starts again at 1.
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
    // Six vertices form a zigzag: x advances by 0.75 each time and y is raised by 1.125 at odd k,
    // so the last vertex lies at x + 3.75, y + 1.125.
    for (int k = 0; k < 6; ++k) {
      auto v = std::make_unique<TsgDXFVertex>();
      v->Point = {x + k * 0.75, y + (k % 2) * 1.125, 0};
      poly->AddEntity(std::move(v));
    }
    add(std::move(poly));
  }
  return image;
}

// Makes a new writer for each call and gives it its object writer before SaveToStream. The output
// is collected in a string stream, and str() copies it to get the size, so stream growth and that
// copy are part of the measured time.
std::uint64_t WriteDwg(TsgCADImage& image) {
  TsgCADtoDWG writer(image);
  writer.SetObjectWriter(CreateDwgObjectWriter(CreateDwgEntityEncoder()));
  std::ostringstream out;
  writer.SaveToStream(out, "bench.dwg");
  return out.str().size();
}

// Expects the size of one written file, not a running total, and multiplies it by the iterations
// for the byte rate. output_MB counts millions of bytes.
void Report(benchmark::State& state, std::uint64_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

// The drawing is built once, before the loop, from the group count given by Arg. Every iteration
// then writes that same image again, so building it is not timed.
void BM_WriteDwg2000(benchmark::State& state) {
  const auto image = MakeDrawing(static_cast<int>(state.range(0)));
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = WriteDwg(*image);
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, bytes);
}

// The drawing of KESTRANE_BENCH_DXF, loaded once; skipped when it is not set.
void BM_WriteDwg2000FromDxf(benchmark::State& state) {
  const char* file = std::getenv("KESTRANE_BENCH_DXF");
  // An empty variable counts as unset. The return comes before the load, so no file is opened in
  // either case.
  if (!file || !*file) {
    state.SkipWithError("KESTRANE_BENCH_DXF names no DXF file");
    return;
  }
  TsgCADdxfImage image;
  image.LoadFromFile(file);
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = WriteDwg(image);
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, bytes);
}

// 50 000 groups: 250 000 entities.
BENCHMARK(BM_WriteDwg2000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteDwg2000FromDxf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
