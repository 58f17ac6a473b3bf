// Unpacking speed of the DWG 2004 and 2010 paged containers (mostly their page
// decompression), in bytes of output image per second, on the largest corpus
// drawings of each. The corpus folder is KESTRANE_CORPUS (default ../shared/corpus).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dwg/container/container_image.h"

namespace {

// Copies the whole file through a string stream into a byte vector. A file that cannot be opened
// yields an empty vector rather than an error, and Unpack relies on that to detect a missing
// drawing.
std::vector<std::uint8_t> ReadCorpusFile(const std::string& name) {
  const char* root = std::getenv("KESTRANE_CORPUS");
  std::ifstream in(std::string(root ? root : "../shared/corpus") + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string d = s.str();
  return {d.begin(), d.end()};
}

// Reads the drawing once before the loop, so disk time stays out of the result and each iteration
// unpacks the same bytes in memory.
void Unpack(benchmark::State& state, const std::string& name, kestrane::TsgCADFileVersion version) {
  const std::vector<std::uint8_t> file = ReadCorpusFile(name);
  if (file.empty()) {
    state.SkipWithError(("no corpus file " + name).c_str());
    return;
  }
  std::size_t out = 0;
  for (auto _ : state) {
    // Only acR2004 goes to its own reader. The 2010 and 2013 drawings share ReadR2010Container,
    // which is told the version.
    const kestrane::TdwgContainerImage image = version == kestrane::acR2004
                                                   ? kestrane::ReadR2004Container(file)
                                                   : kestrane::ReadR2010Container(file, version);
    out = image.Image.size();
    benchmark::DoNotOptimize(image.Image.data());
  }
  // out holds the image size of the last iteration. As the input does not change, that size times
  // the iteration count stands for the total output.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out));
}

void BM_R2004Nonregular(benchmark::State& s) { Unpack(s, "dwg/AC1018/nonregular.dwg", kestrane::acR2004); }
void BM_R2004Material(benchmark::State& s) { Unpack(s, "dwg/AC1018/material.dwg", kestrane::acR2004); }
void BM_R2010Example(benchmark::State& s) { Unpack(s, "dwg/AC1024/example_2010.dwg", kestrane::acR2010); }
void BM_R2013Gh44(benchmark::State& s) { Unpack(s, "dwg/AC1027/gh44-error.dwg", kestrane::acR2013); }
BENCHMARK(BM_R2004Nonregular);
BENCHMARK(BM_R2004Material);
BENCHMARK(BM_R2010Example);
BENCHMARK(BM_R2013Gh44);

}  // namespace
