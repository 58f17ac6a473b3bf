// Reed-Solomon code over GF(256) guarding the pages of DWG 2007 files: block decoding and interleaved codewords.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "model/core/model_error.h"

namespace kestrane {

// A Reed-Solomon block that cannot be corrected, or a coder that cannot be built.
class EsgRSCoderError : public EsgError {
 public:
  using EsgError::EsgError;
};

// Blocks of n = 255 bytes; byte j is the coefficient of x^j, the first
// k = 255 - 2t bytes are the data and the rest the parity. Codewords are the
// multiples of g(x) = (x - a^1)(x - a^2)...(x - a^2t), a = x being a primitive
// element of the field.
class TsgRSCoder {
 public:
  static constexpr int kBlockSize = 255;
  static constexpr int kMaxErrors = 8;
  using TBlock = std::span<std::uint8_t, kBlockSize>;

  // `lowCoefficients`: bit i is the coefficient of x^i of the field
  // polynomial (x^8 is implied). `errors`: t, at most 8. `symbolBits` must be 8.
  TsgRSCoder(std::uint8_t lowCoefficients, int errors, int symbolBits = 8);

  // k, the data bytes of one block.
  int DataLength() const { return kBlockSize - 2 * t_; }
  int Errors() const { return t_; }

  // Corrects `block` in place; returns the number of corrected bytes, or -1
  // when the block cannot be corrected (it is then left unchanged).
  int DecodeBlock(TBlock block) const;

  // Fills the parity bytes of `block` from its first DataLength() bytes.
  void EncodeBlock(TBlock block) const;

  // Codeword j (0 <= j < codewords) is input bytes j, j + l, ..., j + 254 l,
  // l being `codewords`. Each is corrected and the first min(k, bytes still
  // wanted) of its bytes appended to `out`, which receives at most out.size()
  // bytes. Input that ends inside a codeword ends the work without error.
  // Returns the number of bytes written; raises EsgRSCoderError "RS decoder
  // error. DWG file is corrupted!" for a codeword that cannot be corrected.
  size_t DecodeInterleaved(std::span<std::uint8_t> out, std::span<const std::uint8_t> in,
                           std::uint64_t codewords) const;

 private:
  std::uint8_t Mul(std::uint8_t a, std::uint8_t b) const {
    return a && b ? exp_[log_[a] + log_[b]] : 0;
  }
  std::uint8_t Div(std::uint8_t a, std::uint8_t b) const {  // b != 0
    return a ? exp_[log_[a] + 255 - log_[b]] : 0;
  }

  int t_;
  std::array<std::uint8_t, 512> exp_{};  // a^i, doubled so that sums of two logs need no reduction
  std::array<std::uint8_t, 256> log_{};
  std::array<std::uint8_t, 2 * kMaxErrors + 1> gen_{};  // g(x), coefficient of x^i at i
  // Multiplication by a^i (i = 1 to 2t), the step of the syndrome sums.
  std::array<std::array<std::uint8_t, 256>, 2 * kMaxErrors> mulRoot_{};
};

// The two coders of DWG 2007 files: t = 8 with x^8 + x^6 + x^5 + x^3 + 1 for
// the file head and the system pages, t = 2 with x^8 + x^4 + x^3 + x^2 + 1 for
// the data pages.
const TsgRSCoder& SystemPageCoder();
const TsgRSCoder& DataPageCoder();

}  // namespace kestrane
