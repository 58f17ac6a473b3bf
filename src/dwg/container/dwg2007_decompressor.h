// The LZ77 scheme of DWG 2007 pages: literal runs in their shuffled byte order and back references.
#pragma once

#include <cstdint>
#include <span>

namespace kestrane {

// Decompresses one page or header block. Raises nothing: a literal run or a
// match that would pass the end of the output, read past the end of the input
// or reach before the start of the output ends the work, and the rest of the
// output keeps what it held.
class TsgDWG2007Decompressor {
 public:
  virtual ~TsgDWG2007Decompressor() = default;

  // Clears the pending match length, offset and opcode.
  virtual void Reset();
  // Returns the number of output bytes produced (from the start of `out`).
  virtual size_t Decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

  // True when the last Decompress stopped on data it could not follow (a run
  // or match out of bounds, an opcode cut by the end of the input).
  bool Stopped() const { return stopped_; }

 protected:
  size_t length_ = 0;
  size_t offset_ = 0;
  std::uint8_t opcode_ = 0;
  bool stopped_ = false;
};

}  // namespace kestrane
