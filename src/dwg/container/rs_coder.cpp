// Reed-Solomon code over GF(256) guarding the pages of DWG 2007 files: block decoding and interleaved codewords.
#include "dwg/container/rs_coder.h"

#include <algorithm>
#include <string>

namespace kestrane {

TsgRSCoder::TsgRSCoder(std::uint8_t lowCoefficients, int errors, int symbolBits) : t_(errors) {
  if (symbolBits != 8) throw EsgRSCoderError("Block size error");
  if (errors > kMaxErrors)
    throw EsgRSCoderError("The number of errors cannot be more than " + std::to_string(kMaxErrors));
  if (errors < 0) throw EsgRSCoderError("The number of errors cannot be negative");

  unsigned x = 1;
  for (int i = 0; i < kBlockSize; ++i) {
    if (i > 0 && x == 1) throw EsgRSCoderError("The field polynomial is not primitive");
    exp_[i] = static_cast<std::uint8_t>(x);
    log_[x] = static_cast<std::uint8_t>(i);
    x <<= 1;
    if (x & 0x100) x ^= 0x100u | lowCoefficients;
  }
  if (x != 1) throw EsgRSCoderError("The field polynomial is not primitive");
  for (int i = kBlockSize; i < static_cast<int>(exp_.size()); ++i) exp_[i] = exp_[i - kBlockSize];

  // g(x) = product of (x + a^i), i = 1 to 2t.
  gen_[0] = 1;
  for (int i = 1; i <= 2 * t_; ++i) {
    const std::uint8_t root = exp_[i];
    for (int j = i; j > 0; --j) gen_[j] = static_cast<std::uint8_t>(gen_[j - 1] ^ Mul(gen_[j], root));
    gen_[0] = Mul(gen_[0], root);
  }
  for (int i = 1; i <= 2 * t_; ++i)
    for (int s = 0; s < 256; ++s) mulRoot_[i - 1][s] = Mul(static_cast<std::uint8_t>(s), exp_[i]);
}

// The data are the low coefficients, so the parity p(x) sits above them:
// c(x) = d(x) + x^k p(x). As x^255 = 1 modulo g(x), p(x) = x^2t d(x) mod g(x)
// makes c(x) = d(x) + x^255 d(x) = 0 modulo g(x).
void TsgRSCoder::EncodeBlock(TBlock block) const {
  const int k = DataLength();
  const int n2t = 2 * t_;
  // Remainder of x^2t d(x) by the monic g(x), by long division from the top.
  std::array<std::uint8_t, 2 * kMaxErrors> rem{};
  for (int j = k - 1; j >= 0; --j) {
    // rem := (rem * x + d_j x^2t) mod g
    const std::uint8_t top = n2t ? static_cast<std::uint8_t>(rem[n2t - 1] ^ block[j]) : 0;
    for (int i = n2t - 1; i > 0; --i) rem[i] = static_cast<std::uint8_t>(rem[i - 1] ^ Mul(top, gen_[i]));
    if (n2t) rem[0] = Mul(top, gen_[0]);
  }
  for (int i = 0; i < n2t; ++i) block[k + i] = rem[i];
}

// Syndromes, Berlekamp's iteration for the error locator, a Chien search for
// its roots and Forney's formula for the error values.
int TsgRSCoder::DecodeBlock(TBlock block) const {
  const int n2t = std::min(2 * t_, 2 * kMaxErrors);
  std::array<std::uint8_t, 2 * kMaxErrors> syn{};
  for (int j = kBlockSize - 1; j >= 0; --j) {
    const std::uint8_t r = block[j];
    for (int i = 0; i < n2t; ++i) syn[i] = static_cast<std::uint8_t>(mulRoot_[i][syn[i]] ^ r);
  }
  if (std::all_of(syn.begin(), syn.begin() + n2t, [](std::uint8_t s) { return s == 0; })) return 0;

  // Berlekamp-Massey: lambda(x), the error locator, of degree len.
  std::array<std::uint8_t, 2 * kMaxErrors + 1> lambda{}, prev{}, tmp{};
  lambda[0] = prev[0] = 1;
  int len = 0, shift = 1;
  std::uint8_t prevDiscrepancy = 1;
  for (int n = 0; n < n2t; ++n) {
    std::uint8_t d = syn[n];
    for (int i = 1; i <= len; ++i) d ^= Mul(lambda[i], syn[n - i]);
    if (d == 0) {
      ++shift;
      continue;
    }
    const std::uint8_t scale = Div(d, prevDiscrepancy);
    tmp = lambda;
    for (int i = 0; i + shift <= n2t; ++i) lambda[i + shift] ^= Mul(scale, prev[i]);
    if (2 * len <= n) {
      len = n + 1 - len;
      prev = tmp;
      prevDiscrepancy = d;
      shift = 1;
    } else {
      ++shift;
    }
  }
  int degree = n2t;
  while (degree > 0 && lambda[degree] == 0) --degree;
  if (len > t_ || degree != len) return -1;

  // Roots a^-j of lambda name the wrong bytes j.
  std::array<int, kMaxErrors> where{};
  int found = 0;
  for (int j = 0; j < kBlockSize; ++j) {
    const int inv = (kBlockSize - j) % kBlockSize;  // log of a^-j
    std::uint8_t v = lambda[0];
    for (int i = 1; i <= degree; ++i)
      if (lambda[i]) v ^= exp_[(log_[lambda[i]] + inv * i) % kBlockSize];
    if (v == 0) {
      if (found == degree) return -1;
      where[found++] = j;
    }
  }
  if (found != degree) return -1;

  // omega(x) = S(x) lambda(x) mod x^2t, S(x) = S1 + S2 x + ...
  std::array<std::uint8_t, 2 * kMaxErrors> omega{};
  for (int i = 0; i < n2t; ++i)
    for (int j = 0; j <= i && j <= degree; ++j) omega[i] ^= Mul(syn[i - j], lambda[j]);

  std::array<std::uint8_t, kMaxErrors> value{};
  for (int e = 0; e < found; ++e) {
    const int inv = (kBlockSize - where[e]) % kBlockSize;
    std::uint8_t num = 0, den = 0;
    for (int i = 0; i < n2t; ++i)
      if (omega[i]) num ^= exp_[(log_[omega[i]] + inv * i) % kBlockSize];
    // The formal derivative keeps the odd terms: lambda_i x^(i-1).
    for (int i = 1; i <= degree; i += 2)
      if (lambda[i]) den ^= exp_[(log_[lambda[i]] + inv * (i - 1)) % kBlockSize];
    if (den == 0) return -1;
    value[e] = Div(num, den);
  }
  for (int e = 0; e < found; ++e) block[where[e]] ^= value[e];
  return found;
}

size_t TsgRSCoder::DecodeInterleaved(std::span<std::uint8_t> out, std::span<const std::uint8_t> in,
                                     std::uint64_t codewords) const {
  const size_t k = static_cast<size_t>(DataLength());
  size_t written = 0;
  std::array<std::uint8_t, kBlockSize> block;
  // A codeword needs its last byte j + 254 l inside the input.
  if (codewords == 0 || codewords > in.size()) return 0;
  const size_t stride = static_cast<size_t>(codewords);
  for (size_t j = 0; j < stride && written < out.size(); ++j) {
    if (j + (kBlockSize - 1) * stride >= in.size()) break;
    for (size_t i = 0; i < static_cast<size_t>(kBlockSize); ++i) block[i] = in[j + i * stride];
    if (DecodeBlock(block) < 0) throw EsgRSCoderError("RS decoder error. DWG file is corrupted!");
    const size_t n = std::min(k, out.size() - written);
    std::copy_n(block.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(written));
    written += n;
  }
  return written;
}

const TsgRSCoder& SystemPageCoder() {
  static const TsgRSCoder coder(0x69, 8);
  return coder;
}

const TsgRSCoder& DataPageCoder() {
  static const TsgRSCoder coder(0x1D, 2);
  return coder;
}

}  // namespace kestrane
