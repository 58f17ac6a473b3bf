// Speed of the DWG 2007 container (Reed-Solomon decoding of the head and pages, the 2007 LZ77 scheme) on the largest 2007 drawings of the shared corpus, in MB of unpacked image per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dwg/container/container_image.h"
#include "dwg/container/dwg2007_decompressor.h"
#include "dwg/container/rs_coder.h"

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

// A whole container: the file in memory to the R2000-shaped image.
void Unpack(benchmark::State& state, const char* relative) {
  const std::string file = ReadFile(CorpusDwg() / relative);
  if (file.empty()) {
    state.SkipWithError("corpus file not found");
    return;
  }
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  std::uint64_t out = 0;
  for (auto _ : state) {
    TdwgContainerImage image = ReadR2007Container(bytes);
    out = image.Image.size();
    benchmark::DoNotOptimize(image.Image.data());
  }
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(out) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["input MB/s"] =
      benchmark::Counter(static_cast<double>(file.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(Unpack, example_2007, "AC1021/example_2007.dwg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Unpack, ATMOS_DC22S, "AC1021/ATMOS-DC22S.dwg")->Unit(benchmark::kMicrosecond);

// The data-page coder alone on clean blocks (the common case: syndromes only).
void DecodeCleanBlocks(benchmark::State& state) {
  const TsgRSCoder& coder = DataPageCoder();
  std::array<std::uint8_t, TsgRSCoder::kBlockSize> block{};
  for (int i = 0; i < coder.DataLength(); ++i) block[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i * 31);
  coder.EncodeBlock(block);
  for (auto _ : state) benchmark::DoNotOptimize(coder.DecodeBlock(block));
  state.counters["MB/s"] =
      benchmark::Counter(TsgRSCoder::kBlockSize / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(DecodeCleanBlocks);

}  // namespace
