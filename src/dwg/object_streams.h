// The read positions of one object or header section: main data, and from 2007 on its string and handle streams.
#pragma once

#include <string>

#include "dwg/bit_reader.h"

namespace kestrane {

// From 2007 on the texts of an object are kept in a string stream at the end
// of its data and its handle references in a handle stream after the data.
// Before 2007 both are read from the main data.
class TdwgStreams {
 public:
  TdwgStreams(const TdwgBitReader& reader, TsgCADFileVersion version, int codePage, TdwgBitPos main)
      : Main(main), Str(main), Hdl(main), StrEnd(main), r_(reader), version_(version), codePage_(codePage) {}

  TdwgBitPos Main;
  TdwgBitPos Str;
  TdwgBitPos Hdl;
  TdwgBitPos StrEnd;  // end of the string stream

  // Places the string and handle streams of data that starts at `dataStart`
  // and holds `dataBits` bits: the handle stream follows the data; the last
  // bit of the data tells whether a string stream is there, and the 16 bits
  // before it (or 32, when the high bit of the first 16 is set) give its size
  // in bits, counted back from that size field.
  void Locate(TdwgBitPos dataStart, std::uint64_t dataBits) {
    if (dataBits == 0) r_.FailAt(dataStart >> 3, "data of 0 bits");
    Hdl = dataStart + dataBits;
    const TdwgBitPos flag = dataStart + dataBits - 1;
    TdwgBitPos p = flag;
    if (!r_.ReadB(p)) {
      Str = StrEnd = flag;
      return;
    }
    if (flag < dataStart + 16) r_.FailAt(flag >> 3, "a string stream size outside the data");
    p = flag - 16;
    std::uint64_t size = static_cast<std::uint16_t>(r_.ReadRS(p));
    std::uint64_t field = 16;
    if (size & 0x8000) {
      if (flag < dataStart + 32) r_.FailAt(flag >> 3, "a string stream size outside the data");
      p = flag - 32;
      const std::uint64_t high = static_cast<std::uint16_t>(r_.ReadRS(p));
      size = (size & 0x7FFF) | (high << 15);
      field = 32;
    }
    StrEnd = flag - field;
    if (size > StrEnd - dataStart) r_.FailAt(flag >> 3, "a string stream larger than its data");
    Str = StrEnd - size;
  }

  bool HasStreams() const { return version_ >= acR2007; }

  // A text field: TV in the main data before 2007, TU in the string stream from.
  std::string ReadText() { return HasStreams() ? r_.ReadTU(Str, codePage_) : r_.ReadTV(Main); }

  // A text written with control characters (multiline text contents,
  // tolerance texts), in the caret form the model keeps: tab "^I", line feed
  // "^J"; a trailing NUL is dropped.
  std::string ReadTextEscaped() {
    const std::string raw = ReadText();
    std::string out;
    out.reserve(raw.size());
    for (const char c : raw) {
      if (c == '\t') out += "^I";
      else if (c == '\n') out += "^J";
      else out += c;
    }
    if (!out.empty() && out.back() == '\0') out.pop_back();
    return out;
  }

  // A handle reference: in the main data before 2007, in the handle stream from.
  THandle ReadHandle(THandle ref = 0, unsigned* code = nullptr) {
    return r_.ReadH(HasStreams() ? Hdl : Main, ref, code);
  }

  TsgColorCAD ReadCMC(TdwgColorNames* names = nullptr) {
    return r_.ReadCMC(Main, version_, [this] { return ReadText(); }, names);
  }

  const TdwgBitReader& Reader() const { return r_; }
  TsgCADFileVersion Version() const { return version_; }
  int CodePage() const { return codePage_; }

 private:
  const TdwgBitReader& r_;
  TsgCADFileVersion version_;
  int codePage_;
};

}  // namespace kestrane
