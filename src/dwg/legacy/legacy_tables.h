// The table records of DWG files before R13: block records, linetypes,
// layers and viewport entries, read at the fixed positions of their table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dwg/legacy/legacy_objects.h"

namespace kestrane {

class TsgDXFBlock;

// Base of table records: flags byte and the name field (32 bytes before
// R12, 34 from R12 on; the name ends at the first zero byte).
class Tdwg12NamedEntity : public Tdwg12Object {
 public:
  std::string Name;
  // Reads from the record's first byte.
  void Read(Tdwg11Reader& r, Tdwg12Cursor& c);

 protected:
  virtual void ReadFields(Tdwg11Reader& r, Tdwg12Cursor& c) = 0;
};

// RS colour (negative: layer off) and RS linetype index.
class Tdwg12Layer : public Tdwg12NamedEntity {
 protected:
  void ReadFields(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

// Description, dash count and up to 12 dash lengths.
class Tdwg12LType : public Tdwg12NamedEntity {
 public:
  static constexpr int kMaxDashes = 12;
 protected:
  void ReadFields(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

// 216 bytes of view values.
class Tdwg12VPort : public Tdwg12NamedEntity {
 protected:
  void ReadFields(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

// A block record: the block's position in the blocks region; the name is
// adjusted for the model and paper spaces and for anonymous blocks.
class Tdwg12BlockRecord : public Tdwg12NamedEntity {
 public:
  static constexpr std::int64_t kNoOffset = -1;
  std::int64_t Offset = kNoOffset;
  // The block made for the record; none for a record whose name repeats an
  // earlier one, whose block region part is then not read.
  TsgDXFBlock* Block = nullptr;
  bool Readable = false;
  // Position in the table, for anonymous names.
  int Index = 0;

 protected:
  void ReadFields(Tdwg11Reader& r, Tdwg12Cursor& c) override;
};

}  // namespace kestrane
