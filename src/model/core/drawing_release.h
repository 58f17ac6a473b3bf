// How a closed drawing's memory is given back: at once, or by a background
// thread while the process goes on (a program that exits soon after its last
// drawing need not take it apart item by item).
#pragma once

#include <memory>

namespace kestrane {

class TsgDXFConverter;

enum class TsgDrawingRelease {
  drNow,         // the closing thread frees the drawing (the default)
  drBackground,  // a background thread frees it; the process may exit first
};

// Chosen once by the program at start-up, before any drawing is closed.
void SetDrawingRelease(TsgDrawingRelease mode);
TsgDrawingRelease DrawingRelease();

// Frees the drawing as the mode says.
void ReleaseDrawing(std::unique_ptr<TsgDXFConverter> drawing);

}  // namespace kestrane
