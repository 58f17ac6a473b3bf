// The exceptions of DWG writing.
#pragma once

#include "model/core/model_error.h"

namespace kestrane {

// A drawing the DWG writer cannot write as it stands ("Handle is invalid").
class EDWGExportError : public EsgError {
 public:
  using EsgError::EsgError;
};

// A target version other than AutoCAD 2000 ("Unsuported version").
class EDWGUnsupportedExportVersion : public EDWGExportError {
 public:
  using EDWGExportError::EDWGExportError;
};

}  // namespace kestrane
