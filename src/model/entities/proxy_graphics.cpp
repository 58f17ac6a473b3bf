// Proxy graphics interpreter: framing, drawing state and one reader per command.
#include "model/entities/proxy_graphics.h"

#include <cmath>
#include <numbers>

#include "model/core/converter.h"
#include "model/entities/hatch.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/text_entities.h"

namespace kestrane {

void TsgProxyByteReader::Skip(std::int64_t n) {
  // Cast to size_t, a negative count would become a huge one, so it is refused before the cast.
  if (n < 0) throw EsgBlockEnd("negative skip in a proxy graphics block");
  r_.Skip(static_cast<size_t>(n));
}

namespace {

// Command codes of proxy graphics.
enum : std::int32_t {
  // A code missing from this list ends in the default branch of Command() and is skipped by its
  // size.
  pgCircle = 2, pgCircle3P = 3, pgArc = 4, pgArc3P = 5, pgPolyline = 6, pgPolygon = 7,
  pgMesh = 8, pgShell = 9, pgText = 11, pgColor = 14, pgLayer = 16, pgLineType = 18,
  pgMarker = 19, pgFill = 20, pgTrueColor = 22, pgLineWeight = 23, pgLineTypeScale = 24,
  pgPlotStyle = 26, pgPushMatrix = 29, pgPopMatrix = 31, pgPolylineWithNormals = 32,
  pgUnicodeText = 36, pgUnicodeText2 = 38
};

constexpr double kPi = std::numbers::pi;

TFPoint Cross(const TFPoint& a, const TFPoint& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Dot(const TFPoint& a, const TFPoint& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
double Length(const TFPoint& a) { return std::sqrt(Dot(a, a)); }
bool Normalize(TFPoint& a) {
  const double l = Length(a);
  // Written as a negated comparison so that NaN is refused too. On false the vector is left
  // unchanged, and callers drop the shape.
  if (!(l > 1e-12) || !std::isfinite(l)) return false;
  a = a * (1 / l);
  return true;
}

// The scales are the lengths of the transformed X and Y axes, kept with the matrix so that they
// are not computed for each shape: XScale is applied to radii, YScale to text heights.
struct Transform {
  TFMatrix M;
  double XScale = 1, YScale = 1;
};

// Walks the commands of one block in order. State commands change attr_, fill_ or the matrix
// stack, and drawing commands build entities from that state and hand them to Emit(). The order of
// commands therefore matters: a colour or matrix affects only what follows it.
class Interpreter {
 public:
  Interpreter(TsgProxyDataReader& r, TsgDXFConverter* conv,
              std::vector<std::unique_ptr<TsgDXFEntity>>& entities,
              std::vector<TsgProxyAttributes>& attributes)
      : r_(r), conv_(conv), entities_(entities), attributes_(attributes) {
    // Without a converter the defaults stay: 48 segments to a circle and code page 0.
    if (conv) {
      segments_ = conv->CurveSegments().Circle;
      codePage_ = conv->HeadVarStruct.CodePage;
    }
    // With four segments or fewer a circle would be a square or less, so the default is used
    // instead.
    if (segments_ <= 4) segments_ = 48;
  }

  void Run() {
    // The stored total is passed over; limits are checked against what the reader says remains.
    r_.Skip(4);  // total size
    const std::int32_t count = r_.ReadLong();
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t size = r_.ReadLong();
      const std::int32_t opcode = r_.ReadLong();
      // A command holds at least its own header and no more than the block.
      if (size < 8 || static_cast<std::uint64_t>(size - 8) > r_.Remaining()) return;
      // Marks the start of the command's data. When Command() answers false, the reader returns
      // here and skips the whole data, however much was read: a size of 20 includes the 8 header
      // bytes, so 12 are skipped.
      r_.Mark();
      if (!Command(opcode)) {
        r_.Restore();
        r_.Skip(size - 8);
      }
    }
  }

 private:
  double D() { return r_.ReadDouble(); }
  std::int32_t L() { return r_.ReadLong(); }
  // Three doubles as stored, for directions. Positions go through Pt(), which also applies the
  // current matrix.
  TFPoint Vec() {
    TFPoint p;
    p.X = D();
    p.Y = D();
    p.Z = D();
    return p;
  }
  TFPoint Pt() { return Apply(Vec()); }
  // Only the top of the stack is applied, because PushMatrix() stores each matrix already combined
  // with those below it.
  TFPoint Apply(const TFPoint& p) const { return stack_.empty() ? p : stack_.back().M.Apply(p); }
  double XScale() const { return stack_.empty() ? 1.0 : stack_.back().XScale; }
  double YScale() const { return stack_.empty() ? 1.0 : stack_.back().YScale; }

  // A count of items of `itemSize` bytes that the block can hold, or -1.
  std::int64_t Count(std::int32_t n, std::uint64_t itemSize) const {
    // The product is formed in 64 bits, so a large count cannot wrap round and pass. 100 points of
    // 24 bytes need 2400 bytes remaining. Callers check here before they reserve memory for the
    // items.
    if (n < 0 || static_cast<std::uint64_t>(n) * itemSize > r_.Remaining()) return -1;
    return n;
  }

  void Emit(std::unique_ptr<TsgDXFEntity> e, std::string fontName = {}) {
    entities_.push_back(std::move(e));
    // Entities and attributes grow together, so entry i of one belongs to entry i of the other.
    // The state is copied as it is now, and the font name goes into the copy alone, so it does not
    // carry over to the next entity.
    attributes_.push_back(attr_);
    attributes_.back().FontName = std::move(fontName);
  }

  static std::unique_ptr<TsgDXFPolyline> Polyline3D(const std::vector<TFPoint>& pts, bool closed) {
    auto pl = std::make_unique<TsgDXFPolyline>();
    // The flags come before the vertices, because the polyline marks a vertex as 3D at the moment
    // it is added.
    pl->SetFlags(TsgDXFPolyline::k3dPolyline | (closed ? TsgCADBasePolyline::kClosed : 0));
    for (const TFPoint& p : pts) {
      auto v = std::make_unique<TsgDXFVertex>();
      v->Point = p;
      pl->AddEntity(std::move(v));
    }
    return pl;
  }

  // Points of an arc about `normal` from `start` (a unit vector) through `sweep` radians.
  void EmitArc(const TFPoint& centre, double radius, TFPoint normal, TFPoint start, double sweep,
               bool full) {
    if (!(radius > 1e-12) || !std::isfinite(radius) || !Normalize(normal) || !Normalize(start) ||
        !std::isfinite(sweep))
      return;
    // The sweep comes from the file: more than a full turn draws the circle, so
    // a huge value cannot ask for a huge number of segments.
    if (std::fabs(sweep) > 2 * kPi) sweep = std::copysign(2 * kPi, sweep);
    // Takes out the part of start that runs along the normal, which puts u in the plane of the
    // arc. A start parallel to the normal leaves nothing, and no arc is drawn.
    TFPoint u = start - normal * Dot(start, normal);
    if (!Normalize(u)) return;
    // u and v are perpendicular unit vectors, so a positive sweep turns counterclockwise when seen
    // against the normal.
    const TFPoint v = Cross(normal, u);
    // An arc gets its share of a full circle's segments, rounded up: with 48 segments, a sweep of
    // 1 radian gives 7.64 and so 8 segments. Tiny sweeps still get two, which keeps a middle
    // point.
    int n = full ? segments_
                 : std::max(2, static_cast<int>(std::ceil(segments_ * std::fabs(sweep) / (2 * kPi))));
    // For a full circle the sweep passed in is ignored; callers give 0.
    if (full) sweep = 2 * kPi;
    std::vector<TFPoint> pts;
    pts.reserve(static_cast<size_t>(n) + 1);
    // A circle has n points, since its closed flag joins the last to the first. An open arc needs
    // n + 1 to include its end.
    const int last = full ? n - 1 : n;
    for (int i = 0; i <= last; ++i) {
      const double a = sweep * i / n;
      pts.push_back(centre + u * (radius * std::cos(a)) + v * (radius * std::sin(a)));
    }
    Emit(Polyline3D(pts, full));
  }

  // The circle through three points: centre, radius and normal; false when they are in line.
  static bool Circumcircle(const TFPoint& a, const TFPoint& b, const TFPoint& c, TFPoint& centre,
                           double& radius, TFPoint& normal) {
    const TFPoint ab = b - a, ac = c - a;
    normal = Cross(ab, ac);
    const double n2 = Dot(normal, normal);
    // The cross product vanishes when the points are in line or coincide, and the division below
    // needs it.
    if (!(n2 > 1e-24)) return false;
    const TFPoint t = Cross(normal, ab) * Dot(ac, ac) + Cross(ac, normal) * Dot(ab, ab);
    // For (0,0), (2,0) and (0,2) the normal is (0,0,4) and n2 is 16, so t is (32,32,0), and
    // dividing by 32 puts the centre at (1,1).
    centre = a + t * (1 / (2 * n2));
    radius = Length(a - centre);
    return Normalize(normal);
  }

  // Sweep from a to c through b about the normal of the three points (always positive).
  static double SweepThrough(const TFPoint& centre, const TFPoint& normal, const TFPoint& a,
                             const TFPoint& c) {
    TFPoint u = a - centre;
    Normalize(u);
    const TFPoint v = Cross(normal, u);
    const TFPoint d = c - centre;
    // The normal must be the one from Circumcircle(): it is oriented by a, b, c in that order, so
    // turning positively from a meets b before c. This is why b is no parameter.
    double ang = std::atan2(Dot(d, v), Dot(d, u));
    // atan2 answers from -pi to pi; an end found at -90 degrees is reached by a sweep of 270.
    if (ang <= 0) ang += 2 * kPi;
    return ang;
  }

  std::vector<TFPoint> Points(std::int64_t n) {
    std::vector<TFPoint> pts;
    // n must have passed Count(), as it is cast and reserved without a check.
    pts.reserve(static_cast<size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) pts.push_back(Pt());
    return pts;
  }

  void EmitPolyline(const std::vector<TFPoint>& pts, bool closed) {
    // An open pair of points becomes a line entity. A closed pair or a single point stays a
    // polyline, and an empty list emits nothing.
    if (pts.size() == 2 && !closed) {
      auto line = std::make_unique<TsgDXFLine>();
      line->Point = pts[0];
      line->Point1 = pts[1];
      Emit(std::move(line));
    } else if (!pts.empty()) {
      Emit(Polyline3D(pts, closed));
    }
  }

  // Bytes up to a 0 byte.
  std::string ZeroTerminated() {
    std::string s;
    // The 0 byte is read but not stored, so callers that need the number of bytes used add 1 to
    // the length.
    for (std::uint8_t b = r_.ReadByte(); b != 0; b = r_.ReadByte()) s += static_cast<char>(b);
    return s;
  }

  // 16-bit characters up to a 0; printable ASCII stays, the rest becomes \U+XXXX.
  std::string WideZeroTerminated() {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    // The cast to an unsigned type keeps codes from 0x8000 up from turning negative, which matters
    // for the comparison and the shifts below.
    for (std::uint16_t c = static_cast<std::uint16_t>(r_.ReadShort()); c != 0;
         c = static_cast<std::uint16_t>(r_.ReadShort())) {
      if (c >= 0x20 && c <= 0x7E) {
        s += static_cast<char>(c);
      } else {
        s += "\\U+";
        // Writes four hex digits, highest first: 0x00E9 becomes \U+00E9.
        for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(c >> shift) & 0xF];
      }
    }
    return s;
  }

  void EmitText(const TFPoint& pos, const TFPoint& normal, const TFPoint& dir, double height,
                double widthFactor, double oblique, std::string_view text, double extraAngle,
                std::string fontName) {
    auto t = std::make_unique<TsgDXFText>();
    t->Point = pos;
    t->SetExtrusion(normal);
    // The rotation is the angle of dir in the XY plane plus the extra angle, brought into 0 to
    // 360: 90 plus 300 gives 30, and -30 gives 330.
    double rot = std::atan2(dir.Y, dir.X) * 180 / kPi + extraAngle;
    rot = std::fmod(rot, 360.0);
    if (rot < 0) rot += 360;
    // A file can hold infinities or NaN, which would pass through fmod; such a rotation becomes 0.
    t->Rotation = std::isfinite(rot) ? rot : 0;
    t->Height = height * YScale();
    t->WidthFactor = widthFactor;
    // The factor is 180 / pi, from radians to degrees.
    t->SetObliqueAngle(oblique * 57.29577951308232);
    t->SetText(text, codePage_);
    Emit(std::move(t), std::move(fontName));
  }

  // The angle of the X and Y of the three doubles that follow the text sizes.
  double DirectionAngle() {
    const TFPoint d = Vec();
    // All three doubles are consumed even though Z is not used. The test for zero is needed
    // because atan2 gives 180 degrees for a Y of 0 and an X of -0.
    return (d.X == 0 && d.Y == 0) ? 0 : std::atan2(d.Y, d.X) * 180 / kPi;
  }

  // Answers true when the command ended where its data ends (no resync wanted).
  bool Command(std::int32_t opcode) {
    switch (opcode) {
      case pgCircle: {
        const TFPoint c = Pt();
        const double radius = D() * XScale();
        const TFPoint n = Vec();
        const bool nearY = std::fabs(std::fabs(n.Y) - 1) <= 1e-9 || n.X > 1.000001;
        // The start vector is the normal crossed with Y, or with X when the normal runs along Y
        // and the first product would vanish. A normal of (0,0,1) starts the circle at (-1,0,0).
        EmitArc(c, radius, n, Cross(n, nearY ? TFPoint{1, 0, 0} : TFPoint{0, 1, 0}), 0, true);
        return true;
      }
      case pgCircle3P: {
        const TFPoint a = Pt(), b = Pt(), c = Pt();
        TFPoint centre, normal;
        double radius;
        // Points in line draw nothing, but their data has been read in full, so the command still
        // answers true.
        if (Circumcircle(a, b, c, centre, radius, normal))
          EmitArc(centre, radius, normal, a - centre, 0, true);
        return true;
      }
      case pgArc: {
        const TFPoint c = Pt();
        const double radius = D() * XScale();
        const TFPoint n = Vec(), start = Vec();
        const double sweep = D();
        // These four bytes are not used, but they must be passed because the command answers true
        // and the next one is read from here.
        r_.Skip(4);
        EmitArc(c, radius, n, start, sweep, false);
        return true;
      }
      case pgArc3P: {
        const TFPoint a = Pt(), b = Pt(), c = Pt();
        r_.Skip(4);
        TFPoint centre, normal;
        double radius;
        if (Circumcircle(a, b, c, centre, radius, normal))
          EmitArc(centre, radius, normal, a - centre, SweepThrough(centre, normal, a, c), false);
        return true;
      }
      case pgPolyline:
      case pgPolylineWithNormals: {
        const std::int64_t n = Count(L(), 24);
        if (n < 0) throw EsgBlockEnd("polyline point count exceeds its block");
        EmitPolyline(Points(n), false);
        if (opcode == pgPolylineWithNormals) r_.Skip(24);
        return true;
      }
      case pgPolygon: {
        const std::int64_t n = Count(L(), 24);
        if (n < 0) throw EsgBlockEnd("polygon point count exceeds its block");
        const std::vector<TFPoint> pts = Points(n);
        // A filled polygon keeps only the X and Y of its transformed points. Without fill it is a
        // closed outline that keeps Z.
        if (fill_ && !pts.empty()) {
          auto poly = std::make_unique<TsgCADPolyPolygon>();
          TF2DPointList outline;
          for (const TFPoint& p : pts) outline.push_back({p.X, p.Y});
          poly->Boundaries.push_back(std::move(outline));
          poly->SolidFill = true;
          Emit(std::move(poly));
        } else {
          EmitPolyline(pts, true);
        }
        return true;
      }
      case pgMesh: {
        const std::int32_t rows = L(), cols = L();
        // The product is taken in 64 bits and limited before it is narrowed for Count(). Each
        // factor is tested as well, since two negative ones would give a positive product.
        const std::int64_t n = static_cast<std::int64_t>(rows) * cols;
        if (rows < 0 || cols < 0 || n > std::numeric_limits<std::int32_t>::max() ||
            Count(static_cast<std::int32_t>(n), 24) < 0)
          throw EsgBlockEnd("mesh vertex count exceeds its block");
        auto mesh = std::make_unique<TsgDXFPolyline>();
        mesh->SetFlags(TsgDXFPolyline::k3dMesh);
        mesh->MeshM = rows;
        mesh->MeshN = cols;
        for (const TFPoint& p : Points(n)) {
          auto v = std::make_unique<TsgDXFVertex>();
          v->Point = p;
          v->SetFlags(TsgDXFVertex::kMeshVertex);
          mesh->AddEntity(std::move(v));
        }
        Emit(std::move(mesh));
        // Only the vertices are read; whatever follows them is skipped by the command's size.
        return false;
      }
      case pgShell: Shell(); return false;
      case pgText: {
        const TFPoint pos = Pt(), normal = Vec(), dir = Vec();
        std::string text = ZeroTerminated();
        const size_t used = text.size() + 1;
        // The text with its 0 byte fills whole groups of four: 5 characters use 6 bytes, so 2 are
        // skipped, while 7 use 8 and need none. This must come before the text is cut below.
        if (used % 4) r_.Skip(static_cast<std::int64_t>(4 - used % 4));
        const std::int32_t length = L();
        // The stored length can only shorten the text; a negative or larger one is ignored.
        if (length >= 0 && static_cast<size_t>(length) < text.size()) text.resize(static_cast<size_t>(length));
        r_.Skip(4);
        const double height = D(), widthFactor = D(), oblique = D();
        const double extra = DirectionAngle();
        r_.Skip(4);
        std::string font = ZeroTerminated();
        EmitText(pos, normal, dir, height, widthFactor, oblique, text, extra, std::move(font));
        return false;
      }
      case pgUnicodeText: {
        const TFPoint pos = Pt(), normal = Vec(), dir = Vec();
        const double height = D(), widthFactor = D(), oblique = D();
        const std::string text = WideZeroTerminated();
        // This form reads no extra angle and no font name, so 0 and an empty name are passed.
        EmitText(pos, normal, dir, height, widthFactor, oblique, text, 0, {});
        return false;
      }
      case pgUnicodeText2: {
        const TFPoint pos = Pt(), normal = Vec(), dir = Vec();
        // Here the text comes before the sizes, unlike in the command above, so the reading order
        // of the two cannot be shared.
        const std::string text = WideZeroTerminated();
        r_.Skip(4);
        if (L() > 1) r_.Skip(2);
        const double height = D(), widthFactor = D(), oblique = D();
        const double extra = DirectionAngle();
        r_.Skip(24);
        std::string font = WideZeroTerminated();
        EmitText(pos, normal, dir, height, widthFactor, oblique, text, extra, std::move(font));
        return false;
      }
      case pgColor: attr_.ColorIndex = L(); return true;
      case pgLayer: attr_.LayerIndex = L(); return true;
      case pgLineType: {
        const std::int32_t lt = L();
        // Two special values are mapped to negative numbers, which keeps them apart from ordinary
        // indices.
        attr_.LineTypeIndex = lt == 32767 ? -1 : lt == 32766 ? -2 : lt;
        return true;
      }
      case pgMarker: attr_.Marker = L(); return true;
      // Any value other than 1 turns filling off.
      case pgFill: fill_ = L() == 1; return true;
      case pgTrueColor:
        attr_.ColorIndex = r_.ReadByte();
        r_.Skip(3);
        return true;
      case pgLineWeight: attr_.LineWeight = L(); return true;
      case pgLineTypeScale: attr_.LineTypeScale = D(); return true;
      case pgPlotStyle:
        attr_.PlotStyle[0] = L();
        attr_.PlotStyle[1] = L();
        return true;
      case pgPushMatrix: PushMatrix(); return true;
      case pgPopMatrix:
        // A pop without a matching push is ignored.
        if (!stack_.empty()) stack_.pop_back();
        return true;
      default: return false;
    }
  }

  void PushMatrix() {
    double m[3][4];
    for (auto& row : m)
      for (double& v : row) v = D();
    // Passes over the fourth row, four doubles that are not used.
    r_.Skip(32);
    // Rows of a 4 x 4 matrix that maps column vectors: column j is the image of axis j.
    TFMatrix inner;
    // Transposes, because TFMatrix holds the image of an axis in a row. The last column, the
    // shift, lands in row 3.
    for (int axis = 0; axis < 4; ++axis)
      for (int k = 0; k < 3; ++k) inner.M[axis][k] = m[k][axis];
    Transform t;
    if (stack_.empty()) {
      t.M = inner;
    } else {
      const TFMatrix& outer = stack_.back().M;
      const TFPoint origin = outer.Apply({0, 0, 0});
      for (int axis = 0; axis < 3; ++axis) {
        // Axes are directions, so the outer shift is taken out again: with an outer shift of
        // (5,0,0), the axis (1,0,0) maps to (6,0,0), and less the origin it is (1,0,0) again. Row
        // 3 below is a position and keeps the shift.
        const TFPoint img = outer.Apply({inner.M[axis][0], inner.M[axis][1], inner.M[axis][2]}) - origin;
        t.M.M[axis][0] = img.X;
        t.M.M[axis][1] = img.Y;
        t.M.M[axis][2] = img.Z;
      }
      const TFPoint o = outer.Apply({inner.M[3][0], inner.M[3][1], inner.M[3][2]});
      t.M.M[3][0] = o.X;
      t.M.M[3][1] = o.Y;
      t.M.M[3][2] = o.Z;
    }
    // Measured on the combined matrix, so nested scales multiply: 2 inside 3 gives 6.
    t.XScale = Length({t.M.M[0][0], t.M.M[0][1], t.M.M[0][2]});
    t.YScale = Length({t.M.M[1][0], t.M.M[1][1], t.M.M[1][2]});
    // File-driven nesting is capped: deeper pushes replace the top.
    if (stack_.size() >= kMaxDepth) stack_.back() = t;
    else stack_.push_back(t);
  }

  // A polyface: the vertices, then one face per record of the face list. Face
  // lists index from 0; polyface faces from 1, with a negative index marking
  // the edge that starts there as hidden. Faces of more than four vertices are
  // split into a fan of faces whose inner edges are hidden.
  void Shell() {
    const std::int64_t n = Count(L(), 24);
    if (n < 0) throw EsgBlockEnd("shell vertex count exceeds its block");
    const std::vector<TFPoint> pts = Points(n);
    // The count covers every number of the face list, the vertex counts of the faces included.
    const std::int64_t k = Count(L(), 4);
    if (k < 0) throw EsgBlockEnd("shell face list exceeds its block");
    std::vector<std::int32_t> list(static_cast<size_t>(k));
    for (std::int32_t& v : list) v = L();
    auto mesh = std::make_unique<TsgDXFPolyline>();
    mesh->SetFlags(TsgDXFPolyline::kPolyfaceMesh);
    mesh->MeshM = static_cast<std::int32_t>(n);
    // With MeshN at 1, IsPolyfaceMesh() holds for a shell of two or more vertices by its sizes.
    mesh->MeshN = 1;
    for (const TFPoint& p : pts) {
      auto v = std::make_unique<TsgDXFVertex>();
      v->Point = p;
      // The mesh bit marks a vertex with a position. Face records, built in addFace, go without
      // it, and TsgDXFPolyline::GetBox() skips them for that reason.
      v->SetFlags(TsgDXFVertex::kMeshVertex | TsgDXFVertex::kPolyfaceVertex);
      mesh->AddEntity(std::move(v));
    }
    // Takes indices that already count from 1, so that a minus sign can mark each of them, and at
    // most four, since SetFaceIndex() drops the rest.
    auto addFace = [&](const std::vector<std::int32_t>& idx, const std::vector<bool>& hidden) {
      auto f = std::make_unique<TsgDXFVertex>();
      f->SetFlags(TsgDXFVertex::kPolyfaceVertex);
      for (size_t i = 0; i < idx.size(); ++i)
        f->SetFaceIndex(static_cast<int>(i) + 1, hidden[i] ? -idx[i] : idx[i]);
      mesh->AddEntity(std::move(f));
    };
    size_t i = 0;
    while (i < list.size()) {
      const std::int32_t m = list[i++];
      // Widened before negation, because the lowest 32-bit value has no positive counterpart.
      const size_t count = static_cast<size_t>(m < 0 ? -static_cast<std::int64_t>(m) : m);
      // A count that runs past the list ends the reading; faces built so far stay.
      if (count > list.size() - i) break;
      std::vector<std::int32_t> face;
      bool valid = m > 0;  // negative counts are holes, which faces cannot show
      for (size_t j = 0; j < count; ++j) {
        const std::int32_t index = list[i + j];
        if (index < 0 || index >= n) valid = false;
        face.push_back(index + 1);
      }
      // Moves past the indices before the face is judged, so a rejected face does not disturb the
      // reading of the next count.
      i += count;
      if (!valid || face.size() < 3) continue;
      if (face.size() <= 4) {
        addFace(face, std::vector<bool>(face.size(), false));
        continue;
      }
      // Each step takes two more corners. Corners 1 to 5 give 1,2,3,4 with the edge from 4 to 1
      // hidden, then 1,4,5 with the edge from 1 to 4 hidden.
      for (size_t s = 1; s + 1 < face.size(); s += 2) {
        std::vector<std::int32_t> part{face[0], face[s], face[s + 1]};
        if (s + 2 < face.size()) part.push_back(face[s + 2]);
        const bool lastPart = s + 2 >= face.size() - 1;
        std::vector<bool> hidden(part.size(), false);
        hidden[0] = s != 1;                  // edge from the fan centre
        hidden.back() = !lastPart;           // edge back to the fan centre
        addFace(part, hidden);
      }
    }
    Emit(std::move(mesh));
  }

  static constexpr size_t kMaxDepth = 256;

  TsgProxyDataReader& r_;
  TsgDXFConverter* conv_;
  std::vector<std::unique_ptr<TsgDXFEntity>>& entities_;
  std::vector<TsgProxyAttributes>& attributes_;
  // The current drawing state, copied into the result by each Emit().
  TsgProxyAttributes attr_;
  std::vector<Transform> stack_;
  bool fill_ = false;
  int segments_ = 48;
  int codePage_ = 0;
};

}  // namespace

void InterpretProxyGraphics(TsgProxyDataReader& reader, TsgDXFConverter* conv,
                            std::vector<std::unique_ptr<TsgDXFEntity>>& entities,
                            std::vector<TsgProxyAttributes>& attributes) {
  Interpreter in(reader, conv, entities, attributes);
  try {
    // Results go straight into the caller's vectors, after anything already there, so entities
    // finished before an exception survive it. An error inside one command ends the whole block,
    // not just that command.
    in.Run();
  } catch (const EsgError&) {
    // The block ended early or lied about its contents: keep what was built.
  }
}

}  // namespace kestrane
