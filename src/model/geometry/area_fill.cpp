// Even-odd filling of closed outlines: scan-line trapezoids for solid fills and
// clipped dash lines for hatch patterns.
#include "model/geometry/area_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/entities/hatch.h"

namespace kestrane {

namespace {

// An outline edge with its lower end first; level edges are left out, since a
// scan line never crosses one.
struct Edge {
  double X0, Y0, X1, Y1;
  double XAt(double y) const { return X0 + (y - Y0) * (X1 - X0) / (Y1 - Y0); }
};

bool Finite(TF2DPoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The edges of every outline, each outline closed from its last point to its
// first, with `map` applied to each point (a change of coordinates).
template <class Map>
std::vector<Edge> CollectEdges(const std::vector<TF2DPointList>& outlines, Map map) {
  std::vector<Edge> edges;
  for (const TF2DPointList& outline : outlines) {
    const std::size_t n = outline.size();
    if (n < 2) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const TF2DPoint a = map(outline[i]), b = map(outline[(i + 1) % n]);
      if (!Finite(a) || !Finite(b) || a.Y == b.Y) continue;
      edges.push_back(a.Y < b.Y ? Edge{a.X, a.Y, b.X, b.Y} : Edge{b.X, b.Y, a.X, a.Y});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.Y0 < b.Y0; });
  return edges;
}

// The edges that a horizontal line crosses, for lines asked for from the bottom
// up. An edge counts from its lower end up to, but not at, its upper end, so a
// line through a vertex counts it once where the outline passes the line and
// twice or not at all where it only touches it.
class EdgeSweep {
 public:
  explicit EdgeSweep(const std::vector<Edge>& edges) : edges_(edges) {}

  const std::vector<const Edge*>& At(double y) {
    while (next_ < edges_.size() && edges_[next_].Y0 <= y) active_.push_back(&edges_[next_++]);
    std::erase_if(active_, [y](const Edge* e) { return e->Y1 <= y; });
    crossing_.clear();
    for (const Edge* e : active_)
      if (e->Y0 <= y) crossing_.push_back(e);
    return crossing_;
  }

 private:
  const std::vector<Edge>& edges_;
  std::size_t next_ = 0;
  std::vector<const Edge*> active_, crossing_;
};

// Splits one band between two vertex heights into trapezoids. Every edge given
// spans the whole band; where two of them cross inside it, the band is cut at
// the crossing so that no trapezoid twists.
class BandFiller {
 public:
  BandFiller(std::size_t limit, std::vector<TsgFillTrapezoid>& out) : limit_(limit), out_(out) {}

  bool Fill(const std::vector<const Edge*>& edges, double y0, double y1, int depth = 0) {
    // Work is counted per edge pair, drawn or not, so that time stays bounded too.
    work_ += (edges.size() + 1) / 2;
    if (work_ > limit_) return false;
    const double mid = (y0 + y1) / 2;
    order_.assign(edges.begin(), edges.end());
    std::sort(order_.begin(), order_.end(),
              [mid](const Edge* a, const Edge* b) { return a->XAt(mid) < b->XAt(mid); });
    std::vector<double> cuts;
    for (std::size_t i = 0; i + 1 < order_.size() && depth < kMaxDepth; ++i) {
      const double f0 = order_[i]->XAt(y0) - order_[i + 1]->XAt(y0);
      const double f1 = order_[i]->XAt(y1) - order_[i + 1]->XAt(y1);
      if (!(f0 > 0 || f1 > 0) || !(f0 != f1)) continue;
      const double y = y0 + (y1 - y0) * f0 / (f0 - f1);
      if (y > y0 && y < y1) cuts.push_back(y);
    }
    if (cuts.empty()) {
      for (std::size_t i = 0; i + 1 < order_.size(); i += 2) {
        const Edge& l = *order_[i];
        const Edge& r = *order_[i + 1];
        const TsgFillTrapezoid t{{l.XAt(y0), y0}, {r.XAt(y0), y0}, {r.XAt(y1), y1}, {l.XAt(y1), y1}};
        if (t.BottomRight.X - t.BottomLeft.X > 0 || t.TopRight.X - t.TopLeft.X > 0) out_.push_back(t);
      }
      return true;
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    double from = y0;
    cuts.push_back(y1);
    for (double to : cuts) {
      if (to > from && !Fill(edges, from, to, depth + 1)) return false;
      from = to;
    }
    return true;
  }

 private:
  static constexpr int kMaxDepth = 24;
  std::size_t limit_;
  std::size_t work_ = 0;
  std::vector<TsgFillTrapezoid>& out_;
  std::vector<const Edge*> order_;
};

// Crossings of pattern lines with edges that may be looked at per stroke of the limit.
constexpr std::size_t kWorkPerStroke = 64;

}  // namespace

namespace {
// Even-odd test of a point against one closed outline.
bool InsideOutline(TF2DPoint p, const TF2DPointList& outline) {
  bool inside = false;
  const std::size_t n = outline.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const TF2DPoint a = outline[i], b = outline[j];
    if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < a.X + (p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) inside = !inside;
  }
  return inside;
}
}  // namespace

bool NestingMeasurable(std::size_t count, const std::vector<TF2DPointList>& outlines) {
  // Each test walks every outline: count x points in all.
  constexpr std::size_t kMaxWork = 20000000;
  std::size_t points = 0;
  for (const TF2DPointList& o : outlines) points += o.size();
  return count * points <= kMaxWork;
}

int NestingDepth(TF2DPoint p, const std::vector<TF2DPointList>& outlines, const TF2DPointList* skip) {
  int depth = 0;
  for (const TF2DPointList& o : outlines)
    if (&o != skip && o.size() >= 3 && InsideOutline(p, o)) ++depth;
  return depth;
}

std::vector<TF2DPointList> OutlinesUpToDepth(const std::vector<TF2DPointList>& outlines, int maxDepth) {
  if (outlines.size() < 2 || !NestingMeasurable(outlines.size(), outlines)) return outlines;
  std::vector<TF2DPointList> kept;
  for (const TF2DPointList& o : outlines)
    if (!o.empty() && NestingDepth(o.front(), outlines, &o) <= maxDepth) kept.push_back(o);
  return kept;
}

bool FillTrapezoids(const std::vector<TF2DPointList>& outlines, std::size_t limit,
                    std::vector<TsgFillTrapezoid>& out) {
  const std::vector<Edge> edges = CollectEdges(outlines, [](TF2DPoint p) { return p; });
  std::vector<double> ys;
  ys.reserve(edges.size() * 2);
  for (const Edge& e : edges) {
    ys.push_back(e.Y0);
    ys.push_back(e.Y1);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  EdgeSweep sweep(edges);
  BandFiller filler(limit, out);
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const double y0 = ys[i], y1 = ys[i + 1];
    const double mid = (y0 + y1) / 2;
    if (!(mid > y0 && mid < y1)) continue;  // too thin to tell apart
    if (!filler.Fill(sweep.At(mid), y0, y1)) return false;
  }
  return out.size() <= limit;
}

bool AddPatternStrokes(const std::vector<TF2DPointList>& outlines,
                       const TsgHatchPatternLine& family, std::size_t limit,
                       TsgPatternStrokes& out) {
  const double angle = family.LineAngle * std::numbers::pi / 180.0;
  const TF2DPoint base = family.BasePoint;
  if (!std::isfinite(angle) || !Finite(base) || !Finite(family.Offset)) return false;
  // Along the lines (t) and across them (p), measured from the base point.
  const TF2DPoint u{std::cos(angle), std::sin(angle)};
  const TF2DPoint n{-u.Y, u.X};
  auto toLine = [&](TF2DPoint v) {
    const double dx = v.X - base.X, dy = v.Y - base.Y;
    return TF2DPoint{dx * u.X + dy * u.Y, dx * n.X + dy * n.Y};
  };
  auto fromLine = [&](double t, double p) {
    return TF2DPoint{base.X + t * u.X + p * n.X, base.Y + t * u.Y + p * n.Y};
  };
  const std::vector<Edge> edges = CollectEdges(outlines, toLine);
  if (edges.empty()) return true;
  double pMin = edges.front().Y0, pMax = pMin, tMin = edges.front().X0, tMax = tMin;
  for (const Edge& e : edges) {
    pMax = std::max(pMax, e.Y1);
    tMin = std::min({tMin, e.X0, e.X1});
    tMax = std::max({tMax, e.X0, e.X1});
  }
  // Line k runs through base + k * offset: at p = k * spacing, starting at t = k * shift.
  double spacing = family.Offset.X * n.X + family.Offset.Y * n.Y;
  double shift = family.Offset.X * u.X + family.Offset.Y * u.Y;
  if (spacing < 0) {
    spacing = -spacing;
    shift = -shift;
  }
  const double extent = std::max({pMax - pMin, tMax - tMin, std::fabs(pMin), std::fabs(pMax),
                                  std::fabs(tMin), std::fabs(tMax)});
  if (!(spacing > extent * 1e-9) || !std::isfinite(extent)) return false;
  const double kFirst = std::ceil(pMin / spacing), kLast = std::floor(pMax / spacing);
  if (!(kLast - kFirst < static_cast<double>(limit))) return false;

  double period = 0;
  bool drawn = family.Lines.empty();
  for (double dash : family.Lines) {
    if (!std::isfinite(dash)) return false;
    period += std::fabs(dash);
    drawn = drawn || dash >= 0;
  }
  if (!drawn) return true;  // gaps only: nothing to draw
  if (!family.Lines.empty()) {
    // A period lost in the rounding of the positions along the line cannot be stepped through.
    const double reach = extent + std::fabs(shift * kFirst) + std::fabs(shift * kLast);
    if (!(period > reach * 1e-12) || !(period > 0)) return false;
  }

  auto full = [&] { return out.Count() > limit; };
  EdgeSweep sweep(edges);
  std::vector<double> ts;
  // Crossings looked at, drawn or not: bounds the time on outlines of very many edges.
  std::size_t work = 0;
  for (double k = kFirst; k <= kLast; k += 1) {
    const double p = k * spacing;
    ts.clear();
    for (const Edge* e : sweep.At(p)) ts.push_back(e->XAt(p));
    work += ts.size() + 1;
    if (work > limit * kWorkPerStroke) return false;
    std::sort(ts.begin(), ts.end());
    const double origin = k * shift;
    for (std::size_t i = 0; i + 1 < ts.size(); i += 2) {
      const double t0 = ts[i], t1 = ts[i + 1];
      if (!(t1 > t0)) continue;
      if (family.Lines.empty()) {
        out.Dashes.push_back({fromLine(t0, p), fromLine(t1, p)});
        if (full()) return false;
        continue;
      }
      // Whole periods from the line's own base point up to the piece's start.
      double pos = origin + std::floor((t0 - origin) / period) * period;
      while (pos <= t1) {
        const double periodStart = pos;
        for (double dash : family.Lines) {
          const double end = pos + std::fabs(dash);
          if (dash > 0) {
            const double a = std::max(pos, t0), b = std::min(end, t1);
            if (b > a) out.Dashes.push_back({fromLine(a, p), fromLine(b, p)});
          } else if (dash == 0 && pos >= t0 && pos <= t1) {
            out.Dots.push_back(fromLine(pos, p));
          }
          if (full()) return false;
          pos = end;
        }
        pos = periodStart + period;
      }
    }
  }
  return true;
}

}  // namespace kestrane
