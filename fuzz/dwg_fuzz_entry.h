// Entry points that run one untrusted buffer through the DWG readers: whole files of each reader path and the decoders alone.
#pragma once

#include <string>
#include <string_view>

namespace kestrane::fuzz {

// The reader paths of DWG files, each named by the version texts that lead to it.
enum class TDwgReaderPath {
  R2000,   // "AC1015", "AC1014", "AC1012": section locators and the object map
  Paged,   // "AC1018", "AC1024", "AC1027", "AC1032": paged containers with data storage
  R2007,   // "AC1021": the Reed-Solomon coded container
  Legacy,  // "AC1009", "AC1006", "AC1004", "AC2.10": files before R13
};

// Loads `data` as a whole DWG file through the image's load path, then writes
// the drawing as DXF 2013 and R12 into memory. A load that fails with the
// drawing errors (EsgError and its kinds) is a clean outcome; any other
// exception escapes and is a fault.
void LoadAndWriteDwg(std::string_view data);

// Puts a version text of `path` in front of the bytes and loads the result
// as LoadAndWriteDwg does, so that every input gets past the version check.
// Paths with more than one version text take the first byte of `data` to
// pick it (its value modulo their count, in the order listed above) and the
// rest as the bytes behind the version text; R2007 takes all of `data`.
void LoadDwgBehindVersion(std::string_view data, TDwgReaderPath path);

// The version text a byte picks for `path`, and the input that
// LoadDwgBehindVersion turns into `file` (empty when `file` starts with no
// version text of the path): the seeds are made from whole files with it.
std::string_view VersionTextOf(TDwgReaderPath path, unsigned char pick);
std::string InputForFile(std::string_view file, TDwgReaderPath path);

// The decoders alone. Each takes its parameters from the first bytes and the
// stream from the rest:
// - Lz77Page: byte 0 bit 0 picks the output end (0 exact, 1 cut), bytes 1-2
//   the output size (little-endian); the page decompressor of 2004 and later.
// - Dwg2007Stream: bytes 0-1 the output size; the decompressor of 2007 pages.
// - ReedSolomon: byte 0 bit 0 picks the coder (0 data pages, 1 system pages),
//   byte 1 the codeword count (1 to 256), bytes 2-3 the output size; the rest
//   is decoded interleaved, and its first 255 bytes once more as one block.
// - DataStorage: all of `data` is the data-storage section of a 2013 file;
//   the bytes of every record it finds are read.
void DecodeLz77Page(std::string_view data);
void DecodeDwg2007Stream(std::string_view data);
void DecodeReedSolomon(std::string_view data);
void ReadDataStorage(std::string_view data);

}  // namespace kestrane::fuzz
