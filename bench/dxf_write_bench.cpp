// Throughput of DXF writing: a generated drawing of more than 100 MB of output written as 2013 DXF.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <streambuf>

#include "dxf/write/cad_to_dxf.h"
#include "dxf/read/dxf_image.h"
#include "model/tables/block.h"
#include "model/entities/circular_entities.h"
#include "model/core/converter.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/text_entities.h"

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
  // The reference is taken before std::move empties e, as Complete still needs the entity after
  // the block has received it.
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
    // Seventeen radii, 1 to 17, repeat through the drawing.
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
    // A zigzag of six vertices: x grows by 0.75 per step, and y switches between the base value
    // and 1.125 above it.
    for (int k = 0; k < 6; ++k) {
      auto v = std::make_unique<TsgDXFVertex>();
      v->Point = {x + k * 0.75, y + (k % 2) * 1.125, 0};
      poly->AddEntity(std::move(v));
    }
    add(std::move(poly));
  }
  return image;
}

// A seekable stream that keeps only its size: the time is the writer's own,
// with no growing string or file system behind it.
class TCountingBuffer : public std::streambuf {
 public:
  // The furthest position ever written, which is the size a file would have. It is not the number
  // of bytes passed in, since overwritten bytes count once.
  std::uint64_t Count() const { return size_; }

 protected:
  // Drops the characters and only moves the position; the size grows when the position passes it.
  // With 100 bytes written, a seek to 10 and a write of 4 leave the position at 14 and the size at
  // 100.
  std::streamsize xsputn(const char*, std::streamsize n) override {
    position_ += static_cast<std::uint64_t>(n);
    if (position_ > size_) size_ = position_;
    return n;
  }
  // The class never sets up a put area, so single characters arrive here and are passed to xsputn.
  // An eof argument carries no character, so success is reported without counting anything.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }
  // Supports only the query for the current position, which is what tellp asks for. Any other
  // relative seek, including one to the end, returns -1 as failure.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (dir == std::ios_base::cur && off == 0) return pos_type(static_cast<off_type>(position_));
    return pos_type(off_type(-1));
  }
  // Accepts positions from 0 up to and including the current size. Anything beyond fails and
  // leaves the position as it was, so no gap can be made and position_ never exceeds size_.
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
    if (pos < 0 || static_cast<std::uint64_t>(static_cast<off_type>(pos)) > size_)
      return pos_type(off_type(-1));
    position_ = static_cast<std::uint64_t>(static_cast<off_type>(pos));
    return pos;
  }

 private:
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
};

void Report(benchmark::State& state, std::uint64_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

// Each iteration gets a new writer and a new sink, so the count starts at zero and bytes ends up
// as the size of one output. The sink is declared before the stream that points to it and so
// outlives it.
void BM_WriteDxf2013(benchmark::State& state) {
  const auto image = MakeDrawing(static_cast<int>(state.range(0)));
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    TsgCADtoDXF writer(*image);
    writer.SetVersion(acR2013);
    TCountingBuffer sink;
    std::ostream out(&sink);
    writer.SaveToStream(out, {});
    bytes = sink.Count();
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, bytes);
}

// The same drawing written to a file in the temporary folder, as the converter does.
void BM_WriteDxf2013File(benchmark::State& state) {
  const auto image = MakeDrawing(static_cast<int>(state.range(0)));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "kestrane_dxf_write_bench.dxf";
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    TsgCADtoDXF writer(*image);
    writer.SetVersion(acR2013);
    // The same path is truncated in every iteration, so file_size below sees one output and not
    // the sum of several.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    writer.SaveToStream(out, path);
    // Closing flushes what the stream still buffers. Without it, file_size could miss the tail of
    // the output, and the time of that last flush would not be seen at this point.
    out.close();
    bytes = std::filesystem::file_size(path);
  }
  // Removed only after the loop, so deleting the file is not timed.
  std::filesystem::remove(path);
  Report(state, bytes);
}

// 120 000 groups give about 140 MB of DXF.
BENCHMARK(BM_WriteDxf2013)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(3);
// Five entities per group make 600 000 entities, the same load as the in-memory run, so the
// difference between the two shows the cost of the file output.
BENCHMARK(BM_WriteDxf2013File)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
