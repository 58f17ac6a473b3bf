// The standard arrow blocks: geometry in arrow units, tip at the origin along +X.
#include "model/tables/arrow_blocks.h"

#include <array>
#include <memory>
#include <vector>

#include "model/tables/block.h"
#include "model/entities/circular_entities.h"
#include "model/core/converter.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"

namespace kestrane {

namespace {

// One piece of an arrow. Lines use P and Q; solids A B C D as Point..Point3;
// circles and arcs the centre P, radius R and, for arcs, angles A0 to A1; rings
// run through P and Q with width R; closed polylines P, Q with width R.
enum class Piece : std::uint8_t { Line, Solid, Circle, Arc, Ring, ClosedPoly };
struct ArrowPiece {
  Piece kind;
  TF2DPoint p, q, c{}, d{};
  double r = 0, a0 = 0, a1 = 0;
};

constexpr double k6 = 1.0 / 6.0;
constexpr double kOpen30 = 0.26794919;   // tan 15 degrees
constexpr double kDatum = 0.57735027;    // tan 30 degrees
constexpr double kIntR = 0.45416667;

constexpr ArrowPiece Line(double x1, double y1, double x2, double y2) {
  return {Piece::Line, {x1, y1}, {x2, y2}};
}
constexpr ArrowPiece Solid(TF2DPoint a, TF2DPoint b, TF2DPoint c, TF2DPoint d) {
  return {Piece::Solid, a, b, c, d};
}
constexpr ArrowPiece Circle(double r) { return {Piece::Circle, {0, 0}, {0, 0}, {}, {}, r}; }
constexpr ArrowPiece Arc(double x, double y, double r, double a0, double a1) {
  return {Piece::Arc, {x, y}, {0, 0}, {}, {}, r, a0, a1};
}
constexpr ArrowPiece Ring(double x1, double x2, double width) {
  return {Piece::Ring, {x1, 0}, {x2, 0}, {}, {}, width};
}
constexpr ArrowPiece ClosedPoly(double x1, double y1, double x2, double y2, double width) {
  return {Piece::ClosedPoly, {x1, y1}, {x2, y2}, {}, {}, width};
}

// Each arrow's pieces, in code order; most end with their tail line.
const std::array<std::vector<ArrowPiece>, kArrowTypeCount> kArrows{{
    /* _CLOSEDFILLED */ {Solid({-1, k6}, {0, 0}, {-1, k6}, {-1, -k6}), Line(-1, 0, -2, 0)},
    /* _CLOSEDBLANK */ {Line(-1, k6, 0, 0), Line(0, 0, -1, -k6), Line(-1, k6, -1, -k6)},
    /* _CLOSED */ {Line(-1, k6, 0, 0), Line(0, 0, -1, -k6), Line(-1, k6, -1, -k6), Line(0, 0, -1, 0)},
    /* _DOT */ {Ring(-0.25, 0.25, 0.5), Line(-0.5, 0, -1, 0)},
    /* _ARCHTICK */ {ClosedPoly(-0.5, -0.5, 0.5, 0.5, 0.15)},
    /* _OBLIQUE */ {Line(-0.5, -0.5, 0.5, 0.5)},
    /* _OPEN */ {Line(-1, k6, 0, 0), Line(0, 0, -1, -k6), Line(0, 0, -1, 0)},
    /* _ORIGIN */ {Circle(0.5), Line(0, 0, -1, 0)},
    /* _ORIGIN2 */ {Circle(0.5), Circle(0.25), Line(-0.5, 0, -1, 0)},
    /* _OPEN90 */ {Line(-0.5, 0.5, 0, 0), Line(0, 0, -0.5, -0.5), Line(0, 0, -1, 0)},
    /* _OPEN30 */ {Line(-1, kOpen30, 0, 0), Line(0, 0, -1, -kOpen30), Line(0, 0, -1, 0)},
    /* _DOTSMALL */ {Ring(-0.0625, 0.0625, 0.5)},
    /* _DOTBLANK */ {Circle(0.5), Line(-0.5, 0, -1, 0)},
    /* _SMALL */ {Circle(0.25)},
    /* _BOXBLANK */ {Line(-0.5, -0.5, 0.5, -0.5), Line(0.5, -0.5, 0.5, 0.5), Line(0.5, 0.5, -0.5, 0.5),
                     Line(-0.5, 0.5, -0.5, -0.5), Line(-0.5, 0, -1, 0)},
    /* _BOXFILLED */ {Solid({-0.5, 0.5}, {0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}), Line(-0.5, 0, -1, 0)},
    /* _DATUMBLANK */ {Line(0, kDatum, -1, 0), Line(-1, 0, 0, -kDatum), Line(0, -kDatum, 0, kDatum)},
    /* _DATUMFILLED */ {Solid({0, kDatum}, {-1, 0}, {0, -kDatum}, {0, -kDatum})},
    /* _INTEGRAL */ {Arc(0.44488802, -0.09133463, kIntR, 102, 168),
                     Arc(-0.44488802, 0.09133463, kIntR, 282, 348)},
    /* _USERARROW */ {},
    /* _NONE */ {},
}};

TFPoint P3(const TF2DPoint& p) { return TFPoint{p.X, p.Y, 0}; }

std::unique_ptr<TsgDXFEntity> MakePiece(const ArrowPiece& a) {
  switch (a.kind) {
    case Piece::Line: {
      auto e = std::make_unique<TsgDXFLine>();
      e->Point = P3(a.p);
      e->Point1 = P3(a.q);
      return e;
    }
    case Piece::Solid: {
      auto e = std::make_unique<TsgDXFSolid>();
      e->Point = P3(a.p);
      e->Point1 = P3(a.q);
      e->Point2 = P3(a.c);
      e->Point3 = P3(a.d);
      return e;
    }
    case Piece::Circle:
    case Piece::Arc: {
      std::unique_ptr<TsgDXFCircle> e;
      if (a.kind == Piece::Arc) {
        auto arc = std::make_unique<TsgDXFArc>();
        arc->StartAngle = a.a0;
        arc->EndAngle = a.a1;
        e = std::move(arc);
      } else {
        e = std::make_unique<TsgDXFCircle>();
      }
      e->Point = P3(a.p);
      e->SetRadius(a.r);
      return e;
    }
    case Piece::Ring:
    case Piece::ClosedPoly: {
      auto e = std::make_unique<TsgDXFLWPolyline>();
      e->SetClosed(true);
      e->GlobalWidth = a.r;
      for (const TF2DPoint& v : {a.p, a.q}) {
        auto vertex = std::make_unique<TsgDXFVertex>();
        vertex->Point = P3(v);
        if (a.kind == Piece::Ring) vertex->SetBulge(1);
        vertex->SetStartWidth(a.r);
        vertex->SetEndWidth(a.r);
        e->AddEntity(std::move(vertex));
      }
      return e;
    }
  }
  return nullptr;
}

}  // namespace

TsgDXFBlock* ObtainArrowBlock(TsgDXFConverter& conv, TsgDimArrowType type) {
  if (type == datUserArrow || type == datNotSet) return nullptr;
  // Codes outside the table draw as the closed filled arrow.
  const int code = type < kArrowTypeCount ? type : datClosedFilled;
  const std::string_view name = ArrowTypeName(static_cast<TsgDimArrowType>(code));
  if (TsgDXFBlock* found = conv.FindBlock(name)) return found;
  TsgDXFGroup* blocks = conv.Sections(msBlocks);
  if (!blocks) return nullptr;
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName(name);
  TsgDXFBlock* raw = block.get();
  if (blocks->AddEntity(std::move(block)) < 0) return nullptr;
  for (const ArrowPiece& piece : kArrows[static_cast<size_t>(code)]) {
    std::unique_ptr<TsgDXFEntity> e = MakePiece(piece);
    e->SetColorCAD(ColorFromIndex(clByBlock));
    e->SetLineWeight(fLineWeightByBlock);
    TsgDXFEntity* item = e.get();
    if (raw->AddEntity(std::move(e)) >= 0) conv.RegisterItem(*item);
  }
  conv.RegisterItem(*raw);
  return raw;
}

}  // namespace kestrane
