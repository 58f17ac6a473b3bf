// Entities written as more than one object: heavy polylines with their
// vertices, inserts with their attributes (each followed by a SEQEND in the
// owner's list), and images with their definition.
#include "dwg/write/entities/entity_layouts.h"
#include "dwg/write/entities/entity_writer.h"
#include "model/entities/insert_entities.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/raster_entities.h"
#include "model/entities/text_entities.h"
#include "model/tables/block.h"

namespace kestrane {

namespace {

// The context of a vertex, attribute or sequence end: owned by the polyline or
// insert, linked to its neighbours.
TsgDWGExportContext SubContext(THandle owner, const TsgDXFEntity& parent, std::int32_t parentType) {
  TsgDWGExportContext c;
  c.Owner = owner;
  c.Space = 0;
  c.Parent = &parent;
  c.ParentType = parentType;
  return c;
}

// A sub-object of an entity made for this save, or one without a handle, gets a new one.
THandle SubHandle(TsgDWGEntityObjects& objects, const TsgDXFEntity& item, bool temporary) {
  if (temporary || item.Handle() == 0) return objects.Writer().NewHandle();
  return objects.HandleOf(item);
}

// The sequence end of a polyline or insert, with the owner's common data.
void WriteSeqend(TsgDWGEntityObjects& objects, const TsgDXFEntity& owner, THandle ownerHandle, THandle handle) {
  TsgDWGHandleArray references;
  objects.BeginEntity(kDwgSeqend, handle, &owner, SubContext(ownerHandle, owner, 0), references);
  objects.Writer().EndObject(references);
}

}  // namespace

void TsgDWGEntityWriter::WriteHeavyPolyline(TsgDWGEntityObjects& objects, TsgDXFPolyline& e, THandle handle,
                                            const TsgDWGExportContext& context, bool temporary) {
  TsgCADtoDWG& writer = objects.Writer();
  const std::int32_t type = DwgEntityType(e, context, writer);
  const int n = e.Count();
  std::vector<THandle> vertices(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) vertices[static_cast<std::size_t>(i)] = SubHandle(objects, *e.Items(i), temporary);
  const THandle seqend = writer.NewHandle();
  // The sub-objects are framed first: the object data hold the SEQEND, the
  // vertices in order, and then the polyline.
  WriteSeqend(objects, e, handle, seqend);
  TsgDWGExportContext sub = SubContext(handle, e, type);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const TsgDXFVertex& v = *e.Vertex(i);
    sub.Previous = i > 0 ? vertices[k - 1] : 0;
    sub.Next = i + 1 < n ? vertices[k + 1] : 0;
    const std::int32_t vertexType = DwgEntityType(v, sub, writer);
    TsgDWGHandleArray references;
    // A vertex carries the common data of its polyline.
    TsgDWGBits& bits = objects.BeginEntity(vertexType, vertices[k], &e, sub, references);
    WriteVertexData(bits, v, vertexType, e);
    writer.EndObject(references);
  }
  TsgDWGHandleArray references;
  TsgDWGBits& bits = objects.BeginEntity(type, handle, &e, context, references);
  WritePolylineData(bits, e, type);
  // A polyline without vertices names none.
  references.push_back({4, n > 0 ? vertices.front() : 0});
  references.push_back({4, n > 0 ? vertices.back() : 0});
  references.push_back({3, seqend});
  writer.EndObject(references);
}

void TsgDWGEntityWriter::WriteInsert(TsgDWGEntityObjects& objects, TsgDXFInsert& e, THandle handle,
                                     const TsgDWGExportContext& context, bool temporary) {
  TsgCADtoDWG& writer = objects.Writer();
  const std::int32_t type = DwgEntityType(e, context, writer);
  std::vector<TsgDXFAttrib*> attributes;
  for (int i = 0; i < e.Count(); ++i)
    if (auto* a = dynamic_cast<TsgDXFAttrib*>(e.Items(i))) attributes.push_back(a);
  const std::size_t n = attributes.size();
  std::vector<THandle> handles(n);
  THandle seqend = 0;
  if (n > 0) {
    for (std::size_t i = 0; i < n; ++i) handles[i] = SubHandle(objects, *attributes[i], temporary);
    seqend = writer.NewHandle();
    WriteSeqend(objects, e, handle, seqend);
    TsgDWGExportContext sub = SubContext(handle, e, 0);
    for (std::size_t i = 0; i < n; ++i) {
      sub.Previous = i > 0 ? handles[i - 1] : 0;
      sub.Next = i + 1 < n ? handles[i + 1] : 0;
      WriteEntity(objects, *attributes[i], handles[i], sub, temporary);
    }
  }
  TsgDWGHandleArray references;
  TsgDWGBits& bits = objects.BeginEntity(type, handle, &e, context, references);
  WriteInsertData(bits, e, n > 0);
  if (type == 8) WriteMInsertGrid(bits, static_cast<const TsgCADMInsert&>(e));
  const TsgDXFBlock* block = e.Block();
  references.push_back({5, block ? objects.BlockRecordHandle(block->GetName()) : 0});
  if (n > 0) {
    references.push_back({4, handles.front()});
    references.push_back({4, handles.back()});
    references.push_back({3, seqend});
  }
  writer.EndObject(references);
}

void TsgDWGEntityWriter::WriteImage(TsgDWGEntityObjects& objects, TsgDXFImageEnt& e, THandle handle,
                                    const TsgDWGExportContext& context) {
  TsgCADtoDWG& writer = objects.Writer();
  const std::int32_t type = DwgEntityType(e, context, writer);
  if (type == 0) return WriteInvisiblePoint(objects, e, handle, context);
  const TsgDXFImageDef* def = e.ImageDef();
  TsgDWGHandleArray references;
  TsgDWGBits& bits = objects.BeginEntity(type, handle, &e, context, references);
  TsgDWGLayoutTarget t{bits, references, objects, {}};
  WriteRasterData(t, e, def ? objects.HandleOf(*def) : 0);
  writer.EndObject(references);
}

}  // namespace kestrane
