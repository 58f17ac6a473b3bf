// Buffered output of DXF text files: group code lines, the number form, handles, late patches.
#pragma once

#include <cstdint>
#include <future>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/core/types.h"

namespace kestrane {

// The longest text FormatDxfReal writes ("-1.23456789012345E-308").
constexpr std::size_t kMaxDxfRealLength = 24;

// Writes a real in the DXF general form at `out` (room for kMaxDxfRealLength
// characters) and returns its length: 15 significant digits, trailing zeros
// dropped, plain notation for decimal exponents -4..14 (0.0001 up to below
// 1E15), else "1.2345E-5" / "2.5E20"; "0" for -0. Always "." whatever the
// locale. NaN and infinities are written as 0 with `finite` false.
std::size_t FormatDxfReal(char* out, double value, bool& finite);

// The same appended to a string; returns false for NaN and infinities.
bool AppendDxfReal(std::string& out, double value);

// Appends a handle in upper-case hexadecimal without leading zeros, all 64 bits.
void AppendDxfHandle(std::string& out, THandle handle);
// The same written at `out` (room for 16 characters); returns its length.
std::size_t FormatDxfHandle(char* out, THandle handle);

// All output of a DXF file goes through 1 MiB buffers; each line ends in CR LF.
// Writers put a whole group (code line and value line) in at once: Reserve
// gives room for it, Advance takes what was written. A full buffer goes to the
// stream on a second thread while the next one fills; Flush waits for it.
class TDxfOutput {
 public:
  static constexpr std::size_t kBufferSize = 1 << 20;
  // The most one Reserve may ask for.
  static constexpr std::size_t kMaxReserve = 4096;
  // The longest code line ("-1234567890\r\n" at worst).
  static constexpr std::size_t kMaxCodeLength = 14;

  explicit TDxfOutput(std::ostream& stream);
  ~TDxfOutput();
  TDxfOutput(const TDxfOutput&) = delete;
  TDxfOutput& operator=(const TDxfOutput&) = delete;

  // The group code right-aligned in three characters ("  0", " 10", "1001").
  void Code(int code) { Advance(PutCode(Reserve(kMaxCodeLength), code)); }
  // Writes the code line at `at` and returns its end.
  static char* PutCode(char* at, int code);
  void Raw(std::string_view bytes);
  void EndLine() {
    char* p = Reserve(2);
    p[0] = '\r';
    p[1] = '\n';
    Advance(p + 2);
  }

  // Room for `size` bytes (at most kMaxReserve) at the end of the output.
  char* Reserve(std::size_t size) {
    if (used_ + size > buffer_.size()) HandOn();
    return buffer_.data() + used_;
  }
  // Takes the bytes written from the last Reserve up to `end`.
  void Advance(char* end) {
    used_ = static_cast<std::size_t>(end - buffer_.data());
    if (used_ >= kBufferSize) HandOn();
  }

  // Bytes written so far (flushed or still buffered).
  std::uint64_t Position() const { return flushed_ + used_; }
  // Overwrites bytes written earlier at `position` with text of the same length.
  void Patch(std::uint64_t position, std::string_view bytes);
  // Everything written so far is in the stream when it returns.
  void Flush();

 private:
  // Starts writing the filled buffer and continues in the other one.
  void HandOn();
  // Waits for the buffer being written; throws when the stream failed.
  void Wait();

  std::ostream& stream_;
  std::vector<char> buffer_;
  std::vector<char> spare_;  // the buffer being written, or free
  std::future<void> writing_;
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;
  std::streampos start_;
};

}  // namespace kestrane
