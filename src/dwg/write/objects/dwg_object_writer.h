// The object writer of DWG 2000 files: tables, block records, dictionaries and
// the other non-graphical objects, with the entities of every block written by
// the given entity encoder (none: every block is written empty).
#pragma once

#include <memory>

#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/entity_encoding.h"

namespace kestrane {

std::unique_ptr<TsgDWGObjectWriter> CreateDwgObjectWriter(std::unique_ptr<TsgDWGEntityEncoder> entities);

}  // namespace kestrane
