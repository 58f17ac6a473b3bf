// Test fixtures: DWG objects of R13 to 2000 files built in memory (entities with their common data and handles, application records) and whole files that hold them.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bit_writer.h"
#include "dwg_fixtures.h"

namespace kestrane::testing {

// Appends the bits of `from`.
inline void AppendBits(TBitWriter& to, const TBitWriter& from) {
  const std::vector<std::uint8_t>& d = from.Data();
  for (std::uint64_t i = 0; i < from.BitCount(); ++i) to.Bits((d[i / 8] >> (7 - i % 8)) & 1, 1);
}

// An object's bytes: its MS size, its data (padded to whole bytes) and a CRC.
inline std::string ObjectBytes(const std::string& data) {
  std::string out;
  std::uint32_t size = static_cast<std::uint32_t>(data.size());
  do {
    std::uint32_t word = size & 0x7FFF;
    size >>= 15;
    if (size) word |= 0x8000;
    out += static_cast<char>(word & 0xFF);
    out += static_cast<char>(word >> 8);
  } while (size);
  return out + data + std::string("\xC0\xC1", 2);
}

// One extended-data block: its size is that of `bytes` unless given.
struct TXDataFixture {
  std::uint64_t App;
  std::string Bytes;
  std::int32_t Size = -1;
};

// An entity: common data, the kind's fields, common handles and the kind's handles.
struct TEntityFixture {
  int Type = 19;
  std::uint64_t Handle = 0x40;
  TsgCADFileVersion Version = acR2000;
  unsigned Mode = 2;              // 0 owner by handle, 1 paper space, 2 model space
  std::uint64_t Owner = 0;        // with mode 0
  bool NoLinks = true;
  std::uint64_t Prev = 0, Next = 0;  // with NoLinks false
  int Color = 256;
  std::int64_t TrueColor = -1;    // 2004 on: 0xRRGGBB after the colour flags
  unsigned LineWeight = 29;       // index, 2000 on
  std::vector<TXDataFixture> XData{};
  std::function<void(TBitWriter&)> Data{};    // the kind's fields
  std::function<void(TBitWriter&)> Handles{}; // the kind's handles
  std::int64_t DataBitsChange = 0;           // added to the data size the object gives
};

inline std::string EntityObject(const TEntityFixture& e) {
  const bool r2000 = e.Version >= acR2000;
  TBitWriter head, body, handles;
  head.BS(e.Type);
  TBitWriter* w = r2000 ? &body : &head;
  w->H(e.Handle);
  for (const TXDataFixture& x : e.XData) {
    w->BS(x.Size >= 0 || x.Size < -1 ? x.Size : static_cast<std::int32_t>(x.Bytes.size()));
    w->H(x.App);
    w->Bytes(x.Bytes);
  }
  w->BS(0);
  w->B(false);  // no graphics
  // R13 and R14 give the data size after the graphics bit: what follows goes to the body.
  body.BB(e.Mode);
  body.BL(0);  // reactors
  if (!r2000) body.B(true);  // linetype by layer
  body.B(e.NoLinks);
  if (e.Version >= acR2004 && e.TrueColor >= 0) {
    body.BS(0x8000 | (e.Color & 0x0FFF));
    body.BL(0xC2000000 | e.TrueColor);
  } else {
    body.BS(e.Color);
  }
  body.BD(1.0);  // linetype scale
  if (r2000) body.BB(0);  // linetype by layer
  if (r2000) body.BB(0);  // plot style by layer
  body.BS(0);             // visible
  if (r2000) body.RC(static_cast<std::uint8_t>(e.LineWeight));
  if (e.Data) e.Data(body);
  if (e.Mode == 0) handles.H(e.Owner, 4);
  if (e.Version < acR2004) handles.H(0, 3);  // no extended dictionary (from 2004 its bit says so)
  if (!r2000) handles.H(0, 5);  // layer
  if (!e.NoLinks) handles.H(e.Prev, 4), handles.H(e.Next, 4);
  if (r2000) handles.H(0, 5);  // layer
  if (e.Handles) e.Handles(handles);
  const std::int64_t bits =
      static_cast<std::int64_t>(head.BitCount() + 32 + body.BitCount()) + e.DataBitsChange;
  TBitWriter all;
  AppendBits(all, head);
  all.RL(bits);
  AppendBits(all, body);
  AppendBits(all, handles);
  return ObjectBytes(all.Text());
}

// An APPID record of 2000 named `name`.
inline std::string AppIdObject(std::uint64_t handle, const std::string& name) {
  TBitWriter w;
  w.BS(67);
  w.RL(0);
  w.H(handle);
  w.BS(0);   // no extended data
  w.BL(0);   // reactors
  w.TV(name);
  w.B(false), w.BS(0), w.B(false);  // flags and external reference index
  w.RC(0);
  w.H(0, 4), w.H(0, 3), w.H(0, 5);  // owner, extended dictionary, external reference
  return ObjectBytes(w.Text());
}

struct TObjectFixture {
  std::uint64_t Handle;
  std::string Bytes;     // as ObjectBytes gives them
  std::int64_t Location = -1;  // a location of its own instead of where the bytes are placed
};

// A whole file: the sections of DwgFile, the objects between the classes and
// the object map, and the map of their handles and locations.
inline std::string DwgFileWithObjects(const THeaderFixture& header, std::vector<TObjectFixture> objects,
                                      const std::vector<TClassFixture>& classes = {}) {
  const std::string hdr = HeaderSection(header), cls = ClassesSection(classes);
  const size_t sections = 5;
  const std::int64_t blobStart = static_cast<std::int64_t>(25 + 9 * sections + 18 + hdr.size() + cls.size());
  std::string blob;
  std::vector<std::pair<std::uint64_t, std::int64_t>> at;
  for (const TObjectFixture& o : objects) {
    at.emplace_back(o.Handle, o.Location >= 0 ? o.Location : blobStart + static_cast<std::int64_t>(blob.size()));
    blob += o.Bytes;
  }
  std::sort(at.begin(), at.end());
  // Pairs are offsets from the pair before, blocks of at most 100 pairs.
  std::vector<std::vector<std::pair<std::uint64_t, std::int64_t>>> blocks;
  for (size_t i = 0; i < at.size(); ++i) {
    if (i % 100 == 0) blocks.emplace_back();
    const bool first = i % 100 == 0;
    blocks.back().emplace_back(at[i].first - (first ? 0 : at[i - 1].first),
                               at[i].second - (first ? 0 : at[i - 1].second));
  }
  const char* text = header.Version == acR13 ? "AC1012" : header.Version == acR14 ? "AC1014" : "AC1015";
  return DwgFile(text, 30,
                 {{0, hdr}, {1, cls}, {3, blob}, {2, ObjectMapSection(blocks)}, {4, std::string("\x01\x00\x00\x00", 4)}});
}

}  // namespace kestrane::testing
