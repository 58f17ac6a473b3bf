// Entry points that run one untrusted buffer through the DWG readers: whole files of each reader path and the decoders alone.
#include "dwg_fuzz_entry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "dwg/container/dwg2007_decompressor.h"
#include "dwg/container/lz77_decompressor.h"
#include "dwg/container/rs_coder.h"
#include "dwg/container/segmented_file.h"
#include "dwg/dwg_image.h"
#include "dxf_fuzz_entry.h"
#include "model/core/converter.h"
#include "model/core/model_error.h"

namespace kestrane::fuzz {

namespace {

// Each function turns one byte buffer into a run of DWG code. Whole-file inputs get a version text
// in front, are loaded into an image, and a loaded drawing goes on to the DXF writers. Decoder
// inputs skip the image: leading bytes supply parameters such as the output size, and the rest is
// the stream. InputForFile goes the other way, cutting a real file down to the input that rebuilds
// it. Both directions share the VersionTexts tables, and the functions keep no state between
// calls.
constexpr std::size_t kVersionTextSize = 6;

// The order is part of the input format: moving a text changes which version the first byte of a
// saved input picks. Each text must be kVersionTextSize characters long, since InputForFile cuts
// off that many.
std::span<const std::string_view> VersionTexts(TDwgReaderPath path) {
  static constexpr std::string_view kR2000[] = {"AC1015", "AC1014", "AC1012"};
  static constexpr std::string_view kPaged[] = {"AC1018", "AC1024", "AC1027", "AC1032"};
  static constexpr std::string_view kR2007[] = {"AC1021"};
  static constexpr std::string_view kLegacy[] = {"AC1009", "AC1006", "AC1004", "AC2.10"};
  switch (path) {
    case TDwgReaderPath::R2000: return kR2000;
    case TDwgReaderPath::Paged: return kPaged;
    case TDwgReaderPath::R2007: return kR2007;
    case TDwgReaderPath::Legacy: return kLegacy;
  }
  return kR2000;
}

std::span<const std::uint8_t> Bytes(std::string_view data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// A little-endian 16-bit parameter at `at`, 0 when the input is shorter.
std::size_t Size16(std::string_view data, std::size_t at) {
  if (data.size() < at + 2) return 0;
  // The casts to unsigned stop bytes from 0x80 up from sign-extending into the high bits. Bytes 2C
  // 01 give 0x2C | 0x01 << 8 = 300; the largest result is 65535, which bounds the output buffers.
  return static_cast<std::uint8_t>(data[at]) | (std::size_t{static_cast<std::uint8_t>(data[at + 1])} << 8);
}

std::string_view Rest(std::string_view data, std::size_t from) { return data.size() > from ? data.substr(from) : ""; }

}  // namespace

void LoadAndWriteDwg(std::string_view data) {
  TsgDWGImage image;
  try {
    image.LoadFromStream(data);
  } catch (const EsgError&) {
    return;
  }
  // Outside the try because WriteDxfToMemory handles drawing errors for each save itself.
  WriteDxfToMemory(image);
}

std::string_view VersionTextOf(TDwgReaderPath path, unsigned char pick) {
  const std::span<const std::string_view> texts = VersionTexts(path);
  return texts[pick % texts.size()];
}

void LoadDwgBehindVersion(std::string_view data, TDwgReaderPath path) {
  const bool picks = VersionTexts(path).size() > 1;
  std::string file;
  if (picks) {
    if (data.empty()) return;
    file.reserve(kVersionTextSize + data.size() - 1);
    // With Paged, a first byte of 5 picks 5 % 4 = 1, "AC1024", and that byte is dropped from the
    // file.
    file.append(VersionTextOf(path, static_cast<unsigned char>(data[0]))).append(data.substr(1));
  } else {
    file.reserve(kVersionTextSize + data.size());
    file.append(VersionTextOf(path, 0)).append(data);
  }
  LoadAndWriteDwg(file);
}

std::string InputForFile(std::string_view file, TDwgReaderPath path) {
  const std::span<const std::string_view> texts = VersionTexts(path);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!file.starts_with(texts[i])) continue;
    std::string input;
    // The index is below the count, so the modulo in VersionTextOf gives it back unchanged: an
    // "AC1024" file becomes byte 1 plus everything after its version text.
    if (texts.size() > 1) input += static_cast<char>(i);
    input.append(file.substr(kVersionTextSize));
    return input;
  }
  return {};
}

void DecodeLz77Page(std::string_view data) {
  if (data.empty()) return;
  const TdwgOutputEnd end = (data[0] & 1) ? TdwgOutputEnd::Cut : TdwgOutputEnd::Exact;
  std::vector<std::uint8_t> out(Size16(data, 1));
  try {
    DecompressPage(Bytes(Rest(data, 3)), out, end);
  } catch (const EsgError&) {
  }
}

void DecodeDwg2007Stream(std::string_view data) {
  std::vector<std::uint8_t> out(Size16(data, 0));
  TsgDWG2007Decompressor decompressor;
  decompressor.Decompress(Bytes(Rest(data, 2)), out);
  // A second stream through the same decompressor starts from a clean state.
  decompressor.Reset();
  decompressor.Decompress(Bytes(Rest(data, 2)), out);
}

void DecodeReedSolomon(std::string_view data) {
  if (data.size() < 4) return;
  const TsgRSCoder& coder = (data[0] & 1) ? SystemPageCoder() : DataPageCoder();
  // Adding one rules out a count of zero: byte 0 means 1 codeword, byte 255 means 256.
  const std::uint64_t codewords = std::uint64_t{static_cast<std::uint8_t>(data[1])} + 1;
  std::vector<std::uint8_t> out(Size16(data, 2));
  const std::string_view stream = data.substr(4);
  try {
    coder.DecodeInterleaved(out, Bytes(stream), codewords);
  } catch (const EsgError&) {
  }
  if (stream.size() >= TsgRSCoder::kBlockSize) {
    std::array<std::uint8_t, TsgRSCoder::kBlockSize> block{};
    // The block is decoded in a local copy, as the input is a read-only view.
    std::copy_n(stream.begin(), block.size(), block.begin());
    coder.DecodeBlock(block);
  }
}

void ReadDataStorage(std::string_view data) {
  TsgDXFConverter conv;
  TsgSegmentedFile storage(conv, Bytes(data));
  try {
    storage.LoadStorage();
  } catch (const EsgError&) {
    return;
  }
  // The bytes of every record lie in the storage.
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < storage.RecordCount(); ++i) {
    const TdwgDataRecord& r = storage.GetRecord(static_cast<int>(i));
    for (std::uint8_t b : r.Bytes) sum += b;
  }
  // The volatile store makes the sum observable, so the compiler cannot drop the loop that reads
  // the record bytes.
  volatile std::uint64_t keep = sum;
  (void)keep;
}

}  // namespace kestrane::fuzz
