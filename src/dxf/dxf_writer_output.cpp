// Buffered output of DXF text files: group code lines, the number form, handles, late patches.
#include "dxf/dxf_writer_output.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "model/model_error.h"

namespace kestrane {

// Turns reals and handles into DXF text and passes the output through a memory buffer to the
// stream. AppendDxfReal and AppendDxfHandle append to the string they are given and leave flushing
// to TDxfOutput. There, flushed_ plus the size of the buffer is the current position, which lets
// Patch tell whether earlier bytes are still in memory or have to be overwritten in the stream.
bool AppendDxfReal(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.push_back('0');
    return false;
  }
  if (value == 0) {
    out.push_back('0');
    return true;
  }
  // Round to 15 significant digits: d.dddddddddddddde±X
  char sci[40];
  const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
  const std::string_view s(sci, static_cast<std::size_t>(res.ptr - sci));
  const std::size_t e = s.find('e');
  std::size_t pos = 0;
  if (s[0] == '-') {
    out.push_back('-');
    pos = 1;
  }
  char digits[16];
  std::size_t n = 0;
  for (std::size_t i = pos; i < e; ++i)
    if (s[i] != '.') digits[n++] = s[i];
  while (n > 1 && digits[n - 1] == '0') --n;
  int exp10 = 0;
  // std::from_chars accepts a minus sign but no plus sign, so the "+" of "e+03" is stepped over.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp10);
  const int x = exp10 + 1;  // digits before the decimal point
  // 1234.5 has the digits 12345 and x = 4, which gives "1234.5"; 0.0001 has x = -3, so three zeros
  // follow "0."; 1E15 has x = 16 and takes the exponent form.
  if (x >= -3 && x <= 15) {
    if (x <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-x), '0');
      out.append(digits, n);
    } else if (static_cast<std::size_t>(x) >= n) {
      out.append(digits, n);
      out.append(static_cast<std::size_t>(x) - n, '0');
    } else {
      out.append(digits, static_cast<std::size_t>(x));
      out.push_back('.');
      out.append(digits + x, n - static_cast<std::size_t>(x));
    }
    return true;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits + 1, n - 1);
  }
  out.push_back('E');
  char expText[8];
  const auto r = std::to_chars(expText, expText + sizeof expText, x - 1);
  out.append(expText, r.ptr);
  return true;
}

void AppendDxfHandle(std::string& out, THandle handle) {
  // Sixteen hexadecimal digits hold the largest 64-bit handle.
  char text[17];
  const auto r = std::to_chars(text, text + sizeof text, handle, 16);
  for (char* p = text; p != r.ptr; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  out.append(text, r.ptr);
}

// Positions count from where the stream stood at construction, so the DXF text may start behind
// other data.
TDxfOutput::TDxfOutput(std::ostream& stream) : stream_(stream), start_(stream.tellp()) {
  buffer_.reserve(kBufferSize + 4096);
}

TDxfOutput::~TDxfOutput() {
  try {
    Flush();
  } catch (...) {
    // Destruction during unwinding: the first error is the one reported.
  }
}

void TDxfOutput::Code(int code) {
  char text[12];
  const auto r = std::to_chars(text, text + sizeof text, code);
  const auto len = r.ptr - text;
  for (auto i = len; i < 3; ++i) buffer_.push_back(' ');
  buffer_.append(text, r.ptr);
  buffer_ += "\r\n";
}

void TDxfOutput::Flush() {
  if (buffer_.empty()) return;
  stream_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  flushed_ += buffer_.size();
  buffer_.clear();
  if (!stream_) throw EsgError("Cannot write the DXF output");
}

void TDxfOutput::Patch(std::uint64_t position, std::string_view bytes) {
  // The whole range is still in memory, so no seek is needed.
  if (position >= flushed_) {
    buffer_.replace(static_cast<std::size_t>(position - flushed_), bytes.size(), bytes);
    return;
  }
  // A range that starts in flushed bytes may run on into the buffer, so the buffer goes out first
  // and the whole range then lies in the stream.
  Flush();
  if (start_ == std::streampos(-1)) throw EsgError("The DXF output cannot be patched: not seekable");
  stream_.seekp(start_ + static_cast<std::streamoff>(position));
  stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Back to the end of the output, or the next Flush would overwrite what follows the patch.
  stream_.seekp(start_ + static_cast<std::streamoff>(flushed_));
  if (!stream_) throw EsgError("Cannot write the DXF output");
}

}  // namespace kestrane
