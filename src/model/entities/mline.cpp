// Multilines: style link, extents and copies.
#include "model/entities/mline.h"

#include "model/core/converter.h"
#include "model/objects/mline_style.h"

#include <cmath>

#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/export/replacement_members.h"

namespace kestrane {

// Measures a multiline, links it to its style, copies it and expands it into polylines and lines.
// The box spans the vertex points without the element offsets, and takes the start point when they
// leave it empty. The expansion reads colours, line types and caps from the style, so AfterLoad
// has to link it first; without one, elements keep the multiline's own properties and get no caps.
void TsgCADMLine::GetBox(TFRect& box) const {
  box = TFRect{};
  for (const TsgMVertex& v : Vertices) box.Add(v.Point);
  if (box.IsEmpty()) box.Add(Point);
}

namespace {

// Style flags of the caps (DXF 70 of MLINESTYLE).
constexpr std::int32_t kStyleStartSquareCap = 16;
constexpr std::int32_t kStyleEndSquareCap = 256;
// These two are tested on the multiline's own flags and veto a cap that the style asks for.
constexpr std::int32_t kNoStartCaps = 4;
constexpr std::int32_t kNoEndCaps = 8;

double Dot(const TFPoint& a, const TFPoint& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

}  // namespace

// Clears the group first, so a repeated call adds no duplicates. False means an empty group: fewer
// than two vertices, no elements, or no piece with any length.
bool TsgCADMLine::BuildChildGroup(TsgDXFConverter& conv) {
  TsgDXFGroup& group = EnsureChildGroup();
  group.ClearChildren();
  const std::size_t n = Vertices.size();
  std::size_t elements = 0;
  for (const TsgMVertex& v : Vertices) elements = std::max(elements, v.Elements.size());
  if (n < 2 || elements == 0) return false;
  auto styled = [&](TsgDXFEntity& member, std::size_t k) {
    CopyCommonProperties(member, *this, conv);
    if (Style && k < Style->Elements.size()) {
      const TsgMLineStyleElement& e = Style->Elements[k];
      // BYBLOCK elements take the multiline's own colour.
      const bool byBlock = e.Color.Kind == TsgColorCAD::ckIndex && e.Color.Value == clByBlock;
      if (!byBlock) member.SetColorCAD(e.Color);
      if (e.LineType) member.SetLineType(e.LineType);
    }
  };
  // Where element k meets vertex i, and the element's pieces along the segment
  // that starts there: none given means the whole segment.
  auto offset = [&](std::size_t i, std::size_t k) {
    const TsgMVertex& v = Vertices[i];
    // The first parameter is the distance from the vertex along its miter: at (4, 0) with miter
    // (0, 1) and 0.5, the element passes through (4, 0.5).
    const double d = k < v.Elements.size() && !v.Elements[k].Params.empty()
                         ? v.Elements[k].Params.front() : 0.0;
    return v.Point + v.MiterDirection * d;
  };
  auto broken = [&](std::size_t i, std::size_t k) {
    if (k >= Vertices[i].Elements.size()) return false;
    const std::vector<double>& p = Vertices[i].Elements[k].Params;
    // After the miter distance come the starts and ends of the drawn pieces: {0.5, 0} is one piece
    // from the start, so whole, while {0.5, 0, 3, 4} has a gap.
    return p.size() > 2 || (p.size() == 2 && std::abs(p[1]) > 1e-12);
  };
  const std::size_t segments = Closed() ? n : n - 1;
  for (std::size_t k = 0; k < elements; ++k) {
    bool whole = true;
    for (std::size_t i = 0; i < segments && whole; ++i) whole = !broken(i, k);
    if (whole) {
      std::vector<TFPoint> points;
      points.reserve(n);
      for (std::size_t i = 0; i < n; ++i) points.push_back(offset(i, k));
      if (auto poly = MakePathPolyline(points, Closed(), *this, conv)) {
        styled(*poly, k);
        group.AddEntity(std::move(poly));
      }
      continue;
    }
    for (std::size_t i = 0; i < segments; ++i) {
      const TFPoint start = offset(i, k);
      const TFPoint end = offset((i + 1) % n, k);
      const TFPoint dir = Vertices[i].Direction;
      // Cuts run along the segment direction from the element's own start, so the length is
      // measured that way too; the floor of 0 keeps the bounds of the clamps below in order.
      const double length = std::max(0.0, Dot(end - start, dir));
      std::vector<double> cuts;
      if (broken(i, k)) {
        const std::vector<double>& p = Vertices[i].Elements[k].Params;
        cuts.assign(p.begin() + 1, p.end());
      } else {
        cuts = {0.0};
      }
      // An odd count leaves the last piece open, so it runs to the segment's end: cuts 0, 3, 4 on
      // a length of 10 give lines from 0 to 3 and 4 to 10.
      if (cuts.size() % 2 == 1) cuts.push_back(length);
      for (std::size_t c = 0; c + 1 < cuts.size(); c += 2) {
        const double a = std::clamp(cuts[c], 0.0, length);
        const double b = std::clamp(cuts[c + 1], 0.0, length);
        if (!(b > a)) continue;
        auto line = std::make_unique<TsgDXFLine>();
        styled(*line, k);
        line->Point = start + dir * a;
        line->Point1 = start + dir * b;
        group.AddEntity(std::move(line));
      }
    }
  }
  // Square caps join the outermost elements at the open ends.
  if (!Closed() && Style && elements >= 2) {
    std::size_t low = 0, high = 0;
    // Outermost goes by the style's offsets, not by element order: offsets 0, 0.5, -0.5 give low 2
    // and high 1.
    for (std::size_t k = 1; k < elements && k < Style->Elements.size(); ++k) {
      if (Style->Elements[k].Offset < Style->Elements[low].Offset) low = k;
      if (Style->Elements[k].Offset > Style->Elements[high].Offset) high = k;
    }
    auto cap = [&](std::size_t i) {
      auto line = std::make_unique<TsgDXFLine>();
      CopyCommonProperties(*line, *this, conv);
      line->Point = offset(i, low);
      line->Point1 = offset(i, high);
      group.AddEntity(std::move(line));
    };
    if ((Style->Flags() & kStyleStartSquareCap) && !(MLineFlags & kNoStartCaps)) cap(0);
    if ((Style->Flags() & kStyleEndSquareCap) && !(MLineFlags & kNoEndCaps)) cap(n - 1);
  }
  return group.Count() > 0;
}

// A style already linked is kept. Otherwise a matching handle wins over the name, and a handle of
// 0 goes straight to the name.
void TsgCADMLine::AfterLoad(TsgDXFConverter& conv) {
  if (!Style)
    if (TsgDXFGroup* styles = conv.Sections(msMLineStyles)) {
      for (int i = 0; i < styles->Count() && !Style; ++i)
        if (auto* s = dynamic_cast<TsgMLineStyle*>(styles->Items(i));
            s && StyleHandle != 0 && s->Handle() == StyleHandle)
          Style = s;
      if (!Style) Style = dynamic_cast<TsgMLineStyle*>(styles->FindEntityByName(StyleName));
    }
  TsgDXFInsert::AfterLoad(conv);
}

void TsgCADMLine::AssignEntity(const TsgDXFEntity& source) {
  TsgDXFInsert::AssignEntity(source);
  if (auto* m = dynamic_cast<const TsgCADMLine*>(&source); m && m != this) {
    Scale = m->Scale;
    Justification = m->Justification;
    MLineFlags = m->MLineFlags;
    // Only the pointer is copied, so both multilines refer to the same style object.
    Style = m->Style;
    StyleName = m->StyleName;
    StyleHandle = m->StyleHandle;
    Vertices = m->Vertices;
  }
}

}  // namespace kestrane
