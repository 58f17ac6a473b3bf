// The entity records of DWG files before R13: the common header and the
// fields of each entity type, in the order the file stores them.
#include <cmath>
#include <numbers>

#include "dwg/dwg_error.h"
#include "dwg/legacy/legacy_drawing.h"
#include "dwg/legacy/legacy_objects.h"
#include "model/core/converter.h"
#include "model/entities/circular_entities.h"
#include "model/entities/dimension_entity.h"
#include "model/entities/insert_entities.h"
#include "model/entities/point_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/text_entities.h"
#include "model/entities/viewport.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Angles are radians in the file, degrees in the model.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// Flags byte bits of the common header.
enum : std::uint8_t {
  efColor = 0x01, efLineType = 0x02, efElevation = 0x04, efThickness = 0x08,
  efHandle = 0x20, efExtra = 0x40
};
// Extra byte bits.
enum : std::uint8_t { exExtendedData = 0x02, exPaperSpace = 0x04 };

// A handle of more bytes than this cannot be kept.
constexpr std::uint8_t kMaxHandleBytes = 8;

template <class T>
T& ItemAs(const std::unique_ptr<TsgDXFEntity>& item) {
  return static_cast<T&>(*item);
}

}  // namespace

// ---- common header

void Tdwg12Entity::Read(Tdwg11Reader& r, Tdwg12Cursor& c) {
  layerIndex_ = c.ReadRS();
  option_ = c.ReadU16();
  if (RecordFlags & efExtra) extra_ = c.ReadRC();
  if (extra_ & exExtendedData) {
    const std::size_t size = c.ReadU16();
    xdata_ = c.ReadBytes(size);
  }
  if (RecordFlags & efColor) color_ = c.ReadRC();
  if (RecordFlags & efLineType) lineTypeIndex_ = r.ReadLineTypeIndex(c);
  if ((RecordFlags & efElevation) && HeaderElevation(r)) {
    r.PushElevation(c.ReadRD());
    pushedElevation_ = true;
  }
  if (RecordFlags & efThickness) {
    thickness_ = c.ReadRD();
    hasThickness_ = true;
  }
  if (RecordFlags & efHandle) {
    const std::uint8_t n = c.ReadRC();
    const std::string_view bytes = c.ReadBytes(n);
    if (n > kMaxHandleBytes) {
      r.Warn("DWG record at offset " + OffsetText(c.RecordStart()) + ": a handle of " +
             std::to_string(n) + " bytes is dropped");
    } else {
      for (const char b : bytes) handle_ = handle_ << 8 | static_cast<unsigned char>(b);
    }
  }
  if (extra_ & exPaperSpace) {
    layoutIndex_ = c.ReadRS();
    r.SelectLayout(layoutIndex_, c.RecordStart());
  }
  item_ = NewItem();
  ApplyHeader(r);
  ReadData(r, c);
}

void Tdwg12Entity::ApplyHeader(Tdwg11Reader& r) {
  if (!item_) return;
  TsgDXFEntity& e = *item_;
  e.SetConverter(&r.Conv());
  if (TsgDXFLayer* layer = r.LayerAt(layerIndex_)) e.SetLayer(layer);
  if (color_ >= 0) e.SetColorCAD(ColorFromIndex(color_));
  if (TsgDXFLineType* lt = r.LineTypeAt(lineTypeIndex_)) e.SetLineType(lt);
  if (hasThickness_) {
    if (auto* pen = dynamic_cast<TsgDXFPenLine*>(&e)) pen->Thickness = thickness_;
    else if (auto* point = dynamic_cast<TsgDXFPoint*>(&e)) point->Thickness = thickness_;
  }
  if (handle_ != 0) {
    e.SetHandle(handle_);
    THandle h = handle_;
    r.Conv().ReserveHandle(h);
  }
}

// ---- entity data

std::unique_ptr<TsgDXFEntity> Tdwg12Line::NewItem() { return std::make_unique<TsgDXFLine>(); }

bool Tdwg12Line::HeaderElevation(const Tdwg11Reader& r) const { return !r.AfterR9(); }

// After R9 flags bit 4 marks a line of two 2D points; R9 lines are always 2D.
void Tdwg12Line::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXFLine& e = ItemAs<TsgDXFLine>(item_);
  if (always3D_ || (r.AfterR9() && !(RecordFlags & efElevation))) {
    e.Point = c.Read3D();
    e.Point1 = c.Read3D();
  } else {
    e.Point = c.Read2D(r.Elevation());
    e.Point1 = c.Read2D(r.Elevation());
  }
  if (option_ & 1) e.SetExtrusion(c.Read3D());
}

std::unique_ptr<TsgDXFEntity> Tdwg12Point::NewItem() { return std::make_unique<TsgDXFPoint>(); }

bool Tdwg12Point::HeaderElevation(const Tdwg11Reader& r) const { return !r.AfterR9(); }

// Stored like a line's points: 3D after R9 unless flags bit 4 is set.
void Tdwg12Point::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXFPoint& e = ItemAs<TsgDXFPoint>(item_);
  if (r.AfterR9() && !(RecordFlags & efElevation)) e.Point = c.Read3D();
  else e.Point = c.Read2D(r.Elevation());
  if (option_ & 1) e.SetExtrusion(c.Read3D());
}

std::unique_ptr<TsgDXFEntity> Tdwg12Circle::NewItem() { return std::make_unique<TsgDXFCircle>(); }

void Tdwg12Circle::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXFCircle& e = ItemAs<TsgDXFCircle>(item_);
  e.Point = c.Read2D(r.Elevation());  // centre
  e.SetRadius(c.ReadRD());
  if (option_ & 1) e.SetExtrusion(c.Read3D());
}

std::unique_ptr<TsgDXFEntity> Tdwg12Arc::NewItem() { return std::make_unique<TsgDXFArc>(); }

void Tdwg12Arc::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXFArc& e = ItemAs<TsgDXFArc>(item_);
  e.Point = c.Read2D(r.Elevation());  // centre
  e.SetRadius(c.ReadRD());
  e.StartAngle = c.ReadRD() * kRadToDeg;
  e.EndAngle = c.ReadRD() * kRadToDeg;
  if (option_ & 1) e.SetExtrusion(c.Read3D());
}

std::unique_ptr<TsgDXFEntity> Tdwg12Solid::NewItem() { return std::make_unique<TsgDXFSolid>(); }
std::unique_ptr<TsgDXFEntity> Tdwg12Trace::NewItem() { return std::make_unique<TsgDXFTrace>(); }

void Tdwg12Solid::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXFSolid& e = ItemAs<TsgDXFSolid>(item_);
  for (TFPoint* p : {&e.Point, &e.Point1, &e.Point2, &e.Point3}) *p = c.Read2D(r.Elevation());
  if (option_ & 1) e.SetExtrusion(c.Read3D());
}

std::unique_ptr<TsgDXFEntity> Tdwg12Face::NewItem() { return std::make_unique<TsgDXF3dFace>(); }

// Each corner is 2RD and a Z when present: after R9 unless flags bit 4 is
// set; in R9 files corner k has a Z when option bit k (1, 2, 4, 8) is set.
void Tdwg12Face::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXF3dFace& e = ItemAs<TsgDXF3dFace>(item_);
  int k = 0;
  for (TFPoint* p : {&e.Point, &e.Point1, &e.Point2, &e.Point3}) {
    *p = c.Read2D(0);
    const bool hasZ = r.AfterR9() ? !(RecordFlags & efElevation) : (option_ & (1u << k)) != 0;
    if (hasZ) p->Z = c.ReadRD();
    ++k;
  }
}

std::unique_ptr<TsgDXFEntity> Tdwg12Text::NewItem() { return std::make_unique<TsgDXFText>(); }

void Tdwg12Text::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXFText& t = ItemAs<TsgDXFText>(item_);
  t.Point = c.Read2D(r.Elevation());
  t.Height = c.ReadRD();
  t.SetText(c.ReadText());
  if (option_ & 0x01) t.Rotation = c.ReadRD() * kRadToDeg;
  if (option_ & 0x02) t.WidthFactor = c.ReadRD();
  if (option_ & 0x04) t.SetObliqueAngle(c.ReadRD() * kRadToDeg);
  if (option_ & 0x08) c.Skip(1);  // style index
  if (option_ & 0x10) t.GenerationFlags = c.ReadRC();
  if (option_ & 0x20) t.HAlign = c.ReadRC();
  if (option_ & 0x40) t.Point1 = c.Read2D(r.Elevation());  // second alignment point
  if ((option_ & 0x80) && r.AfterR9()) t.SetExtrusion(c.Read3D());
  if (option_ & 0x100) t.VAlign = c.ReadRC();
}

std::unique_ptr<TsgDXFEntity> Tdwg12Attdef::NewItem() { return std::make_unique<TsgDXFAttdef>(); }
std::unique_ptr<TsgDXFEntity> Tdwg12Attrib::NewItem() { return std::make_unique<TsgDXFAttrib>(); }

// A definition's first text is its default value, an attribute's its value;
// a definition's prompt is not kept. The value is set before the tag: a
// definition shows its tag as its text.
void Tdwg12Attdef::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXFAttdef& a = ItemAs<TsgDXFAttdef>(item_);
  a.Point = c.Read2D(r.Elevation());
  a.Height = c.ReadRD();
  const std::string_view value = c.ReadText();
  if (TypeCode != 16) c.ReadText();  // prompt
  a.SetValue(value);
  a.SetTag(c.ReadText());
  a.SetFlags(c.ReadRC());
  if (option_ & 0x01) c.Skip(1);
  if (option_ & 0x02) a.Rotation = c.ReadRD() * kRadToDeg;
  if (option_ & 0x04) a.WidthFactor = c.ReadRD();
  if (option_ & 0x08) c.Skip(8);  // oblique angle
  if (option_ & 0x10) c.Skip(1);
  if (option_ & 0x20) c.Skip(1);
  if (option_ & 0x40) a.HAlign = c.ReadRC();
  if (option_ & 0x80) a.Point1 = c.Read2D(r.Elevation());
  if ((option_ & 0x100) && r.AfterR9()) a.SetExtrusion(c.Read3D());
}

std::unique_ptr<TsgDXFEntity> Tdwg12Vertex::NewItem() { return std::make_unique<TsgDXFVertex>(); }

void Tdwg12Vertex::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXFVertex& v = ItemAs<TsgDXFVertex>(item_);
  if (!(option_ & 0x20)) v.Point = c.Read2D(r.Elevation());
  if (option_ & 0x01) v.SetStartWidth(c.ReadRD());
  if (option_ & 0x02) v.SetEndWidth(c.ReadRD());
  if (option_ & 0x04) v.SetBulge(c.ReadRD());
  if (option_ & 0x08) v.SetFlags(c.ReadRC());
  if (v.Flags() == TsgDXFVertex::kPolyfaceVertex) {  // a face record
    for (int i = 1; i <= 3; ++i) v.SetFaceIndex(i, c.ReadRS());
    if (option_ & 0x100) v.SetFaceIndex(4, c.ReadRS());
  }
  if (v.Flags() >= TsgDXFVertex::kMeshVertex) {
    v.SetStartWidth(0);
    v.SetEndWidth(0);
  }
}

std::unique_ptr<TsgDXFEntity> Tdwg12PLine::NewItem() { return std::make_unique<TsgDXFPolyline>(); }

void Tdwg12PLine::ReadData(Tdwg11Reader&, Tdwg12Cursor& c) {
  TsgDXFPolyline& p = ItemAs<TsgDXFPolyline>(item_);
  if (option_ & 0x01) {
    p.SetFlags(c.ReadRC());
    if (p.Flags() & 1) p.SetClosed(true);
  }
  if (option_ & 0x02) p.StartWidth = c.ReadRD();
  if (option_ & 0x04) p.EndWidth = c.ReadRD();
  if (option_ & 0x08) p.SetExtrusion(c.Read3D());
  if (option_ & 0x10) p.MeshM = c.ReadRS();
  if (option_ & 0x20) p.MeshN = c.ReadRS();
  if (option_ & 0x40) {
    p.MeshM = c.ReadRS();
    p.MeshN = c.ReadRS();
  }
}

void Tdwg12CustomInsert::ReadBlockIndex(Tdwg11Reader& r, Tdwg12Cursor& c) {
  const int index = c.ReadRS();
  if (TsgDXFBlock* block = r.BlockAt(index)) static_cast<TsgDXFInsert&>(*item_).SetBlock(block);
}

// An array (columns or rows) is a multiple insert from the start.
std::unique_ptr<TsgDXFEntity> Tdwg12Insert::NewItem() {
  if ((option_ & 0xFF) >= 0x10) return std::make_unique<TsgCADMInsert>();
  return std::make_unique<TsgDXFInsert>();
}

void Tdwg12Insert::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  ReadBlockIndex(r, c);
  TsgDXFInsert& e = ItemAs<TsgDXFInsert>(item_);
  e.Point = c.Read2D(r.Elevation());
  TFPoint scale{1, 1, 1};
  if (option_ & 0x01) scale.X = c.ReadRD();
  if (option_ & 0x02) scale.Y = c.ReadRD();
  if (option_ & 0x04) e.SetAngle(static_cast<float>(c.ReadRD() * kRadToDeg));
  if (option_ & 0x08) scale.Z = c.ReadRD();
  if (option_ & 0x100) e.SetExtrusion(c.Read3D());
  if (auto* m = dynamic_cast<TsgCADMInsert*>(&e)) {
    if (option_ & 0x10) m->SetColumnCount(c.ReadU16());
    if (option_ & 0x20) m->SetRowCount(c.ReadU16());
    if (option_ & 0x40) m->ColSpacing = c.ReadRD();
    if (option_ & 0x80) m->RowSpacing = c.ReadRD();
  }
  e.PScale = scale;
}

std::unique_ptr<TsgDXFEntity> Tdwg12Dim::NewItem() { return std::make_unique<TsgDXFDimension>(); }

// Only the block, its insertion point and the dimension type are kept; the
// definition points are skipped by their widths.
void Tdwg12Dim::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  ReadBlockIndex(r, c);
  TsgDXFDimension& d = ItemAs<TsgDXFDimension>(item_);
  // R9 files store the definition points in 2D: two points of 16 bytes
  // first, then 16 bytes for each point of the option word.
  const std::size_t point = r.AfterR9() ? 24 : 16;
  c.Skip(r.AfterR9() ? 40 : 32);
  std::uint16_t o = option_;
  if (o & 0x01) {
    d.Point = c.Read2D(r.Elevation());
    if (r.Version() < acR12) o &= ~0x02;
  }
  if ((o & 0x03) == 0x02) d.SetFlags(c.ReadRC());  // dimension type
  if (o & 0x04) c.ReadText();
  for (const std::uint16_t bit : {0x8, 0x10, 0x20, 0x40})
    if (o & bit) c.Skip(point);
  for (const std::uint16_t bit : {0x80, 0x100, 0x200, 0x400, 0x800, 0x2000})
    if (o & bit) c.Skip(8);
  if (o & 0x4000) d.SetExtrusion(c.Read3D());
}

std::unique_ptr<TsgDXFEntity> Tdwg12Viewport::NewItem() { return std::make_unique<TsgDXFViewport>(); }

void Tdwg12Viewport::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  TsgDXFViewport& v = ItemAs<TsgDXFViewport>(item_);
  v.PSpaceCenter = c.Read3D();
  v.PSpaceWidth = c.ReadRD();
  v.PSpaceHeight = c.ReadRD();
  v.StatusField = c.ReadRS();
  ReadExtendedData(r, c.RecordStart());
}

// The view of a viewport lies in its extended data: items of a code byte and
// a value, taken in order.
void Tdwg12Viewport::ReadExtendedData(Tdwg11Reader& r, std::size_t recordStart) {
  Tdwg12Cursor x(xdata_, recordStart, 0, xdata_.size());
  try {
    ReadExtendedItems(r, x);
  } catch (const EReadError&) {
    r.Warn("DWG record at offset " + OffsetText(recordStart) +
           ": the viewport's extended data end inside an item; the rest is dropped");
  }
}

void Tdwg12Viewport::ReadExtendedItems(Tdwg11Reader& r, Tdwg12Cursor& x) {
  TsgDXFViewport& v = ItemAs<TsgDXFViewport>(item_);
  const std::size_t recordStart = x.RecordStart();
  int reals = 0, points = 0, integers = 0;
  auto handle = [&] {
    THandle h = 0;
    for (const char b : x.ReadBytes(8)) h = h << 8 | static_cast<unsigned char>(b);
    return h;
  };
  while (x.Remaining() > 0) {
    const std::uint8_t code = x.ReadRC();
    if (code == 0) {
      x.Skip(x.ReadRC());
    } else if (code == 1) {
      // Length, characters and one byte more: an empty name is three bytes in all.
      x.Skip(x.ReadRC());
      x.Skip(1);
    } else if (code == 2) {
      x.Skip(1);
    } else if (code == 3) {
      v.FrozenLayers.push_back(handle());
    } else if (code == 5) {
      v.SetHandle(handle());
    } else if (code == 4) {
      x.Skip(x.ReadRC());
    } else if (code >= 10 && code <= 13) {
      const TFPoint p = x.Read3D();
      if (points == 0) v.ViewTarget = p;
      else if (points == 1) v.SetViewDirection(p);
      ++points;
    } else if (code >= 40 && code <= 42) {
      const double d = x.ReadRD();
      switch (reals++) {
        case 0: v.ViewTwistAngle = d * kRadToDeg; break;
        case 1: v.MSpaceHeight = d; break;
        case 2: v.MSpaceCenter.X += d; break;
        case 3: v.MSpaceCenter.Y += d; break;
        case 5: v.FrontClipPlane = d; break;
        case 6: v.BackClipPlane = d; break;
        default: break;
      }
    } else if (code >= 60 && code <= 70) {
      const int n = x.ReadRS();
      if (integers++ == 4) r.ViewportLayoutNumber(n, recordStart);
    } else if (code == 71) {
      x.Skip(4);
    }
  }
}

// ---- blocks

TsgDXFEntity* Tdwg12Block::ChildOwner() { return &block_; }

// The base point, then a text that is dropped (option AND 6 equal to 4) or
// that is an external reference's path (option bit 2).
void Tdwg12Block::ReadData(Tdwg11Reader& r, Tdwg12Cursor& c) {
  block_.BasePoint = c.Read2D(r.Elevation());
  if ((option_ & 0x06) == 0x04) {
    c.ReadText();
  } else if (option_ & 0x02) {
    const std::string_view path = c.ReadText();
    if (!path.empty() && path.front() != '*' &&
        (block_.Flags() & (TsgDXFBlock::kXref | TsgDXFBlock::kXrefResolved)))
      block_.XrefPath = std::string(path);
  }
}

// ---- the type table

namespace {

template <class T>
std::unique_ptr<Tdwg12Object> Make() { return std::make_unique<T>(); }
std::unique_ptr<Tdwg12Object> Make3DLine() { return std::make_unique<Tdwg12Line>(true); }

struct TypeRow {
  std::uint8_t Code;
  std::unique_ptr<Tdwg12Object> (*Factory)();
};

// Every other code (among them 4 SHAPE, 13 ENDBLK and 17 SEQEND) is skipped.
constexpr TypeRow kTypeTable[] = {
    {1, &Make<Tdwg12Line>},     {2, &Make<Tdwg12Point>},   {3, &Make<Tdwg12Circle>},
    {7, &Make<Tdwg12Text>},     {8, &Make<Tdwg12Arc>},     {9, &Make<Tdwg12Trace>},
    {11, &Make<Tdwg12Solid>},   {14, &Make<Tdwg12Insert>}, {15, &Make<Tdwg12Attdef>},
    {16, &Make<Tdwg12Attrib>},  {19, &Make<Tdwg12PLine>},  {20, &Make<Tdwg12Vertex>},
    {21, &Make3DLine},          {22, &Make<Tdwg12Face>},   {23, &Make<Tdwg12Dim>},
    {24, &Make<Tdwg12Viewport>},
};

}  // namespace

std::unique_ptr<Tdwg12Object> NewLegacyEntityObject(std::uint8_t typeCode) {
  for (const TypeRow& row : kTypeTable)
    if (row.Code == typeCode) return row.Factory();
  return std::make_unique<Tdwg12Dummy>();
}

}  // namespace kestrane
