// Solid-model entities: inner pen item, binary data, completion and the
// wireframe of the ACIS edges.
#include "model/entities/acis_entities.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>

#include "model/entities/circular_entities.h"
#include "model/core/converter.h"
#include "model/entities/point_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {

// Keeps ACIS solid text and turns its edges into child entities that can be drawn. SetBinaryData
// fills lines_ from converted or plain text, and AfterLoad completes the layer and line type of
// the inner pen, then runs BuildWireframe if there are no children yet. That splits the text into
// records and follows "$n" pointers from each edge to its vertices, points and curve, adding an
// ellipse or a straight line. The pen has to be complete first, because every child takes its
// properties from it.
bool TsgBrepEntity::BuildChildGroup(TsgDXFConverter&) {
  for (int i = 0; i < Count(); ++i) {
    const TsgDXFEntity* e = Items(i);
    // One child with a kind, and with a handle if it needs one, is enough to accept the group.
    if (e->EntityKind() != ekNone && (e->Handle() != 0 || !e->NeedsHandle())) return true;
  }
  return false;
}

TsgDXFACISEntity::TsgDXFACISEntity() : pen_(std::make_unique<TsgDXFPenLine>()) {}
TsgDXFACISEntity::~TsgDXFACISEntity() = default;

TsgColorCAD TsgDXFACISEntity::GetColorCAD() const { return pen_->GetColorCAD(); }
void TsgDXFACISEntity::SetColorCAD(const TsgColorCAD& c) { pen_->SetColorCAD(c); }
double TsgDXFACISEntity::LineWeight() const { return pen_->LineWeight(); }
void TsgDXFACISEntity::SetLineWeight(double w) { pen_->SetLineWeight(w); }
double TsgDXFACISEntity::LineTypeScale() const { return pen_->LineTypeScale(); }
void TsgDXFACISEntity::SetLineTypeScale(double s) { pen_->SetLineTypeScale(s); }
TsgDXFLineType* TsgDXFACISEntity::LineType() const { return pen_->LineType(); }
void TsgDXFACISEntity::SetLineType(TsgDXFLineType* lt) { pen_->SetLineType(lt); }
void TsgDXFACISEntity::SetLayer(TsgDXFLayer* layer) {
  // The layer is held twice, here and on the pen, and both must agree because children are
  // assigned from the pen and then given this layer.
  TsgBrepEntity::SetLayer(layer);
  pen_->SetLayer(layer);
}

void TsgDXFACISEntity::SetBinaryData(std::span<const std::uint8_t> data, std::uint8_t version) {
  lines_.clear();
  // AfterLoad builds only when there are no children, so old ones must go or the new text would
  // never be drawn.
  ClearChildren();
  std::vector<std::string> text = AcisBinaryToText(data, Separator, Terminator);
  if (text.empty() && !data.empty()) {
    constexpr std::string_view kPrefix = "ACIS BinaryFile";
    const std::string_view raw(reinterpret_cast<const char*>(data.data()), data.size());
    if (!raw.starts_with(kPrefix)) {
      // Not binary: the data is the text itself, split at line ends.
      size_t start = 0;
      while (start < raw.size()) {
        size_t end = raw.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = raw.size();
        text.emplace_back(raw.substr(start, end - start));
        // Skips a whole run of line ends, so "a\r\n\r\nb" gives "a" and "b" with no empty line
        // between them.
        start = raw.find_first_not_of("\r\n", end);
        if (start == std::string_view::npos) break;
      }
    }
  }
  lines_ = std::move(text);
  if (!lines_.empty()) {
    ConvertedFromBinary = true;
    BinaryGiven = true;
    BinaryVersion = version;
  }
}

void TsgDXFACISEntity::AfterLoad(TsgDXFConverter& conv) {
  // Calls the base setter so that a layer already on the pen is not overwritten; the next line
  // fills the pen only if it has none.
  if (!Layer()) TsgBrepEntity::SetLayer(pen_->Layer() ? pen_->Layer() : conv.ObtainLayer("0"));
  if (!pen_->Layer()) pen_->SetLayer(Layer());
  if (!pen_->LineType()) pen_->SetLineType(conv.ObtainLineType("BYLAYER"));
  // The count check keeps a second completion from adding the same edges again.
  if (Count() == 0) BuildWireframe(conv);
}

void TsgDXFACISEntity::ClearReferences() {
  pen_->SetLayer(nullptr);
  pen_->SetLineType(nullptr);
  TsgBrepEntity::ClearReferences();
}

// ---- wireframe

namespace {

// The views point into the joined text passed to SplitRecords, which must outlive the records.
struct AcisRecord {
  std::string_view type;
  std::vector<std::string_view> tokens;  // after the type
};

bool IsNumber(std::string_view t, double& v) {
  const char* b = t.data();
  const char* e = b + t.size();
  // from_chars does not accept a leading plus sign, so it is stepped over; the whole token must
  // then parse, and "12ab" is no number.
  if (b != e && *b == '+') ++b;
  const auto r = std::from_chars(b, e, v);
  return r.ec == std::errc{} && r.ptr == e;
}

// Index of a pointer token ("$12"), or -1.
long PointerOf(std::string_view t) {
  // A null link "$-1" and a malformed token both end as -1, which the record lookup rejects.
  if (t.size() < 2 || t[0] != '$') return -1;
  long v = -1;
  const auto r = std::from_chars(t.data() + 1, t.data() + t.size(), v);
  return r.ec == std::errc{} && r.ptr == t.data() + t.size() ? v : -1;
}

// The numbers after the last pointer of a record: geometry follows the links.
std::vector<double> TrailingNumbers(const AcisRecord& rec) {
  size_t start = 0;
  for (size_t i = 0; i < rec.tokens.size(); ++i)
    if (!rec.tokens[i].empty() && rec.tokens[i][0] == '$') start = i + 1;
  std::vector<double> out;
  // Words before the first number are skipped and the first word after the numbers ends the list:
  // "$-1 $-1 1 2 3 I I" gives 1, 2, 3.
  for (size_t i = start; i < rec.tokens.size(); ++i) {
    double v;
    if (IsNumber(rec.tokens[i], v)) out.push_back(v);
    else if (!out.empty()) break;
  }
  return out;
}

std::vector<AcisRecord> SplitRecords(const std::string& text, char terminator) {
  std::vector<AcisRecord> records;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find(terminator);
    std::string_view body = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    AcisRecord rec;
    size_t i = 0;
    bool first = true;
    while (i < body.size()) {
      while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
      size_t j = i;
      while (j < body.size() && !std::isspace(static_cast<unsigned char>(body[j]))) ++j;
      if (j > i) {
        std::string_view t = body.substr(i, j - i);
        // Newer files number each record ("-12 edge ...").
        if (first && t.size() > 1 && t[0] == '-' && std::isdigit(static_cast<unsigned char>(t[1]))) {
          // Leaves first set, so the token after the number becomes the type. The number itself is
          // dropped: pointers are resolved by position in the list.
          i = j;
          continue;
        }
        if (first) rec.type = t;
        else rec.tokens.push_back(t);
        first = false;
      }
      i = j;
    }
    // A blank body adds no record and so takes up no index, for instance the space left after the
    // last terminator.
    if (!rec.type.empty()) records.push_back(std::move(rec));
  }
  return records;
}

TFPoint Cross(const TFPoint& a, const TFPoint& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Dot(const TFPoint& a, const TFPoint& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

}  // namespace

void TsgDXFACISEntity::BuildWireframe(TsgDXFConverter& conv) {
  if (lines_.empty()) return;
  // The header is three lines of text (or two after a binary conversion).
  size_t first = lines_[0] == "ACIS File Header" ? 2 : 3;
  // A first line that is neither empty, nor starts with a digit, nor is the marker means there is
  // no header, and records start at once.
  if (!lines_[0].empty() && !std::isdigit(static_cast<unsigned char>(lines_[0][0])) &&
      lines_[0] != "ACIS File Header")
    first = 0;
  std::string text;
  for (size_t i = first; i < lines_.size(); ++i) {
    text += lines_[i];
    // The space keeps the last token of one line apart from the first of the next, as a record may
    // span lines.
    text += ' ';
  }
  const std::vector<AcisRecord> records = SplitRecords(text, Terminator);
  auto record = [&](long i) -> const AcisRecord* {
    return i >= 0 && static_cast<size_t>(i) < records.size() ? &records[static_cast<size_t>(i)]
                                                                : nullptr;
  };
  auto vertexPoint = [&](const AcisRecord& vertex, TFPoint& p) {
    for (std::string_view t : vertex.tokens)
      if (const AcisRecord* r = record(PointerOf(t)); r && r->type == "point") {
        const std::vector<double> v = TrailingNumbers(*r);
        if (v.size() < 3) return false;
        p = {v[0], v[1], v[2]};
        return true;
      }
    return false;
  };
  auto addChild = [&](std::unique_ptr<TsgDXFEntity> e) {
    e->AssignEntity(*pen_);
    e->SetLayer(Layer());
    TsgDXFEntity* raw = e.get();
    // The raw pointer is taken before the move empties e, and is used only if the group accepted
    // the child.
    if (AddEntity(std::move(e)) >= 0) TsgDXFConverter::Complete(*raw, conv);
  };
  for (const AcisRecord& edge : records) {
    if (edge.type != "edge") continue;
    std::vector<const AcisRecord*> vertices;
    const AcisRecord* curve = nullptr;
    for (std::string_view t : edge.tokens) {
      const AcisRecord* r = record(PointerOf(t));
      if (!r) continue;
      // Vertices are kept in token order, so the first is the edge's start and the second its end.
      if (r->type == "vertex") vertices.push_back(r);
      else if (r->type.ends_with("curve")) curve = r;
    }
    bool reversed = false;
    for (std::string_view t : edge.tokens)
      if (t == "reversed") reversed = true;
    TFPoint p0, p1;
    if (vertices.empty() || !vertexPoint(*vertices[0], p0)) continue;
    // With one usable vertex the edge counts as closed: an ellipse is then drawn whole, anything
    // else is left out.
    if (vertices.size() < 2 || !vertexPoint(*vertices[1], p1)) p1 = p0;
    if (curve && curve->type == "ellipse-curve") {
      const std::vector<double> v = TrailingNumbers(*curve);
      // Ten numbers are needed: centre, normal, major axis and the ratio of minor to major.
      if (v.size() < 10) continue;
      const TFPoint centre{v[0], v[1], v[2]}, normal{v[3], v[4], v[5]}, major{v[6], v[7], v[8]};
      const double a = std::sqrt(Dot(major, major));
      const double nl = std::sqrt(Dot(normal, normal));
      // Rejects zero lengths and ratios before they are used as divisors below.
      if (a <= 0 || nl <= 0 || v[9] <= 0) continue;
      // With normal (0,0,2), major (2,0,0) and ratio 0.5, the unit normal crossed with major is
      // (0,2,0), and minor becomes (0,1,0).
      const TFPoint minor = Cross(normal * (1 / nl), major) * v[9];
      // Dividing each projection by its squared axis length gives the cosine and sine of the
      // ellipse parameter, not the plain angle. With the axes above, a point at centre + (0,1,0)
      // gives 1 and 0, so 90 degrees.
      auto param = [&](const TFPoint& p) {
        const TFPoint d = p - centre;
        double deg = std::atan2(Dot(d, minor) / (a * a * v[9] * v[9]), Dot(d, major) / (a * a)) *
                     180.0 / std::numbers::pi;
        return deg < 0 ? deg + 360 : deg;
      };
      auto ellipse = std::make_unique<TsgDXFEllipse>();
      ellipse->Point = centre;
      ellipse->RadPt = major;
      ellipse->Ratio = v[9];
      ellipse->SetExtrusion(normal * (1 / nl));
      if (p0 == p1) {
        ellipse->StartAngle = 0;
        ellipse->EndAngle = 360;
      } else {
        // The curve runs counter-clockwise about its normal; a reversed edge runs the other way.
        ellipse->StartAngle = param(reversed ? p1 : p0);
        // The start may be larger than the end: for 350 to 10, the ellipse's ComputedPoints moves
        // the start to -10 and sweeps 20 degrees.
        ellipse->EndAngle = param(reversed ? p0 : p1);
      }
      addChild(std::move(ellipse));
    } else {
      // Edges with any other curve, or none, are drawn as the chord between their vertices, so
      // equal ends leave nothing to draw.
      if (p0 == p1) continue;
      auto line = std::make_unique<TsgDXFLine>();
      line->Point = p0;
      line->Point1 = p1;
      addChild(std::move(line));
    }
  }
}

}  // namespace kestrane
