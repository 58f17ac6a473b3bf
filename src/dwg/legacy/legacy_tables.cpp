// The table records of DWG files before R13, each read inside its fixed-size record.
#include <cstdlib>
#include <numbers>
#include <vector>

#include "dwg/legacy/legacy_drawing.h"
#include "dwg/legacy/legacy_tables.h"
#include "model/core/converter.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// Text up to the first zero byte of a fixed field.
std::string_view FieldText(std::string_view field) {
  const std::size_t zero = field.find('\0');
  return zero == std::string_view::npos ? field : field.substr(0, zero);
}

}  // namespace

void Tdwg12NamedEntity::Read(Tdwg11Reader& r, Tdwg12Cursor& c) {
  RecordFlags = c.ReadRC();
  Name = std::string(FieldText(c.ReadBytes(r.NameFieldSize())));
  ReadFields(r, c);
}

void Tdwg12Layer::ReadFields(Tdwg11Reader& r, Tdwg12Cursor& c) {
  auto layer = std::make_unique<TsgDXFLayer>();
  layer->SetName(Name);
  const int color = c.ReadRS();
  // A negative colour is a layer turned off.
  layer->SetColorCAD(ColorFromIndex(std::abs(color)));
  if (color < 0) layer->SetLayerOn(false);
  if (TsgDXFLineType* lt = r.LineTypeAt(c.ReadRS())) layer->SetLineType(lt);
  item_ = std::move(layer);
}

// 48 bytes of description and an alignment byte, the dash count, the
// pattern length and the dashes (room for 12).
void Tdwg12LType::ReadFields(Tdwg11Reader&, Tdwg12Cursor& c) {
  auto lt = std::make_unique<TsgDXFLineType>();
  lt->SetName(Name);
  lt->Description = std::string(FieldText(c.ReadBytes(48)));
  c.Skip(1);  // alignment
  const int n = c.ReadRC();
  if (n != 0) {
    c.Skip(8);  // pattern length, computed anew
    std::vector<double> dashes(std::min(n, kMaxDashes));
    for (double& d : dashes) d = c.ReadRD();
    lt->Lines().SetDashes(dashes);
  }
  item_ = std::move(lt);
}

// The view values at their offsets in the record's 216 bytes.
void Tdwg12VPort::ReadFields(Tdwg11Reader&, Tdwg12Cursor& c) {
  auto vp = std::make_unique<TsgDXFVport>();
  vp->SetName(Name);
  const std::string_view all = c.ReadBytes(216);
  Tdwg12Cursor v(all, c.RecordStart(), 0, all.size());
  v.Skip(32);
  vp->ViewTarget = v.Read3D();                                // 32
  vp->SetViewDirection(v.Read3D());                           // 56
  vp->ViewTwistAngle = v.ReadRD() * kRadToDeg;                // 80
  vp->ViewHeight = v.ReadRD();                                // 88
  vp->ViewCenterPoint = v.Read2D(0);                          // 96
  vp->ViewAspectRatio = v.ReadRD();                           // 112
  v.Skip(146 - 120);
  vp->CircleZoomPercent = v.ReadRC();                         // 146
  item_ = std::move(vp);
}

// RL offset in the blocks region; the top two bits are not part of it.
void Tdwg12BlockRecord::ReadFields(Tdwg11Reader&, Tdwg12Cursor& c) {
  Offset = static_cast<std::uint32_t>(c.ReadRL()) & 0x3FFFFFFFu;
}

}  // namespace kestrane
