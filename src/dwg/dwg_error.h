// The exceptions of DWG reading: refused files and data that cannot be read.
#pragma once

#include "model/core/model_error.h"

namespace kestrane {

// A DWG file the reader refuses as a whole: an unknown version text, a
// password-protected file, a container it cannot unpack.
class EdwgError : public EsgError {
 public:
  using EsgError::EsgError;
};

// A read that would leave the section or object it belongs to, or a file
// structure that does not hold together ("DWG file header is corrupted").
class EReadError : public EsgError {
 public:
  using EsgError::EsgError;
};

}  // namespace kestrane
