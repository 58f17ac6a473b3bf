// Speed of DWG object decoding (framing, common data, entity fields, placing in the database) on the largest R14 and 2000 drawings of the shared corpus, in objects decoded per second and MB of their data per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrane;

// The shared corpus beside the repository, or where KESTRANE_SHARED_DIR says.
fs::path CorpusDwg() {
  if (const char* dir = std::getenv("KESTRANE_SHARED_DIR")) return fs::path(dir) / "corpus" / "dwg";
  return fs::path(__FILE__).parent_path() / ".." / ".." / "shared" / "corpus" / "dwg";
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Bytes of the objects decoded (those of a kind with a decoder): each object's size.
std::uint64_t DecodedBytes(const TdwgReader& reader, std::string_view file) {
  TdwgBitReader bits(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  std::uint64_t total = 0;
  for (const ObjectMapEntry& e : reader.ObjectMap().Entries()) {
    if (e.Kind < 0) continue;
    std::uint64_t at = static_cast<std::uint64_t>(e.Location);
    total += static_cast<std::uint64_t>(bits.ReadMS(at));
  }
  return total;
}

// Each round decodes every object of the file into a new database; reading
// the file's sections before is not timed.
void DecodeObjects(benchmark::State& state, const char* relative, TsgCADFileVersion version) {
  const std::string file = ReadFile(CorpusDwg() / relative);
  if (file.empty()) {
    state.SkipWithError("corpus file not found");
    return;
  }
  std::uint64_t objects = 0, bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto conv = std::make_unique<TsgDXFConverter>(true);
    auto reader = std::make_unique<TdwgReader>(*conv, file, version);
    reader->ReadSections();
    conv->SetLoading(true);
    state.ResumeTiming();
    TdwgDataBase& db = reader->BuildDrawing();
    benchmark::DoNotOptimize(db.Visited());
    state.PauseTiming();
    if (db.Failed()) state.SkipWithError(db.FirstErrorMessage().c_str());
    if (bytes == 0) {
      bytes = DecodedBytes(*reader, file);
      for (const std::uint32_t n : db.DecodedByKind()) objects += n;
    }
    reader.reset();
    conv.reset();  // freeing the drawing is not decoding
    state.ResumeTiming();
  }
  state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(DecodeObjects, R14_sample, "AC1014/sample_AC1014.dwg", acR14)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeObjects, R2000_circles_lines, "AC1015/24127_circles_128_lines.dwg", acR2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeObjects, R2000_sample, "AC1015/sample_AC1015.dwg", acR2000)->Unit(benchmark::kMillisecond);

}  // namespace
