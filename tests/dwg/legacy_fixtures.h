// Builds DWG files before R13 byte by byte for tests: the file header, the
// table records, and entity records with their common header.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/core/types.h"

namespace kestrane::legacy_test {

// Little-endian bytes of a record's fields.
struct Bytes {
  std::string s;
  Bytes& RC(int v) { s += static_cast<char>(v & 0xFF); return *this; }
  Bytes& RS(int v) { RC(v); return RC(v >> 8); }
  Bytes& RL(std::uint32_t v) { RS(static_cast<int>(v & 0xFFFF)); return RS(static_cast<int>(v >> 16)); }
  Bytes& RD(double d) {
    const auto u = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i) RC(static_cast<int>(u >> (8 * i)));
    return *this;
  }
  Bytes& P2(double x, double y) { return RD(x).RD(y); }
  Bytes& P3(double x, double y, double z) { return RD(x).RD(y).RD(z); }
  Bytes& Text(std::string_view t) { RS(static_cast<int>(t.size())); s += t; return *this; }
  Bytes& Raw(std::string_view t) { s += t; return *this; }
  Bytes& Zeros(std::size_t n) { s.append(n, '\0'); return *this; }
};

// An entity record: type, flags, RS length, then `body` (which starts with
// the layer index and option word). `length` overrides the computed length.
inline std::string Entity(int type, int flags, const Bytes& body, int length = -1) {
  Bytes b;
  b.RC(type).RC(flags).RS(length >= 0 ? length : static_cast<int>(4 + body.s.size())).Raw(body.s);
  return b.s;
}

// The common header's layer index and option word.
inline Bytes Head(int option = 0, int layer = 0) { return Bytes{}.RS(layer).RS(option); }

inline std::string EndBlk() { return Entity(13, 0, Head()); }
inline std::string SeqEnd() { return Entity(17, 0, Head()); }

// A table record: flags byte and the name field (32 bytes, 34 from R12 on),
// then `fields`; padded to the table's record size by the file.
inline std::string TableRecord(int flags, std::string_view name, const Bytes& fields, bool r12) {
  Bytes b;
  b.RC(flags);
  std::string field(name);
  field.resize(r12 ? 34 : 32, '\0');
  b.Raw(field).Raw(fields.s);
  return b.s;
}

struct Table {
  int RecordSize = 0;
  std::vector<std::string> Records;
};

// A whole file: header, (after R9) the viewport table descriptor at 0x500,
// the entities region, the blocks region with its 32-byte margin, the tables.
struct LegacyFile {
  std::string VersionText = "AC1009";
  TsgCADFileVersion Version = acR12;
  Table Blocks{0, {}}, Layers{0, {}}, LineTypes{0, {}}, VPorts{0, {}};
  std::string BlocksRegion;
  std::string EntitiesRegion;

  bool R12() const { return Version >= acR11; }
  std::string BlockRecord(int flags, std::string_view name, std::uint32_t offset) const {
    return TableRecord(flags, name, Bytes{}.RL(offset), R12());
  }
  std::string Layer(std::string_view name, int color, int lineType = 0) const {
    return TableRecord(0, name, Bytes{}.RS(color).RS(lineType), R12());
  }
  std::string LineType(std::string_view name, const std::vector<double>& dashes) const {
    Bytes f;
    f.Zeros(49).RC(static_cast<int>(dashes.size())).RD(0);
    for (double d : dashes) f.RD(d);
    return TableRecord(0, name, f, R12());
  }

  std::string Build() const {
    const std::size_t headerEnd = Version > acR09 ? 0x50A : 0x54;
    std::string out(headerEnd, '\0');
    out.replace(0, VersionText.size(), VersionText);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, int v) {
      out[at] = static_cast<char>(v);
      out[at + 1] = static_cast<char>(v >> 8);
    };
    const std::size_t entities = out.size();
    out += EntitiesRegion;
    put32(0x14, static_cast<std::uint32_t>(entities));
    put32(0x18, static_cast<std::uint32_t>(out.size()));
    const std::size_t blocks = out.size();
    out += BlocksRegion;
    out.append(32, '\0');
    put32(0x1C, static_cast<std::uint32_t>(blocks));
    put32(0x24, static_cast<std::uint32_t>(out.size()));
    auto table = [&](std::size_t at, const Table& t) {
      std::size_t size = static_cast<std::size_t>(t.RecordSize);
      for (const std::string& r : t.Records) size = std::max(size, r.size());
      put16(at, static_cast<int>(size));
      put16(at + 2, static_cast<int>(t.Records.size()));
      put32(at + 6, static_cast<std::uint32_t>(out.size()));
      for (std::string r : t.Records) {
        r.resize(size, '\0');
        out += r;
      }
    };
    table(0x2C, Blocks);
    table(0x36, Layers);
    table(0x4A, LineTypes);
    if (Version > acR09) table(0x500, VPorts);
    return out;
  }
};

}  // namespace kestrane::legacy_test
