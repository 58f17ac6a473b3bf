// Reading speed of the hot DWG bit codes (BD, BL, DD, H, 3BD) over data made in memory, in values per second.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "dwg/bit_reader.h"

namespace {

using kestrane::TdwgBitPos;
using kestrane::TdwgBitReader;

constexpr size_t kValues = 1 << 20;

// Appends codes most significant bit first.
class TBits {
 public:
  void Put(std::uint64_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (bits_ % 8));
      ++bits_;
    }
  }
  void Bytes(std::uint64_t value, unsigned n) {  // little-endian raw bytes
    for (unsigned i = 0; i < n; ++i) Put((value >> (8 * i)) & 0xFF, 8);
  }
  std::vector<std::uint8_t> Done() {
    bytes_.resize(bytes_.size() + 16, 0);
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t bits_ = 0;
};

// Coordinates as drawings have them: mostly full doubles, some 0.0 and 1.0.
void PutBD(TBits& b, std::mt19937& rng) {
  const unsigned pick = rng() % 8;
  if (pick == 0) return b.Put(2, 2);
  if (pick == 1) return b.Put(1, 2);
  b.Put(0, 2);
  b.Bytes(std::bit_cast<std::uint64_t>(static_cast<double>(rng() % 100000) / 7.0), 8);
}

std::vector<std::uint8_t> MakeBD(size_t n, unsigned perValue) {
  std::mt19937 rng(7);
  TBits b;
  for (size_t i = 0; i < n * perValue; ++i) PutBD(b, rng);
  return b.Done();
}

std::vector<std::uint8_t> MakeBL() {
  std::mt19937 rng(7);
  TBits b;
  for (size_t i = 0; i < kValues; ++i) {
    const unsigned pick = rng() % 4;
    if (pick == 0) b.Put(0, 2), b.Bytes(rng(), 4);
    else if (pick == 1) b.Put(1, 2), b.Bytes(rng() & 0xFF, 1);
    else b.Put(2, 2);
  }
  return b.Done();
}

// Second coordinates stored as changes of the first (polyline vertices, lines).
std::vector<std::uint8_t> MakeDD() {
  std::mt19937 rng(7);
  TBits b;
  for (size_t i = 0; i < kValues; ++i) {
    const unsigned code = rng() % 4;
    b.Put(code, 2);
    if (code == 1) b.Bytes(rng(), 4);
    if (code == 2) b.Bytes(rng(), 2), b.Bytes(rng(), 4);
    if (code == 3) b.Bytes(std::bit_cast<std::uint64_t>(static_cast<double>(rng() % 1000)), 8);
  }
  return b.Done();
}

// Handle references: soft and hard pointers of one to three bytes, and the
// relative forms of codes 6, 8, 0xA and 0xC.
std::vector<std::uint8_t> MakeH() {
  std::mt19937 rng(7);
  static constexpr unsigned kCodes[] = {2, 3, 4, 5, 6, 8, 0xA, 0xC};
  TBits b;
  for (size_t i = 0; i < kValues; ++i) {
    const unsigned code = kCodes[rng() % 8];
    const unsigned n = code == 6 || code == 8 ? 0 : 1 + rng() % 3;
    b.Put((code << 4) | n, 8);
    for (unsigned k = 0; k < n; ++k) b.Put(rng() & 0xFF, 8);
  }
  return b.Done();
}

template <class Read>
void Run(benchmark::State& state, const std::vector<std::uint8_t>& data, Read read) {
  const TdwgBitReader r{std::span<const std::uint8_t>(data)};
  for (auto _ : state) {
    TdwgBitPos p = 0;
    for (size_t i = 0; i < kValues; ++i) read(r, p);
  }
  state.counters["values/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kValues), benchmark::Counter::kIsRate);
}

void BM_BD(benchmark::State& state) {
  static const auto data = MakeBD(kValues, 1);
  Run(state, data, [](const TdwgBitReader& r, TdwgBitPos& p) { benchmark::DoNotOptimize(r.ReadBD(p)); });
}
BENCHMARK(BM_BD);

void BM_BL(benchmark::State& state) {
  static const auto data = MakeBL();
  Run(state, data, [](const TdwgBitReader& r, TdwgBitPos& p) { benchmark::DoNotOptimize(r.ReadBL(p)); });
}
BENCHMARK(BM_BL);

void BM_DD(benchmark::State& state) {
  static const auto data = MakeDD();
  Run(state, data, [](const TdwgBitReader& r, TdwgBitPos& p) { benchmark::DoNotOptimize(r.ReadDD(p, 1.5)); });
}
BENCHMARK(BM_DD);

void BM_H(benchmark::State& state) {
  static const auto data = MakeH();
  Run(state, data, [](const TdwgBitReader& r, TdwgBitPos& p) { benchmark::DoNotOptimize(r.ReadH(p, 0x2A)); });
}
BENCHMARK(BM_H);

// A point counts as one value.
void BM_3BD(benchmark::State& state) {
  static const auto data = MakeBD(kValues, 3);
  Run(state, data, [](const TdwgBitReader& r, TdwgBitPos& p) { benchmark::DoNotOptimize(r.Read3BD(p)); });
}
BENCHMARK(BM_3BD);

}  // namespace
