// Speed and memory of a full DXF load: a drawing of 100 MB or more (size from
// KESTRANE_BENCH_MB) made in memory, loaded into the database.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "dxf/read/dxf_image.h"

namespace kestrane {
namespace {

double PeakRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Model space of lines, circles, light-weight polylines and texts on a few
// layers, repeated up to the size asked for.
std::string MakeDrawing(size_t bytes) {
  std::string text;
  text.reserve(bytes + 4096);
  text += "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n";
  text += "  0\nSECTION\n  2\nENTITIES\n";
  unsigned handle = 0x100;
  char buf[512];
  for (int i = 0; text.size() < bytes; ++i) {
    const double x = (i % 1000) * 2.5, y = (i / 1000) * 2.5;
    const int layer = i % 7;
    int n = 0;
    switch (i % 4) {
      case 0:
        n = std::snprintf(buf, sizeof buf,
                          "  0\nLINE\n  5\n%X\n100\nAcDbEntity\n  8\nL%d\n100\nAcDbLine\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 11\n%.6f\n 21\n%.6f\n 31\n0.0\n",
                          handle, layer, x, y, x + 1.25, y + 0.75);
        break;
      case 1:
        n = std::snprintf(buf, sizeof buf,
                          "  0\nCIRCLE\n  5\n%X\n100\nAcDbEntity\n  8\nL%d\n 62\n3\n100\nAcDbCircle\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n%.6f\n",
                          handle, layer, x, y, 0.5 + (i % 5) * 0.1);
        break;
      case 2:
        n = std::snprintf(buf, sizeof buf,
                          "  0\nLWPOLYLINE\n  5\n%X\n100\nAcDbEntity\n  8\nL%d\n100\nAcDbPolyline\n 90\n4\n 70\n1\n"
                          " 10\n%.6f\n 20\n%.6f\n 10\n%.6f\n 20\n%.6f\n 42\n0.5\n 10\n%.6f\n 20\n%.6f\n 10\n%.6f\n 20\n%.6f\n",
                          handle, layer, x, y, x + 1, y, x + 1, y + 1, x, y + 1);
        break;
      default:
        n = std::snprintf(buf, sizeof buf,
                          "  0\nTEXT\n  5\n%X\n100\nAcDbEntity\n  8\nL%d\n100\nAcDbText\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n0.25\n  1\nRoom %d\n100\nAcDbText\n",
                          handle, layer, x, y, i);
    }
    text.append(buf, static_cast<size_t>(n));
    ++handle;
  }
  text += "  0\nENDSEC\n  0\nEOF\n";
  return text;
}

void BM_DxfLoad(benchmark::State& state) {
  const char* env = std::getenv("KESTRANE_BENCH_MB");
  const size_t mb = env ? static_cast<size_t>(std::atoi(env)) : 100;
  const std::string text = MakeDrawing(mb << 20);
  const double before = PeakRssMB();
  for (auto _ : state) {
    TsgCADdxfImage image;
    image.LoadFromStream(text);
    benchmark::DoNotOptimize(image.Converter().ModelSpaceBlock());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / (1 << 20);
  // Growth of the peak over the process with the file text in memory: what
  // the database and the load add.
  state.counters["load_peak_MB"] = PeakRssMB() - before;
}
BENCHMARK(BM_DxfLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kestrane
