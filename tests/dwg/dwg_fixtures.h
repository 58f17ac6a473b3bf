// Test fixtures: R13 to 2000 DWG files built in memory, with a header section, a classes section and an object map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwg/bit_writer.h"
#include "model/core/types.h"

namespace kestrane::testing {

inline const std::string kHeaderSentinel("\xCF\x7B\x1F\x23\xFD\xDE\x38\xA9\x5F\x7C\x68\xB8\x4E\x6D\x33\x5F", 16);
inline const std::string kClassesSentinel("\x8D\xA1\xC4\xB8\xC4\xA9\xF8\xC5\xC0\xDC\xF4\x5F\xE7\xCF\xB6\x8A", 16);

// The values a built header section carries; every other variable is written
// in its shortest form (0, 0.0, empty texts, null handles).
struct THeaderFixture {
  TsgCADFileVersion Version = acR2000;
  bool TileMode = true;
  std::int32_t AttMode = 1;
  std::int32_t PdMode = 3;
  double LtScale = 2.0;
  double TextSize = 0.25;
  double CeltScale = 0.5;
  std::int32_t CeColor = 5;
  std::uint64_t HandSeed = 0x1F4;
  TFPoint ExtMin{1, 2, 3};
  TFPoint ExtMax{10, 20, 30};
  double DimTxt = 3.5;
  std::int32_t DimTad = 1;
  std::string DimBlk = "_DOT", DimBlk1, DimBlk2 = "Oblique";  // R13 and R14 keep arrows by name
  std::int32_t DimClrT = 3;
  std::int32_t CelWeightIndex = 8;  // 0.30 mm
  std::int32_t InsUnits = 6;
  std::uint64_t ModelSpaceRecord = 0x1F;
};

// Writes the variables of the header section in file order.
inline std::string HeaderSection(const THeaderFixture& f) {
  const TsgCADFileVersion v = f.Version;
  const bool r14 = v <= acR14, r2000 = v >= acR2000;
  TBitWriter w;
  auto bits = [&w](int n) {
    for (int i = 0; i < n; ++i) w.B(false);
  };
  auto bs = [&w](int n) {
    for (int i = 0; i < n; ++i) w.BS(0);
  };
  auto bd = [&w](int n) {
    for (int i = 0; i < n; ++i) w.BD(0);
  };
  bd(4);
  for (int i = 0; i < 4; ++i) w.TV("");
  w.BL(24), w.BL(0);
  if (r14) w.BS(0);
  w.H(0);  // current viewport entity header
  bits(15);
  if (r14) bits(5);
  w.B(f.TileMode);
  bits(r14 ? 5 : 4);
  bs(r14 ? 2 : 1);
  bs(5);
  if (r14) bs(1);
  w.BS(f.AttMode);
  if (r14) bs(1);
  w.BS(f.PdMode);
  if (r14) bs(1);
  bs(16);
  w.BS(1);  // ISOLINES
  bs(2);
  w.BD(f.LtScale), w.BD(f.TextSize), bd(2), w.BD(0.75) /* FILLETRAD */, bd(2), w.BD(0.125) /* PDSIZE */;
  bd(12);
  w.BD(f.CeltScale);
  w.TV("acad");  // MENUNAME
  for (int i = 0; i < 8; ++i) w.BL(0);
  w.BS(f.CeColor);
  w.H(f.HandSeed);
  for (int i = 0; i < 5; ++i) w.H(0x10 + i);  // current layer, style, linetype, dimstyle, mlinestyle
  if (r2000) w.BD(1);
  for (int space = 0; space < 2; ++space) {
    const double k = space == 0 ? 100 : 1;  // paper space values differ
    w.Point3BD(0, 0, 0);
    w.Point3BD(f.ExtMin.X * k, f.ExtMin.Y * k, f.ExtMin.Z * k);
    w.Point3BD(f.ExtMax.X * k, f.ExtMax.Y * k, f.ExtMax.Z * k);
    w.RD(0), w.RD(0), w.RD(12), w.RD(9), w.BD(0);
    w.Point3BD(0, 0, 0), w.Point3BD(1, 0, 0), w.Point3BD(0, 1, 0);
    w.H(0);
    if (r2000) {
      w.H(0), w.BS(0), w.H(0);
      for (int i = 0; i < 6; ++i) w.Point3BD(0, 0, 0);
    }
  }
  if (r14) {
    bits(2);
    w.B(true), w.B(false), w.B(true), w.B(false), w.B(true);  // DIMTIH, DIMTOH, DIMSE1, DIMSE2, DIMALT
    bits(1);
    w.B(true), w.B(false);  // DIMSAH, DIMTIX
    w.B(false), w.RC(2), w.RC(0);
    w.B(true), w.B(false);  // DIMSD1, DIMSD2
    w.RC(0), w.RC(0), w.RC(0), w.B(false), w.RC(0), w.RC(0), w.RC(0);
    w.RC(static_cast<std::uint8_t>(f.DimTad));
    bs(2);
    w.BS(2);  // DIMDEC
    bs(3);
    w.H(0x11);
  } else {
    w.TV("<> mm"), w.TV("[]");  // DIMPOST, DIMAPOST
  }
  w.BD(1), w.BD(0.18), w.BD(0.0625), w.BD(0.38), w.BD(0.18), bd(4);
  if (r2000) {
    bits(2);
    w.B(true), w.B(false), w.B(true), w.B(false);  // DIMTIH, DIMTOH, DIMSE1, DIMSE2
    w.BS(f.DimTad);
    bs(2);
  }
  w.BD(f.DimTxt), w.BD(0.09), w.BD(0), w.BD(25.4), w.BD(1), bd(2), w.BD(0.09);
  if (r2000) {
    w.BD(0), w.B(true), w.BS(2), w.B(false), w.B(true), w.B(false), w.B(false);  // ... DIMALT, DIMSAH, DIMTIX
  } else {
    w.TV("<> mm"), w.TV("[]"), w.TV(f.DimBlk), w.TV(f.DimBlk1), w.TV(f.DimBlk2);
  }
  w.BS(0), w.BS(256), w.BS(f.DimClrT);
  if (r2000) {
    w.BS(0), w.BS(2) /* DIMDEC */, bs(9), w.B(true), w.B(false), bs(4), w.B(false), w.BS(0);
    for (int i = 0; i < 5; ++i) w.H(0);
    w.BS(-2), w.BS(25);  // DIMLWD by block, DIMLWE 0.25 mm
  }
  for (int i = 0; i < 13; ++i) w.H(0x01 + i);  // table controls and dictionaries
  if (r2000) {
    bs(2), w.TV(""), w.TV("");
    w.H(0x1A), w.H(0), w.H(0);
    w.BL(f.CelWeightIndex | 0x100);  // higher flag bits are other variables
    w.BS(f.InsUnits);
    w.BS(3), w.H(0x0F);  // plot style by handle
    w.TV(""), w.TV("");
  }
  w.H(0x1E), w.H(f.ModelSpaceRecord), w.H(0x14), w.H(0x15), w.H(0x16);

  const std::string data = w.Text();
  TBitWriter size;
  size.RL(static_cast<std::int64_t>(data.size()));
  return kHeaderSentinel + size.Text() + data + std::string("\0\0", 2) + std::string(16, '\x55');
}

// One class record.
struct TClassFixture {
  std::int32_t Number;
  std::string DxfName;
  std::string CppName = "AcDbThing";
  std::int32_t ItemClassId = 0x1F3;
};

inline std::string ClassesSection(const std::vector<TClassFixture>& classes) {
  TBitWriter w;
  for (const TClassFixture& c : classes) {
    w.BS(c.Number), w.BS(0), w.TV("ObjectDBX Classes"), w.TV(c.CppName), w.TV(c.DxfName), w.B(false);
    w.BS(c.ItemClassId);
  }
  const std::string data = w.Text();
  TBitWriter size;
  size.RL(static_cast<std::int64_t>(data.size()));
  return kClassesSentinel + size.Text() + data + std::string("\0\0", 2) + std::string(16, '\x55');
}

// Object map blocks: pairs of handle and location offsets, a big-endian size
// that counts itself, a CRC; an empty block of size 2 at the end.
inline std::string ObjectMapSection(const std::vector<std::vector<std::pair<std::uint64_t, std::int64_t>>>& blocks) {
  std::string out;
  for (const auto& block : blocks) {
    std::string pairs;
    for (const auto& [handle, location] : block) {
      for (std::uint64_t h = handle;;) {  // unsigned modular char
        const auto b = static_cast<char>(h & 0x7F);
        h >>= 7;
        if (h == 0) {
          pairs += b;
          break;
        }
        pairs += static_cast<char>(b | 0x80);
      }
      const bool negative = location < 0;
      for (std::uint64_t l = negative ? -location : location;;) {  // signed modular char
        if (l < 0x40) {
          pairs += static_cast<char>(l | (negative ? 0x40 : 0));
          break;
        }
        pairs += static_cast<char>((l & 0x7F) | 0x80);
        l >>= 7;
      }
    }
    const size_t size = pairs.size() + 2;
    out += static_cast<char>(size >> 8);
    out += static_cast<char>(size & 0xFF);
    out += pairs + std::string("\xAA\xBB", 2);
  }
  return out + std::string("\x00\x02\xAA\xBB", 4);
}

// A section placed in a built file under a locator record number.
struct TSectionFixture {
  std::uint8_t Number;
  std::string Data;
};

// The fixed header (version text, DWGCODEPAGE, locator records) followed by the sections.
inline std::string DwgFile(const std::string& version, int codePage, const std::vector<TSectionFixture>& sections) {
  std::string head = version.substr(0, 6);
  head.resize(13, '\0');
  TBitWriter fixed;
  fixed.RL(0);   // preview address
  fixed.RS(0);   // unknown
  fixed.RS(codePage);
  fixed.RL(static_cast<std::int64_t>(sections.size()));
  head += fixed.Text();
  size_t at = head.size() + 9 * sections.size() + 2 + 16;
  TBitWriter locators;
  for (const TSectionFixture& s : sections) {
    locators.RC(s.Number), locators.RL(static_cast<std::int64_t>(at)), locators.RL(static_cast<std::int64_t>(s.Data.size()));
    at += s.Data.size();
  }
  std::string file = head + locators.Text() + std::string("\0\0", 2) + std::string(16, '\x95');
  for (const TSectionFixture& s : sections) file += s.Data;
  return file;
}

// A whole R13 to 2000 file: header, classes, object map and measurement.
inline std::string DwgFile(const THeaderFixture& header, const std::vector<TClassFixture>& classes = {},
                           int codePage = 30) {
  const char* text = header.Version == acR13 ? "AC1012" : header.Version == acR14 ? "AC1014" : "AC1015";
  return DwgFile(text, codePage,
                 {{0, HeaderSection(header)},
                  {1, ClassesSection(classes)},
                  {2, ObjectMapSection({})},
                  {4, std::string("\x01\x00\x00\x00", 4)}});
}

}  // namespace kestrane::testing
