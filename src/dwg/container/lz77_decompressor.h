// The LZ77 decompressor of the pages of DWG 2004 and later containers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrane {

// What the decoder does when the stream would write past the output.
enum class TdwgOutputEnd : std::uint8_t {
  Exact,  // the page is damaged: EReadError (pages of 2010 and later files)
  Cut,    // the output is the stream's first bytes: decoding stops when it is
          // full (pages of 2004 files, whose sections may be shorter than
          // their last page)
};

// Decodes one compressed page into `out` and returns the bytes written. The
// stream is a run of literal runs and back-references ended by the input or
// the end mark 0x11 0x00 0x00. A literal run that passes the input, a match
// that reaches before the start of the output, or (Exact) a write past its
// end raise EReadError "DWG file header is corrupted: ..."; an end mark
// without its two zero bytes raises EdwgError "Unexpected error has occurred
// while DWG file decompressing".
std::size_t DecompressPage(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                           TdwgOutputEnd end = TdwgOutputEnd::Exact);

}  // namespace kestrane
