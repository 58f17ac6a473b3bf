// Filling closed outlines by the even-odd rule: trapezoids that cover the area
// and the strokes of one hatch pattern line family clipped to it.
#pragma once

#include <cstddef>
#include <vector>

#include "model/entities/boundary_path.h"

namespace kestrane {

struct TsgHatchPatternLine;

// A piece of the area between two horizontal lines: corners counter-clockwise
// from the lower left (BottomLeft, BottomRight, TopRight, TopLeft). The bottom or
// top side may have no length (a triangle).
struct TsgFillTrapezoid {
  TF2DPoint BottomLeft, BottomRight, TopRight, TopLeft;
};

// The trapezoids that cover the inside of the outlines (each implicitly closed)
// by the even-odd rule, so holes and islands come out right. False when more
// than `limit` would be needed; `out` is then incomplete.
bool FillTrapezoids(const std::vector<TF2DPointList>& outlines, std::size_t limit,
                    std::vector<TsgFillTrapezoid>& out);

// Whether `count` points can be tested against all the outlines at a bounded
// cost; past it, callers take the outlines as they are.
bool NestingMeasurable(std::size_t count, const std::vector<TF2DPointList>& outlines);

// How many of the outlines (three points or more, `skip` left out) hold the
// point by the even-odd rule.
int NestingDepth(TF2DPoint p, const std::vector<TF2DPointList>& outlines, const TF2DPointList* skip = nullptr);

// The outlines that lie inside at most `maxDepth` of the others (0: only the
// outermost ones), for fills that stop at the first island or ignore islands.
// An outline's depth is taken at its first point. Everything is kept when the
// outlines are too many to compare pairwise.
std::vector<TF2DPointList> OutlinesUpToDepth(const std::vector<TF2DPointList>& outlines, int maxDepth);

struct TsgPatternStrokes {
  struct Dash {
    TF2DPoint Start, End;
  };
  std::vector<Dash> Dashes;
  std::vector<TF2DPoint> Dots;
  std::size_t Count() const { return Dashes.size() + Dots.size(); }
};

// Adds the strokes of one pattern line family inside the outlines (even-odd):
// the family's parallel lines run through BasePoint + k * Offset in the
// direction LineAngle (degrees); along each line the dash list repeats from the
// line's own base point. False when the family cannot be drawn: spacing too small
// for the area, values that are not finite, or more than `limit` strokes in all.
bool AddPatternStrokes(const std::vector<TF2DPointList>& outlines,
                       const TsgHatchPatternLine& family, std::size_t limit,
                       TsgPatternStrokes& out);

}  // namespace kestrane
