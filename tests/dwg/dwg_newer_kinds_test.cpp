// DWG multileaders, underlays and meshes decoded from bytes built in memory
// (2000 files, the kinds reached through classes): their fields and handles,
// and counts that the object cannot hold.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dwg/class_table.h"
#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"
#include "dwg_object_fixtures.h"
#include "model/entities/mesh.h"
#include "model/entities/multileader.h"
#include "model/entities/underlay.h"
#include "model/tables/block.h"

namespace kestrane {
namespace {

using testing::EntityObject;
using testing::TBitWriter;
using testing::TEntityFixture;

// Class numbers of the fixtures and the kinds of the reader's table they map to.
constexpr int kMLeaderClass = 500, kMeshClass = 501, kUnderlayClass = 502;
const std::vector<std::pair<int, TdwgKind>> kClasses = {{kMLeaderClass, static_cast<TdwgKind>(94)},
                                                        {kMeshClass, static_cast<TdwgKind>(98)},
                                                        {kUnderlayClass, static_cast<TdwgKind>(99)}};

// One 2000 entity decoded from a memory image of its bytes.
struct TDecoded {
  std::string Image;
  TsgDXFConverter Conv{true};
  TdwgObjectMap Map;
  TdwgClassTable Classes;
  TdwgHeaderHandles Handles;
  std::unique_ptr<TdwgDataBase> Objects;

  explicit TDecoded(const TEntityFixture& e) {
    Map.Add(e.Handle, 0);
    Image = EntityObject(e);
    Map.Sort();
    for (const auto& [number, kind] : kClasses) Classes.SetKind(number, kind);
    Conv.HeadVarStruct.ACADVer = acR2000;
    Objects = std::make_unique<TdwgDataBase>(
        Conv, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Image.data()), Image.size()),
        acR2000, Map, Classes, Handles);
    Conv.SetLoading(true);
    Objects->BuildDrawing();
    Conv.SetLoading(false);
  }
  template <class T>
  T* Get() const {
    const TsgDXFBlock* b = Objects->SpaceBlock(false);
    return b && b->Count() == 1 ? dynamic_cast<T*>(b->Items(0)) : nullptr;
  }
  bool Warned(const std::string& text) const {
    for (const std::string& w : Conv.Warnings)
      if (w.find(text) != std::string::npos) return true;
    return false;
  }
};

// A colour of a 2000 file: its index.
void Color(TBitWriter& w, int index) { w.BS(index); }

// A multileader of one root with one leader line of two points and text content.
void MultiLeaderData(TBitWriter& w) {
  w.BL(1);                                      // roots
  w.B(true), w.B(true);                         // connection, dogleg
  w.Point3BD(5, 6, 0), w.Point3BD(-1, 0, 0);    // connection point, dogleg direction
  w.BL(0), w.BL(0), w.BD(0.5);                  // breaks, index, landing length
  w.BL(1);                                      // leader lines
  w.BL(2), w.Point3BD(1, 1, 0), w.Point3BD(2, 3, 0);
  w.BL(0), w.BL(0);                             // break info, line index
  w.BD(1), w.Point3BD(6, 6, 0), w.BD(0.2), w.BD(0.25), w.BD(0.1);
  w.BS(1), w.BS(3), w.BS(0), w.BS(0);           // attachments, align, attachment type
  w.B(true);                                    // text content
  w.TV("FIRST\\PSECOND");
  w.Point3BD(0, 0, 1), w.Point3BD(6, 6.1, 0), w.Point3BD(1, 0, 0);
  w.BD(0), w.BD(2.5), w.BD(0.5), w.BD(1), w.BS(1);
  Color(w, 256);
  w.BS(3), w.BS(1);                             // alignment, flow
  Color(w, 0);
  w.BD(1.5), w.BL(0), w.B(false), w.B(false);   // background
  w.BS(0), w.B(false), w.BD(0), w.BD(0), w.B(false), w.BL(0), w.B(false), w.B(false);  // columns
  w.Point3BD(6, 6, 0), w.Point3BD(1, 0, 0), w.Point3BD(0, 1, 0), w.B(false);
  w.BL(0), w.BS(1);                             // overrides, leader line type
  Color(w, 256);
  w.BL(25), w.B(true), w.B(true), w.BD(0.5), w.BD(0.25);
  w.BS(2), w.BS(1), w.BS(3), w.BS(1), w.BS(0);  // content type, attachments, angle type, alignment
  Color(w, 7);
  w.B(true);                                    // text frame
  Color(w, 0);
  w.Point3BD(1, 1, 1), w.BD(0), w.BS(0), w.B(false);
  w.BL(1), w.B(false);                          // one arrowhead (up to 2007)
  w.BL(0);                                      // block labels
  w.B(false), w.BS(0), w.BS(3), w.BD(1);
}

TEST(DwgNewerKinds, MultiLeaderOf2000) {
  const TDecoded d({.Type = kMLeaderClass, .Data = MultiLeaderData, .Handles = [](TBitWriter& w) {
                      w.H(0x11, 5);                     // text content style
                      w.H(0x60, 5), w.H(0, 5), w.H(0x61, 5), w.H(0x11, 5), w.H(0, 5);
                      w.H(0x62, 5);                     // the arrowhead of the list
                    }});
  ASSERT_FALSE(d.Objects->Failed()) << d.Objects->FailureDetail();
  EXPECT_EQ(d.Objects->DataSizeMismatches()[94], 0u);
  const auto* m = d.Get<TsgCADMultiLeader>();
  ASSERT_NE(m, nullptr);
  const TsgMLeaderContext& c = m->Context;
  ASSERT_EQ(c.Roots.size(), 1u);
  EXPECT_EQ(c.Roots[0].DoglegDirection.X, -1);
  ASSERT_EQ(c.Roots[0].Lines.size(), 1u);
  ASSERT_EQ(c.Roots[0].Lines[0].Points.size(), 2u);
  EXPECT_EQ(c.Roots[0].Lines[0].Points[1].Y, 3);
  EXPECT_TRUE(c.HasText);
  EXPECT_EQ(c.Text.Text, "FIRST\\PSECOND");
  EXPECT_EQ(c.Text.Location.Y, 6.1);
  EXPECT_EQ(c.Text.Alignment, 3);
  EXPECT_EQ(c.Text.Style.Handle, 0x11u);
  EXPECT_EQ(c.Text.Color, kRawColorByLayer);
  EXPECT_EQ(c.Text.BackgroundColor, kRawColorByBlock);
  EXPECT_EQ(m->Style.Handle, 0x60u);
  EXPECT_EQ(m->ArrowHead.Handle, 0x61u);
  EXPECT_EQ(m->TextColor, RawColorFromColor(ColorFromIndex(7)));
  EXPECT_TRUE(m->TextFrame);
  EXPECT_EQ(m->LeaderLineWeight, 25);
  EXPECT_EQ(m->TextAttachmentPoint, 3);
}

// An underlay's clip boundary and definition; contrast beyond its range is
// brought in with a warning. A mesh face that names a missing vertex is
// kept out of drawing, with a warning.
TEST(DwgNewerKinds, UnderlayAndMeshValues) {
  const TDecoded u({.Type = kUnderlayClass, .Data = [](TBitWriter& w) {
                      w.Point3BD(0, 0, 1), w.Point3BD(10, 20, 0), w.BD(0.5), w.Point3BD(2, 2, 1);
                      w.RC(27), w.RC(150), w.RC(30);  // flags with bit 16, contrast, fade
                      w.BL(2), w.RD(0), w.RD(0), w.RD(8.5), w.RD(11);
                    }, .Handles = [](TBitWriter& w) { w.H(0x70, 5); }});
  ASSERT_FALSE(u.Objects->Failed()) << u.Objects->FailureDetail();
  EXPECT_EQ(u.Objects->DataSizeMismatches()[99], 0u);
  const auto* e = u.Get<TsgCADUnderlay>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->DxfTypeName(), "PDFUNDERLAY");
  EXPECT_EQ(e->Point.Y, 20);
  EXPECT_EQ(e->Rotation, 0.5);
  EXPECT_EQ(e->UnderlayFlags, 27);
  EXPECT_EQ(e->Contrast, 100);
  EXPECT_EQ(e->Fade, 30);
  ASSERT_EQ(e->ClipBoundary.size(), 2u);
  EXPECT_EQ(e->ClipBoundary[1].Y, 11);
  EXPECT_EQ(e->DefinitionHandle, 0x70u);
  EXPECT_TRUE(u.Warned("PDFUNDERLAY: a contrast or fade outside its range"));

  const TDecoded m({.Type = kMeshClass, .Data = [](TBitWriter& w) {
                      w.BS(2), w.B(false), w.BL(0);
                      w.BL(3), w.Point3BD(0, 0, 0), w.Point3BD(1, 0, 0), w.Point3BD(0, 1, 0);
                      w.BL(8), w.BL(3), w.BL(0), w.BL(1), w.BL(2), w.BL(3), w.BL(0), w.BL(1), w.BL(7);
                      w.BL(1), w.BL(0), w.BL(1);  // one edge
                      w.BL(1), w.BD(0.5);         // one crease
                      w.BL(0);                    // no overridden sub-entities
                    }});
  ASSERT_FALSE(m.Objects->Failed()) << m.Objects->FailureDetail();
  EXPECT_EQ(m.Objects->DataSizeMismatches()[98], 0u);
  const auto* mesh = m.Get<TsgCADMesh>();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Faces.size(), 2u);
  EXPECT_TRUE(mesh->FaceIsValid(mesh->Faces[0]));
  EXPECT_FALSE(mesh->FaceIsValid(mesh->Faces[1]));
  ASSERT_EQ(mesh->Edges.size(), 1u);
  EXPECT_EQ(mesh->Creases, std::vector<double>{0.5});
  EXPECT_TRUE(m.Warned("MESH: a face or list does not match its count"));
}

TEST(DwgNewerKinds, CountsTheObjectCannotHoldFailIt) {
  struct TCase {
    const char* what;
    TEntityFixture entity;
  };
  const TCase kCases[] = {
      {"a million leader roots", {.Type = kMLeaderClass, .Data = [](TBitWriter& w) { w.BL(1000000); }}},
      {"a million leader line points", {.Type = kMLeaderClass, .Data = [](TBitWriter& w) {
         w.BL(1), w.B(true), w.B(true), w.Point3BD(0, 0, 0), w.Point3BD(1, 0, 0);
         w.BL(0), w.BL(0), w.BD(0), w.BL(1), w.BL(1000000);
       }}},
      {"a million mesh vertices", {.Type = kMeshClass, .Data = [](TBitWriter& w) {
         w.BS(2), w.B(false), w.BL(0), w.BL(1000000);
       }}},
      {"a million clip boundary vertices", {.Type = kUnderlayClass, .Data = [](TBitWriter& w) {
         w.Point3BD(0, 0, 1), w.Point3BD(0, 0, 0), w.BD(0), w.Point3BD(1, 1, 1);
         w.RC(2), w.RC(100), w.RC(0), w.BL(1000000);
       }}},
  };
  for (const TCase& c : kCases) {
    const TDecoded d(c.entity);
    EXPECT_TRUE(d.Objects->Failed()) << c.what;
    EXPECT_EQ(d.Objects->FailedHandle(), 0x40u) << c.what;
    EXPECT_NE(d.Objects->FirstErrorMessage().find("EReadError"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace kestrane
