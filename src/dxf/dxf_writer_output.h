// Buffered output of DXF text files: group code lines, the number form, handles, late patches.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "model/types.h"

namespace kestrane {

// Appends a real in the DXF general form: 15 significant digits, trailing zeros
// dropped, plain notation for decimal exponents -3..15 (0.0001 up to below 1E15),
// else "1.2345E-5" / "2.5E20". Always "." whatever the locale. Returns false for
// NaN and infinities, which are written as 0.
bool AppendDxfReal(std::string& out, double value);

// Appends a handle in upper-case hexadecimal without leading zeros, all 64 bits.
void AppendDxfHandle(std::string& out, THandle handle);

// All output of a DXF file goes through one 1 MiB buffer; each line ends in CR LF.
class TDxfOutput {
 public:
  static constexpr std::size_t kBufferSize = 1 << 20;

  explicit TDxfOutput(std::ostream& stream);
  ~TDxfOutput();
  TDxfOutput(const TDxfOutput&) = delete;
  TDxfOutput& operator=(const TDxfOutput&) = delete;

  // The group code right-aligned in three characters ("  0", " 10", "1001").
  void Code(int code);
  void Raw(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize) Flush();
  }
  void EndLine() { Raw("\r\n"); }
  std::string& Buffer() { return buffer_; }
  void Commit() {
    if (buffer_.size() >= kBufferSize) Flush();
  }

  // Bytes written so far (flushed or still buffered).
  std::uint64_t Position() const { return flushed_ + buffer_.size(); }
  // Overwrites bytes written earlier at `position` with text of the same length.
  void Patch(std::uint64_t position, std::string_view bytes);
  void Flush();

 private:
  std::ostream& stream_;
  std::string buffer_;
  std::uint64_t flushed_ = 0;
  std::streampos start_;
};

}  // namespace kestrane
