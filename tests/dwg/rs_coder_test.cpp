// The Reed-Solomon coders of DWG 2007 files: corrections up to t wrong bytes, failures beyond, interleaved codewords, construction errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>

#include "dwg/container/rs_coder.h"
#include "dwg2007_fixtures.h"

namespace kestrane {
namespace {

using TBlock = std::array<std::uint8_t, TsgRSCoder::kBlockSize>;

TBlock RandomCodeword(const TsgRSCoder& coder, std::mt19937& rng) {
  TBlock b{};
  for (int i = 0; i < coder.DataLength(); ++i) b[static_cast<size_t>(i)] = static_cast<std::uint8_t>(rng());
  coder.EncodeBlock(b);
  return b;
}

// `count` bytes at distinct random places changed to other values.
void Damage(TBlock& b, int count, std::mt19937& rng) {
  std::array<int, TsgRSCoder::kBlockSize> places;
  std::iota(places.begin(), places.end(), 0);
  std::shuffle(places.begin(), places.end(), rng);
  for (int i = 0; i < count; ++i)
    b[static_cast<size_t>(places[static_cast<size_t>(i)])] ^= static_cast<std::uint8_t>(1 + rng() % 255);
}

TEST(RSCoder, CorrectsUpToTWrongBytes) {
  std::mt19937 rng(2007);
  for (const TsgRSCoder* coder : {&SystemPageCoder(), &DataPageCoder()}) {
    const int t = coder->Errors();
    for (int trial = 0; trial < 300; ++trial) {
      const TBlock good = RandomCodeword(*coder, rng);
      TBlock b = good;
      EXPECT_EQ(coder->DecodeBlock(b), 0);
      const int wrong = 1 + trial % t;
      Damage(b, wrong, rng);
      ASSERT_EQ(coder->DecodeBlock(b), wrong) << "t = " << t << ", trial " << trial;
      EXPECT_EQ(b, good);
    }
  }
}

// Beyond t a block either fails, unchanged, or becomes some codeword.
TEST(RSCoder, MoreWrongBytesFailOrGiveACodeword) {
  std::mt19937 rng(2010);
  for (const TsgRSCoder* coder : {&SystemPageCoder(), &DataPageCoder()}) {
    const int t = coder->Errors();
    int failed = 0;
    for (int trial = 0; trial < 300; ++trial) {
      TBlock b = RandomCodeword(*coder, rng);
      Damage(b, t + 1 + trial % 40, rng);
      const TBlock damaged = b;
      const int r = coder->DecodeBlock(b);
      if (r < 0) {
        ++failed;
        EXPECT_EQ(b, damaged);
      } else {
        EXPECT_LE(r, t);
        EXPECT_EQ(coder->DecodeBlock(b), 0) << "t = " << t << ", trial " << trial;
      }
    }
    EXPECT_GT(failed, 0) << "t = " << t;
  }
}

TEST(RSCoder, ConstructionErrors) {
  struct TCase {
    int errors, bits;
    const char* message;
  };
  const TCase kCases[] = {
      {8, 7, "Block size error"},
      {8, 9, "Block size error"},
      {9, 8, "The number of errors cannot be more than 8"},
  };
  for (const TCase& c : kCases) {
    try {
      TsgRSCoder coder(0x69, c.errors, c.bits);
      ADD_FAILURE() << c.message;
    } catch (const EsgRSCoderError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(TsgRSCoder(0x69, 8).DataLength(), 239);
  EXPECT_EQ(TsgRSCoder(0x1D, 2).DataLength(), 251);
}

TEST(RSCoder, DecodesInterleavedCodewords) {
  const TsgRSCoder& coder = DataPageCoder();
  std::mt19937 rng(7);
  TBytes data(3 * 251);
  for (std::uint8_t& b : data) b = static_cast<std::uint8_t>(rng());
  TBytes stored = Interleave(coder, data, 3);
  // Two wrong bytes in each codeword: codeword j holds stored bytes j + 3i.
  for (size_t j = 0; j < 3; ++j)
    for (size_t i : {size_t{5}, size_t{200}}) stored[j + 3 * i] ^= 0x5A;

  TBytes out(700, 0);  // fewer bytes wanted than the codewords hold
  EXPECT_EQ(coder.DecodeInterleaved(out, stored, 3), 700u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));

  // Input that ends inside the second codeword gives the first only.
  TBytes first(3 * 251, 0);
  EXPECT_EQ(coder.DecodeInterleaved(first, std::span(stored).first(stored.size() - 2), 3), 251u);
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + 251, data.begin()));

  // Nine wrong bytes in the second codeword are too many for t = 8 (with
  // t = 2 a third of the patterns beyond it would land on another codeword).
  const TsgRSCoder& strong = SystemPageCoder();
  TBytes head = Interleave(strong, data, 3);
  for (size_t i = 0; i < 9; ++i) head[1 + 3 * (10 * i)] ^= static_cast<std::uint8_t>(0x11 * (i + 1));
  try {
    strong.DecodeInterleaved(out, head, 3);
    ADD_FAILURE() << "no error";
  } catch (const EsgRSCoderError& e) {
    EXPECT_STREQ(e.what(), "RS decoder error. DWG file is corrupted!");
  }
}

}  // namespace
}  // namespace kestrane
