// The generated block of a rotated or aligned dimension and the name it gets.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "model/tables/arrow_blocks.h"
#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/point_entities.h"
#include "model/entities/text_entities.h"

namespace kestrane {

namespace {

constexpr std::string_view kGeneratedMark = "sgDim";
constexpr std::string_view kGeneratedPrefix = "*sgDim";
// Drawn for an arrow the style names but does not hold (a user arrow whose block is
// missing): a plain piece of the dimension line.
constexpr std::string_view kLineArrowName = "sgCLOSEDFILEDLINE";
constexpr double kTiny = 1e-9;
// DIMDEC beyond this is no longer a count of decimals anyone reads.
constexpr int kMaxDecimals = 8;

bool IsSetPoint(const TFPoint& p) {
  return p.X != cnstFPointUnset.X && p.Y != cnstFPointUnset.Y;
}

bool IsFinitePoint(const TFPoint& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
}

double Dot2(const TFPoint& a, const TFPoint& b) { return a.X * b.X + a.Y * b.Y; }

double Degrees(const TFPoint& v) { return std::atan2(v.Y, v.X) * 180.0 / std::numbers::pi; }

// A block whose completion can reach a dimension is not ours to empty: it may be
// the very block whose completion reached this one. Completion recurses only
// through block references (dimensions and multiline texts are such too), so a
// block whose references all point to blocks without references is safe.
bool RefersOnlyToLeafBlocks(const TsgDXFBlock& block) {
  auto isReference = [](const TsgDXFEntity& e) { return dynamic_cast<const TsgDXFInsert*>(&e) != nullptr; };
  for (int i = 0; i < block.Count(); ++i) {
    const TsgDXFEntity& e = *block.Items(i);
    if (!isReference(e)) continue;
    const auto& ins = static_cast<const TsgDXFInsert&>(e);
    if (ins.EntityKind() != ekInsert) return false;
    if (const TsgDXFBlock* target = ins.Block())
      for (int j = 0; j < target->Count(); ++j)
        if (isReference(*target->Items(j))) return false;
  }
  return true;
}

std::string FormatMeasurement(double value, int decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                               std::clamp(decimals, 0, kMaxDecimals));
  return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string();
}

// The block a line-only arrow is drawn with, created in BLOCKS when missing.
TsgDXFBlock* ObtainLineArrow(TsgDXFConverter& conv) {
  if (TsgDXFBlock* b = conv.FindBlock(kLineArrowName)) return b;
  TsgDXFGroup* blocks = conv.Sections(msBlocks);
  if (!blocks) return nullptr;
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName(kLineArrowName);
  TsgDXFBlock* raw = block.get();
  if (blocks->AddEntity(std::move(block)) < 0) return nullptr;
  auto line = std::make_unique<TsgDXFLine>();
  line->Point = {0, 0, 0};
  line->Point1 = {-1, 0, 0};
  line->SetColorCAD(ColorFromIndex(clByBlock));
  line->SetLineWeight(fLineWeightByBlock);
  TsgDXFEntity* item = line.get();
  if (raw->AddEntity(std::move(line)) >= 0) conv.RegisterItem(*item);
  conv.RegisterItem(*raw);
  return raw;
}

TsgDXFBlock* ArrowFor(TsgDXFConverter& conv, const TsgDXFDimensionProperties& props, int slot) {
  if (TsgDXFBlock* b = props.DimArrow(slot)) return b;
  const std::uint8_t code = props.DimArrowCode(slot);
  if (code == datNotSet) return nullptr;
  if (TsgDXFBlock* b = ObtainArrowBlock(conv, static_cast<TsgDimArrowType>(code))) return b;
  return ObtainLineArrow(conv);
}

// Fills a block with the pieces of one dimension, each one completed as it is added.
class Filler {
 public:
  Filler(TsgDXFConverter& conv, TsgDXFBlock& block) : conv_(conv), block_(block) {
    layer0_ = conv.ObtainLayer("0");
  }

  void Line(const TFPoint& a, const TFPoint& b, const TsgColorCAD& color, double weight) {
    auto e = std::make_unique<TsgDXFLine>();
    e->Point = a;
    e->Point1 = b;
    e->SetColorCAD(color);
    e->SetLineWeight(weight);
    Add(std::move(e), layer0_);
  }

  void DefPoint(const TFPoint& p) {
    if (!defPoints_) {
      defPoints_ = conv_.ObtainLayer("DEFPOINTS");
      if (defPoints_) defPoints_->SetIsPlotting(false);
    }
    auto e = std::make_unique<TsgDXFPoint>();
    e->Point = p;
    e->SetColorCAD(ColorFromIndex(clByBlock));
    Add(std::move(e), defPoints_);
  }

  void Arrow(TsgDXFBlock* arrow, const TFPoint& tip, double angle, double size,
             const TsgColorCAD& color) {
    if (!arrow || !(size > 0)) return;
    auto e = std::make_unique<TsgDXFInsert>();
    e->Point = tip;
    e->PScale = {size, size, 1};
    e->SetAngle(angle);
    e->SetColorCAD(color);
    e->SetBlock(arrow);
    Add(std::move(e), layer0_);
  }

  void Text(std::unique_ptr<TsgDXFText> e) { Add(std::move(e), layer0_); }

 private:
  void Add(std::unique_ptr<TsgDXFEntity> e, TsgDXFLayer* layer) {
    e->SetLayer(layer);
    TsgDXFEntity* item = e.get();
    if (block_.AddEntity(std::move(e)) >= 0) conv_.RegisterItem(*item);
  }

  TsgDXFConverter& conv_;
  TsgDXFBlock& block_;
  TsgDXFLayer* layer0_ = nullptr;
  TsgDXFLayer* defPoints_ = nullptr;
};

}  // namespace

bool TsgDXFDimension::MayGenerateBlock() const {
  return !Block() || Block()->GetName().find(kGeneratedMark) != std::string_view::npos;
}

void TsgDXFDimension::BuildBlock(TsgDXFConverter& conv) {
  if (conv.Loading() || !MayGenerateBlock()) return;
  if (DefPoint.X == MiddlePoint.X && DefPoint.Y == MiddlePoint.Y) return;
  const std::int32_t type = Flags() & kTypeMask;
  if (type != 0 && type != 1) return;

  // The second point of a linear dimension lies on its second extension line,
  // as the definition point does: without it, the line shrinks to that point.
  const TFPoint p1 = LinDefPoint1;
  const bool hasP2 = IsSetPoint(LinDefPoint2);
  const TFPoint p2 = hasP2 ? LinDefPoint2 : DefPoint;
  if (!IsSetPoint(p1) || !IsSetPoint(DefPoint) || !IsFinitePoint(p1) || !IsFinitePoint(p2) ||
      !IsFinitePoint(DefPoint))
    return;

  TsgDXFBlock* block = Block();
  if (block && !RefersOnlyToLeafBlocks(*block)) return;
  TsgDXFGroup* blocks = conv.Sections(msBlocks);
  if (!blocks) return;
  if (block) {
    block->ClearChildren();
  } else {
    std::string name;
    do {
      name = std::string(kGeneratedPrefix) + std::to_string(conv.GeneratedBlockNumber++);
    } while (conv.FindBlock(name));
    auto fresh = std::make_unique<TsgDXFBlock>();
    fresh->SetName(name);
    block = fresh.get();
    if (blocks->AddEntity(std::move(fresh)) < 0) return;
    SetBlock(block);
  }
  block->SetFlags(1);
  block->BasePoint = {0, 0, 0};

  // The style's values serve when the dimension overrides nothing; no overrides
  // object is made for it, so that none is written.
  TsgDXFDimensionProperties styleValues;
  if (!PropertiesIfAny()) styleValues.SetBaseStyle(DimStyle());
  const TsgDXFDimensionProperties& props = PropertiesIfAny() ? *PropertiesIfAny() : styleValues;
  const double scale = props.DimScale() > 0 ? props.DimScale() : 1.0;
  const double arrowSize = props.DimAsz() * scale;
  const double textHeight = props.DimTxt() * scale;

  // A rotated dimension measures along its own rotation (a vertical one stays
  // vertical); an aligned one along its two points.
  const double rad = Rotation() * std::numbers::pi / 180.0;
  TFPoint u{std::cos(rad), std::sin(rad), 0};
  if (type == 1) {
    const TFPoint d = p2 - p1;
    const double len = std::hypot(d.X, d.Y);
    if (len > kTiny) u = TFPoint{d.X / len, d.Y / len, 0};
  }
  const TFPoint n{-u.Y, u.X, 0};
  const TFPoint& on = DefPoint;  // a point of the dimension line
  const TFPoint f1 = on + u * Dot2(p1 - on, u);
  const TFPoint f2 = on + u * Dot2(p2 - on, u);
  const double measured = std::fabs(Dot2(p2 - p1, u));

  Filler fill(conv, *block);
  fill.DefPoint(p1);
  if (hasP2) fill.DefPoint(p2);

  // Extension lines: from the gap DIMEXO off the measured point to DIMEXE past the line.
  const double exo = props.DimExo() * scale, exe = props.DimExe() * scale;
  auto extension = [&](const TFPoint& from, const TFPoint& foot) {
    const TFPoint v = foot - from;
    const double len = std::hypot(v.X, v.Y);
    if (len <= kTiny || exo >= len + exe) return;
    const TFPoint e{v.X / len, v.Y / len, 0};
    fill.Line(from + e * exo, foot + e * exe, props.DimClrE(), props.DimLwE());
  };
  if (!props.DimSE1()) extension(p1, f1);
  if (!props.DimSE2()) extension(p2, f2);

  if (measured > kTiny) {
    const TFPoint mid = (f1 + f2) * 0.5;
    if (!props.DimSD1() || !props.DimSD2())
      fill.Line(props.DimSD1() ? mid : f1, props.DimSD2() ? mid : f2, props.DimClrD(),
                props.DimLwD());
    const bool separate = props.DimSah();
    fill.Arrow(ArrowFor(conv, props, separate ? TsgDXFDimensionStyle::asBlk1 : TsgDXFDimensionStyle::asBlk),
               f1, Degrees(f1 - f2), arrowSize, props.DimClrD());
    fill.Arrow(ArrowFor(conv, props, separate ? TsgDXFDimensionStyle::asBlk2 : TsgDXFDimensionStyle::asBlk),
               f2, Degrees(f2 - f1), arrowSize, props.DimClrD());
  }

  std::string text = FormatMeasurement(measured * props.DimLFac(), props.DimDec());
  if (!TextOverride.empty()) {
    const size_t at = TextOverride.find("<>");  // the measurement inside the user's text
    text = at == std::string::npos ? TextOverride
                                   : TextOverride.substr(0, at) + text + TextOverride.substr(at + 2);
  }
  if (!text.empty() && textHeight > 0) {
    auto t = std::make_unique<TsgDXFText>();
    double angle = Degrees(u);
    if (angle > 90 + kTiny) angle -= 180;  // keep the text readable from below or the right
    if (angle <= -90 + kTiny) angle += 180;
    const TFPoint pos = IsSetPoint(MiddlePoint) && IsFinitePoint(MiddlePoint)
                            ? MiddlePoint
                            : (f1 + f2) * 0.5 + n * (props.DimGap() * scale + textHeight / 2);
    t->Point = pos;
    t->Point1 = pos;
    t->HAlign = 1;  // centre
    t->VAlign = 2;  // middle
    t->Height = textHeight;
    t->Rotation = TextRotation != 0 ? TextRotation : angle;
    t->SetStyle(props.DimTextStyle() ? props.DimTextStyle() : conv.ObtainTextStyle("STANDARD"));
    t->SetColorCAD(props.DimClrT());
    t->SetText(text, conv.HeadVarStruct.CodePage);
    fill.Text(std::move(t));
  }

  conv.RegisterItem(*block);
  Point = {0, 0, 0};
}

}  // namespace kestrane
