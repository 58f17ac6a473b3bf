// The data every DWG object begins with: type, size, handle, extended data,
// reactors; the table entry prefix; the common data and references of entities.
#include <cstdlib>

#include "dwg/write/objects/dwg_objects.h"
#include "model/core/converter.h"
#include "model/core/extended_data.h"
#include "model/entities/insert_entities.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// The value of an element of extended data as a number, whatever kind holds it.
std::int64_t IntegerOf(const TsgCADExtendedData& x, int i) {
  switch (x.Kind(i)) {
    case edByte: return x.AsByte(i);
    case edInt16: return x.AsInt16(i);
    case edInt32: return x.AsInt32(i);
    case edHandle: return static_cast<std::int64_t>(x.AsHandle(i));
    case edSingle: case edDouble: return static_cast<std::int64_t>(x.AsDouble(i));
    default: return 0;
  }
}

double RealOf(const TsgCADExtendedData& x, int i) {
  switch (x.Kind(i)) {
    case edSingle: case edDouble: return x.AsDouble(i);
    case edByte: case edInt16: case edInt32: return static_cast<double>(IntegerOf(x, i));
    default: return 0;
  }
}

TFPoint PointOf(const TsgCADExtendedData& x, int i) {
  if (x.Kind(i) == edPoint) return x.AsPoint(i);
  if (x.Kind(i) == edPoint2D) {
    const TF2DPoint p = x.AsPoint2D(i);
    return {p.X, p.Y, 0};
  }
  return {};
}

void WriteBigEndian8(TsgDWGBits& b, std::uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) b.WriteRC(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

TsgDWGBits& TsgDWGObjects::BeginObject(std::int32_t type, THandle handle, const TsgCADExtendedData* extendedData,
                                       std::int32_t reactors) {
  TsgDWGBits& b = w_->BeginObject(type, handle);
  WriteExtendedData(b, extendedData);
  b.WriteBL(reactors);
  return b;
}

// Extended data goes by application: each application's elements are one
// block (BS byte size, H the application identifier, the elements as RC code
// less 1000 and the value), a BS 0 ends them. Values are written in the form
// their code has in the format, whatever kind the model keeps them in.
void TsgDWGObjects::WriteExtendedData(TsgDWGBits& b, const TsgCADExtendedData* x) {
  if (!x || x->Count() == 0 || x->Code(0) != 1001) {
    b.WriteBS(0);
    return;
  }
  const int cp = w_->DwgCodePage();
  std::string scratch;
  TsgDWGBits block;
  int i = 0;
  while (i < x->Count()) {
    // The application of the block: its name, or ACAD for a name the model keeps as a handle.
    const std::string app = x->Kind(i) == edString ? x->AsString(i) : std::string("ACAD");
    block.Clear();
    for (++i; i < x->Count() && x->Code(i) != 1001; ++i) {
      if (x->Kind(i) == edBlock || x->Kind(i) == edNone) continue;
      const int code = x->Code(i) - 1000;
      switch (code) {
        case 0:
          block.WriteRC(0);
          block.WriteEedText(w_->FileText(x->AsString(i), scratch), cp);
          break;
        case 2:
          // The brace opening a list is 0, the one closing it 1.
          block.WriteRC(2);
          block.WriteRC(x->Kind(i) == edString ? (x->AsString(i) == "{" ? 0 : 1) : (IntegerOf(*x, i) ? 1 : 0));
          break;
        case 3: {
          // A layer goes by its handle.
          THandle layer = 0;
          if (x->Kind(i) == edString) {
            if (TsgDXFEntity* l = FindTableItem(msLayers, x->AsString(i))) layer = HandleOf(*l);
          } else {
            layer = static_cast<THandle>(IntegerOf(*x, i));
          }
          block.WriteRC(3);
          WriteBigEndian8(block, layer);
          break;
        }
        case 4: {
          const std::vector<std::uint8_t> bytes = x->AsBinary(i);
          const std::size_t n = bytes.size() > 255 ? 255 : bytes.size();
          block.WriteRC(4);
          block.WriteRC(static_cast<std::uint8_t>(n));
          block.WriteBytes(std::span<const std::uint8_t>(bytes.data(), n));
          break;
        }
        case 5:
          block.WriteRC(5);
          WriteBigEndian8(block, x->Kind(i) == edString ? std::strtoull(x->AsString(i).c_str(), nullptr, 16)
                                                        : static_cast<std::uint64_t>(IntegerOf(*x, i)));
          break;
        case 10: case 11: case 12: case 13:
          block.WriteRC(static_cast<std::uint8_t>(code));
          block.Write3RD(PointOf(*x, i));
          break;
        case 40: case 41: case 42:
          block.WriteRC(static_cast<std::uint8_t>(code));
          block.WriteRD(RealOf(*x, i));
          break;
        case 70:
          block.WriteRC(70);
          block.WriteRS(static_cast<std::uint16_t>(IntegerOf(*x, i)));
          break;
        case 71:
          block.WriteRC(71);
          block.WriteRL(static_cast<std::uint32_t>(IntegerOf(*x, i)));
          break;
        default:
          if (code >= 60 && code <= 69) {
            block.WriteRC(static_cast<std::uint8_t>(code));
            block.WriteRS(static_cast<std::uint16_t>(IntegerOf(*x, i)));
          }
          break;  // codes the format does not have are left out
      }
    }
    // An application whose block holds nothing writes no block.
    if (block.ByteSize() == 0) continue;
    b.WriteBS(static_cast<std::int32_t>(block.ByteSize()));
    b.WriteHandle(hcHardPointer, EnsureAppId(app));
    b.WriteBytes(block.Bytes());
  }
  b.WriteBS(0);
}

// The prefix of every table entry: name, referenced bit, external reference
// index and the external-reference-dependent bit.
void TsgDWGObjects::BeginTableEntry(TsgDWGBits& b, std::string_view name, bool flag64) {
  std::string scratch;
  b.WriteTV(w_->FileText(name, scratch));
  b.WriteB(flag64);
  b.WriteBS(0);
  b.WriteB(name.find('|') != std::string_view::npos);
}

// The references of every table entry: its control, no extension dictionary,
// the external reference block its name belongs to.
void TsgDWGObjects::EntryReferences(TsgDWGHandleArray& refs, THandle control, std::string_view name) {
  THandle xref = 0;
  if (const std::size_t bar = name.find('|'); bar != std::string_view::npos) xref = BlockRecordHandle(name.substr(0, bar));
  refs.push_back({hcSoftPointer, control});
  refs.push_back({hcHardOwner, 0});
  refs.push_back({hcHardPointer, xref});
}

// ---- entities

TsgDWGBits& TsgDWGObjects::BeginEntity(std::int32_t type, THandle handle, const TsgDXFEntity* e,
                                       const TsgDWGExportContext& context, TsgDWGHandleArray& refs) {
  TsgDWGBits& b = w_->BeginObject(type, handle);
  // Viewports carry no extended data, nor do the vertices and sequence ends
  // that take their common data from their owner.
  const bool own = e && e->EntityKind() != ekViewport && e != context.Parent;
  WriteExtendedData(b, own ? e->ExtendedData() : nullptr);

  // The linetype decides the mode: 0 by layer, 1 by block, 2 continuous, 3 a
  // linetype of its own, referred to below.
  const TsgDXFEntity* parent = context.Parent;
  const TsgDXFLineType* lineType = e ? e->LineType() : nullptr;
  int lineTypeMode = 0;
  if (lineType) {
    const std::string upper = UpperName(lineType->GetName());
    lineTypeMode = upper == "BYLAYER" ? 0 : upper == "BYBLOCK" ? 1 : upper == "CONTINUOUS" ? 2 : 3;
  }

  b.WriteB(false);  // no graphics
  b.WriteBB(context.Space);
  b.WriteBL(0);      // reactors
  b.WriteB(false);   // the previous and next entity follow
  b.WriteCMC(e ? e->GetColorCAD() : ColorFromIndex(clByLayer));
  b.WriteBD(e ? e->LineTypeScale() : 1.0);
  b.WriteBB(static_cast<unsigned>(lineTypeMode));
  b.WriteBB(0);  // plot style by layer
  // A block's flags are its own, not the entity flags that hold invisibility.
  const bool invisible = e && !e->Visible() && !dynamic_cast<const TsgDXFBlock*>(e);
  b.WriteBS(invisible ? 1 : 0);
  b.WriteRC(static_cast<std::uint8_t>(e ? TsgCADtoDWG::LineWeightCode(true, e->LineWeight()) : 29));

  if (context.Space == 0) refs.push_back({hcSoftPointer, context.Owner});
  refs.push_back({hcHardOwner, 0});  // no extension dictionary
  refs.push_back({hcSoftPointer, context.Previous});
  refs.push_back({hcSoftPointer, context.Next});
  const TsgDXFLayer* layer = e ? e->Layer() : nullptr;
  if (!layer && parent) layer = parent->Layer();
  refs.push_back({hcHardPointer, layer ? HandleOf(*layer) : DefaultLayerHandle()});
  if (lineTypeMode == 3) {
    const TsgDXFLineType* own = parent && parent->LineType() ? parent->LineType() : lineType;
    TsgCADtoDWG::RaiseIf(!own, "LType is nil");
    refs.push_back({hcHardPointer, HandleOf(*own)});
  }
  return b;
}

}  // namespace kestrane
