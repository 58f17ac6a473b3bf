// The DXF group-code stream: a cursor over one in-memory ASCII DXF that yields
// group-code/value pairs, parsing numbers in place without any locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/read/dxf_group_codes.h"
#include "model/core/types.h"

namespace kestrane {

// ASCII DXF pairs. Every line end (CR LF, LF, CR) reads the same; blank lines
// after a value line vanish. Values stay in the caller's buffer: text is
// handed out as views into it and numbers are parsed straight from it.
class TdxfReader {
 public:
  explicit TdxfReader(std::string_view data);
  virtual ~TdxfReader();
  TdxfReader(const TdxfReader&) = delete;
  TdxfReader& operator=(const TdxfReader&) = delete;

  // The current group code.
  int Code = 0;

  // Advances to the next pair. Past the end the pair is code 0 "SEQEND".
  // The ASCII form, nearly every file, is read without an indirect call.
  void Next() {
    if (binary_) NextBinary();
    else NextText();
  }
  // The current value as written (leading and trailing spaces kept).
  std::string_view GetString() { return binary_ ? BinaryString() : value_; }
  std::int32_t GetInteger() {
    return !binary_ && kind_ == TdxfValueKind::vkInteger ? int_ : OtherInteger();
  }
  double GetFloat() { return !binary_ && kind_ == TdxfValueKind::vkFloat ? float_ : OtherFloat(); }
  THandle GetHandle() {
    return !binary_ && kind_ == TdxfValueKind::vkHandle ? handle_ : OtherHandle();
  }

  // True at a code-0 "EOF" pair or once the data is used up.
  bool IsEndOfData() const;
  // True once the data is used up (an "EOF" pair does not count).
  bool AtEnd() const { return atEnd_; }
  // 1-based line of the current value; 0 in binary files.
  int LineNumber() const { return valueLine_; }
  // Byte offset of the current pair within the data.
  size_t PairOffset() const { return static_cast<size_t>(pairStart_ - begin_); }
  size_t Offset() const { return static_cast<size_t>(cur_ - begin_); }
  // Where the current pair starts in the caller's buffer.
  const char* Position() const { return pairStart_; }
  size_t Size() const { return static_cast<size_t>(end_ - begin_); }

  // Malformed numbers read as 0; each is reported here with its line.
  std::vector<std::string> Warnings;

 protected:
  // Sets the synthetic end pair.
  void SetEnd();
  // The binary form's cursor and text values (TdxfBinReader).
  virtual void NextBinary() {}
  virtual std::string_view BinaryString() { return value_; }
  // Values asked for in a kind other than their group's, and binary values.
  virtual std::int32_t OtherInteger();
  virtual double OtherFloat();
  virtual THandle OtherHandle();
  bool binary_ = false;

  const char* begin_;
  const char* end_;
  const char* cur_;
  const char* pairStart_;
  std::string_view value_;  // current value text
  std::int32_t int_ = 0;
  double float_ = 0;
  THandle handle_ = 0;
  TdxfValueKind kind_ = TdxfValueKind::vkText;
  bool atEnd_ = false;
  int valueLine_ = 0;

 private:
  void NextText();
  void Malformed(std::string_view what);
  const char* LineEnd(const char* p) const;
  const char* SkipLineEnds(const char* p);
  const char* PlainNumber(const char* p);
  // The general rules, out of the way of the usual spellings.
  [[gnu::noinline]] const char* GeneralCode(const char* p, std::int32_t& code);
  [[gnu::noinline]] void GeneralValue(const char* p, int code);
  int lines_ = 0;  // line ends consumed so far
};

// Number conversions used by the stream and by readers of text values.
// The whole trimmed text must be a number; '.' or ',' separate the decimals.
bool ParseDxfInteger(std::string_view text, std::int32_t& value);
bool ParseDxfFloat(std::string_view text, double& value);
bool ParseDxfHandle(std::string_view text, THandle& value);
// Spaces and control characters trimmed at both ends.
std::string_view TrimDxfValue(std::string_view text);
// The longest leading part of the trimmed text that is a number ('.' decimals), else 0.
double LeadingDxfFloat(std::string_view text);

}  // namespace kestrane
