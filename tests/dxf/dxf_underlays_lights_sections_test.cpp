// Underlays with their definitions, lights, section planes and surfaces:
// read, written in every version from 2000 and read back by our reader, and
// what older files get in their place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "built_drawing.h"
#include "model/entities/light.h"
#include "model/entities/polyline_entities.h"
#include "model/entities/section_object.h"
#include "model/entities/surface_entities.h"
#include "model/entities/underlay.h"

namespace kestrane {
namespace {

// Builds small drawings as text, loads them and compares the resulting entities field by field.
// Pairs joins codes and values into a file, ModelEntities picks entities of one class out of model
// space, and Save writes an image as a chosen version and can hand back the writer's warnings.
// ExpectFixtureContent holds one set of expected values for the source and for the files read
// back, so a loss in reading or in writing shows against the same numbers. The lists from
// ModelEntities hold plain pointers into the image, which has to outlive them.
std::string Pairs(std::initializer_list<const char*> items) {
  std::string s;
  for (const char* i : items) s += std::string(i) + "\n";
  return s;
}

// A 2000 drawing: a clipped, rotated PDF underlay whose definition is listed
// in OBJECTS after it, a spot light and a section plane whose subclass groups
// reuse the codes of the common entity groups (1, 10, 62).
std::string Fixture() {
  // The underlay's 340 names handle 90, which the file defines only later, in OBJECTS, so the link
  // can be made only after that object is read. The section plane has 62 twice, 2 before its
  // AcDbSection marker and 9 after it. Its 92 announces the two 11/21/31 points that follow, and
  // the 93 of 0 an empty back line.
  return Pairs({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC",
                "0", "SECTION", "2", "ENTITIES",
                "0", "PDFUNDERLAY", "5", "80", "100", "AcDbEntity", "8", "0", "62", "3",
                "100", "AcDbUnderlayReference", "340", "90", "10", "100", "20", "50", "30", "0",
                "41", "2", "42", "2", "43", "1", "50", "90", "280", "3", "281", "60", "282", "25",
                "11", "0", "21", "0", "11", "10", "21", "5",
                "0", "LIGHT", "5", "81", "100", "AcDbEntity", "8", "0", "62", "5",
                "100", "AcDbLight", "90", "1", "1", "Spot1", "70", "3", "290", "1", "63", "5",
                "291", "0", "40", "5.4", "10", "1", "20", "2", "30", "3", "11", "4", "21", "5",
                "31", "6", "72", "2", "292", "1", "41", "1.5", "42", "9", "50", "45", "51", "50",
                "293", "1", "73", "1", "91", "512", "280", "4",
                "0", "SECTIONOBJECT", "5", "82", "100", "AcDbEntity", "8", "0", "62", "2",
                "100", "AcDbSection", "90", "1", "91", "5", "1", "Plane A", "10", "0", "20", "0",
                "30", "1", "40", "5", "41", "15", "70", "70", "62", "9", "92", "2",
                "11", "14", "21", "7", "31", "0", "11", "23", "21", "22", "31", "0", "93", "0",
                "360", "99",
                "0", "ENDSEC",
                "0", "SECTION", "2", "OBJECTS",
                "0", "DICTIONARY", "5", "C", "100", "AcDbDictionary", "3", "ACAD_PDFDEFINITIONS",
                "350", "91",
                "0", "DICTIONARY", "5", "91", "330", "C", "100", "AcDbDictionary", "3", "plan - 1",
                "350", "90",
                "0", "PDFDEFINITION", "5", "90", "330", "91", "100", "AcDbUnderlayDefinition",
                "1", "plans/plan.pdf", "2", "1",
                "0", "ENDSEC", "0", "EOF"});
}

// Selects by dynamic_cast, so classes derived from T are found too, in the order of the block.
template <class T>
std::vector<T*> ModelEntities(const TsgCADImage& image) {
  std::vector<T*> found;
  const TsgDXFBlock* model = image.Converter().ModelSpaceBlock();
  // A drawing without a model space block gives an empty list, which the callers' size checks then
  // report.
  for (int i = 0; model && i < model->Count(); ++i)
    if (auto* e = dynamic_cast<T*>(model->Items(i))) found.push_back(e);
  return found;
}

// A new writer for each call keeps the version and warnings of one save out of the next. The list
// behind warnings is replaced, not extended; null means the caller does not want it.
std::string Save(TsgCADImage& image, TsgCADFileVersion version, std::vector<std::string>* warnings = nullptr) {
  TsgCADtoDXF writer(image);
  writer.SetVersion(version);
  std::ostringstream out;
  writer.SaveToStream(out, "drawing.dxf");
  if (warnings) *warnings = writer.Warnings();
  return out.str();
}

// What the fixture holds, checked on the first reading and on every read back.
void ExpectFixtureContent(const TsgCADImage& image, const std::string& where) {
  // The same checks run for the source and five versions; the trace tells which reading failed.
  SCOPED_TRACE(where);
  const auto underlays = ModelEntities<TsgCADUnderlay>(image);
  // A failing ASSERT leaves only this function, so the calling test goes on to the next version.
  // Here it also guards the index below.
  ASSERT_EQ(underlays.size(), 1u);
  const TsgCADUnderlay& u = *underlays[0];
  EXPECT_EQ(u.DxfTypeName(), "PDFUNDERLAY");
  EXPECT_EQ(u.Point.X, 100);
  EXPECT_EQ(u.Point.Y, 50);
  EXPECT_EQ(u.Scale.X, 2);
  // The file gives the angle in degrees (50 is 90), the model holds radians.
  EXPECT_NEAR(u.Rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(u.UnderlayFlags, 3);
  EXPECT_EQ(u.Contrast, 60);
  EXPECT_EQ(u.Fade, 25);
  EXPECT_EQ(u.GetColorCAD(), ColorFromIndex(3));
  // Two clip points stand for opposite corners of a rectangle, (0, 0) and (10, 5), not for a
  // two-point outline.
  ASSERT_EQ(u.ClipBoundary.size(), 2u);
  EXPECT_EQ(u.ClipBoundary[1].X, 10);
  // Not null only if handle 90 was resolved to the definition object; the lines below dereference
  // it.
  ASSERT_NE(u.Definition(), nullptr);
  EXPECT_EQ(u.Definition()->FileName, "plans/plan.pdf");
  EXPECT_EQ(u.Definition()->ItemName, "1");
  EXPECT_EQ(u.Definition()->DxfTypeName(), "PDFDEFINITION");

  const auto lights = ModelEntities<TsgCADLight>(image);
  ASSERT_EQ(lights.size(), 1u);
  const TsgCADLight& l = *lights[0];
  EXPECT_EQ(l.Name, "Spot1");
  EXPECT_EQ(l.LightType, TsgCADLight::kSpot);
  EXPECT_EQ(l.GetColorCAD(), ColorFromIndex(5));
  EXPECT_EQ(l.LightColor, ColorFromIndex(5));
  EXPECT_EQ(l.Point.Z, 3);
  EXPECT_EQ(l.Target.X, 4);
  EXPECT_EQ(l.Attenuation, 2);
  EXPECT_TRUE(l.UseAttenuationLimits);
  EXPECT_EQ(l.AttenuationEnd, 9);
  // Group 50 of 45 degrees becomes pi / 4.
  EXPECT_NEAR(l.HotspotAngle, std::numbers::pi / 4, 1e-12);
  EXPECT_EQ(l.ShadowMapSize, 512);
  EXPECT_EQ(l.ShadowSoftness, 4);

  const auto sections = ModelEntities<TsgCADSectionObject>(image);
  ASSERT_EQ(sections.size(), 1u);
  const TsgCADSectionObject& s = *sections[0];
  EXPECT_EQ(s.Name, "Plane A");
  EXPECT_EQ(s.GetColorCAD(), ColorFromIndex(2));  // the entity's colour
  EXPECT_EQ(s.IndicatorColor, ColorFromIndex(9));  // the subclass's 62
  EXPECT_EQ(s.SectionFlags, 5);
  EXPECT_EQ(s.BottomHeight, 15);
  // Exactly the two points counted by group 92; the second is (23, 22, 0).
  ASSERT_EQ(s.Vertices.size(), 2u);
  EXPECT_EQ(s.Vertices[1].Y, 22);
  EXPECT_TRUE(s.BackLineVertices.empty());
}

// All versions are written from one source image, so a save that changed the drawing would show in
// the versions after it.
TEST(DxfUnderlaysLightsSections, ReadAndWrittenInEveryVersionFrom2000) {
  TsgCADdxfImage source;
  source.LoadFromStream(Fixture());
  ExpectFixtureContent(source, "source");
  for (TsgCADFileVersion v : {acR2000, acR2004, acR2007, acR2010, acR2013}) {
    TsgCADdxfImage back;
    back.LoadFromStream(Save(source, v));
    ExpectFixtureContent(back, "written as " + std::to_string(v));
    // The definition is in its dictionary again, once.
    EXPECT_EQ(DrawingUnderlayDefinitions(back.Converter()).size(), 1u);
  }
}

// The underlay has a drawn replacement, a closed polyline around its clipped area. The light and
// the section plane have none, so the writer has to name each kind in a warning.
TEST(DxfUnderlaysLightsSections, OlderFilesGetTheFrameAndLeaveOutLightsAndSections) {
  TsgCADdxfImage source;
  source.LoadFromStream(Fixture());
  for (TsgCADFileVersion v : {acR12, acR14}) {
    SCOPED_TRACE(v);
    std::vector<std::string> warnings;
    const std::string dxf = Save(source, v, &warnings);
    EXPECT_EQ(dxf.find("PDFUNDERLAY"), std::string::npos);
    EXPECT_EQ(dxf.find("PDFDEFINITION"), std::string::npos);
    for (const char* kind : {"LIGHT", "SECTIONOBJECT"})
      EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
        // Only the beginning is compared, because the rest of the message depends on the release.
        return w.starts_with(std::string(kind) + " entities are not written");
      })) << kind;
    TsgCADdxfImage back;
    back.LoadFromStream(dxf);
    const auto polys = ModelEntities<TsgDXFPolyline>(back);
    ASSERT_EQ(polys.size(), 1u);
    const TsgDXFPolyline& frame = *polys[0];
    // Bit 1 closes the outline, which is why four vertices are enough and the first is not
    // repeated.
    EXPECT_TRUE(frame.Flags() & 1) << "closed";
    ASSERT_EQ(frame.Count(), 4);
    // Corner (10, 5) of the page, scaled by 2 and turned by 90 degrees about (100, 50).
    const TFPoint corner = frame.Vertex(2)->Point;
    // (10, 5) scaled by 2 is (20, 10), turned by 90 degrees is (-10, 20), and moved by (100, 50)
    // is (90, 70). The tolerance takes up the rounding of sine and cosine.
    EXPECT_NEAR(corner.X, 90, 1e-9);
    EXPECT_NEAR(corner.Y, 70, 1e-9);
    EXPECT_EQ(frame.GetColorCAD(), ColorFromIndex(3));
  }
}

// Damaged values: an underlay without its definition is not written (it shows
// nothing); contrast and fade outside their ranges are brought in, with a warning.
TEST(DxfUnderlaysLightsSections, UnderlayWithoutDefinitionOrWithValuesOutOfRange) {
  // No object here has handle 77, so the underlay stays without a definition. The contrast of 250
  // comes in as 100 and the fade of -4 as 0.
  TsgCADdxfImage image;
  image.LoadFromStream(Pairs({"0", "SECTION", "2", "ENTITIES", "0", "DWFUNDERLAY", "8", "0",
                              "100", "AcDbUnderlayReference", "340", "77", "10", "1", "20", "2",
                              "281", "250", "282", "-4", "0", "ENDSEC", "0", "EOF"}));
  const auto underlays = ModelEntities<TsgCADUnderlay>(image);
  ASSERT_EQ(underlays.size(), 1u);
  EXPECT_EQ(underlays[0]->DxfTypeName(), "DWFUNDERLAY");
  EXPECT_EQ(underlays[0]->Contrast, 100);
  EXPECT_EQ(underlays[0]->Fade, 0);
  EXPECT_EQ(underlays[0]->Definition(), nullptr);
  // Warnings of reading are kept by the image, those of writing by the writer; the two lists are
  // checked separately.
  const auto& read = image.Warnings();
  EXPECT_TRUE(std::any_of(read.begin(), read.end(), [](const std::string& w) {
    return w.find("DWFUNDERLAY: a contrast or fade outside its range") != std::string::npos;
  }));
  std::vector<std::string> warnings;
  const std::string dxf = Save(image, acR2013, &warnings);
  // The pattern runs on into the handle group that follows an entity's type line, so a mention of
  // the name elsewhere would not count as a written entity.
  EXPECT_EQ(dxf.find("DWFUNDERLAY\r\n  5"), std::string::npos);
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find("DWFUNDERLAY entities are not written (no definition)") != std::string::npos;
  }));
}

// Surfaces keep their type, their ACIS text and isolines; the groups of how
// they were made (here an extruded surface's, whose 70 and 71 are not the
// modeler geometry's) are stepped over.
TEST(DxfUnderlaysLightsSections, SurfacesKeepTypeAcisTextAndIsolines) {
  // Groups 70 and 71 occur twice: 1 and 4 in the first two subclasses, 2 and 9 under
  // AcDbExtrudedSurface. A reader that ignored the markers would end with version 2 and 9
  // isolines.
  TsgCADdxfImage image;
  image.LoadFromStream(Pairs({"0", "SECTION", "2", "ENTITIES", "0", "EXTRUDEDSURFACE", "8", "0",
                              "100", "AcDbModelerGeometry", "70", "1", "1", "abc", "3", "def",
                              "100", "AcDbSurface", "71", "4", "72", "7",
                              "100", "AcDbExtrudedSurface", "90", "33", "70", "2", "71", "9",
                              "0", "ENDSEC", "0", "EOF"}));
  const auto surfaces = ModelEntities<TsgCADModelerSurface>(image);
  ASSERT_EQ(surfaces.size(), 1u);
  const TsgCADModelerSurface& s = *surfaces[0];
  EXPECT_EQ(s.DxfTypeName(), "EXTRUDEDSURFACE");
  EXPECT_EQ(s.Type, TsgSurfaceType::Extruded);
  EXPECT_EQ(s.Version, 1);
  ASSERT_EQ(s.Lines().size(), 1u);
  // Group 3 continues the text begun by group 1, so "abc" and "def" make one ACIS line.
  EXPECT_EQ(s.Lines()[0], "abcdef");
  EXPECT_EQ(s.UIsolines, 4);
  EXPECT_EQ(s.VIsolines, 7);
}

}  // namespace
}  // namespace kestrane
