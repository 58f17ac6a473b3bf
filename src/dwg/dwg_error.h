// The exceptions of DWG reading: refused files and data that cannot be read.
#pragma once

#include <string>

#include "model/core/model_error.h"
#include "model/core/types.h"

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

// A handle as messages write it: upper-case hexadecimal without leading zeros.
inline std::string HandleHex(THandle h) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kDigits[h & 0xF]);
    h >>= 4;
  } while (h);
  return s;
}

}  // namespace kestrane
