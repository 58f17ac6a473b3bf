// Multileaders and their styles, arc length and jogged radius dimensions,
// subdivision meshes, underlays with their definitions, lights, surfaces and
// section planes in the corpus's DWG files of 2000 and later: each decodes
// without a failure and ends its data where the file says; the drawings with
// a DXF twin hold the same entities, and their multileaders the same text,
// leader vertices and style.
#include <gtest/gtest.h>

#include "dwg_corpus_files.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dwg/dwg_reader.h"
#include "dwg/dwg_version.h"
#include "dwg/objects/object_database.h"
#include "dxf/read/dxf_image.h"
#include "model/core/entity_kind.h"
#include "model/entities/multileader.h"
#include "model/entities/underlay.h"
#include "model/tables/block.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

// The kinds of these decoders in the reader's kind table.
constexpr int kFirstKind = 94, kLastKind = 111;
// The kinds in the range that are not entities: 95 and 102 to 104. Counting entities leaves them
// out, which makes 14 of the 18 kinds.
constexpr int kMLeaderStyleKind = 95, kFirstDefinitionKind = 102, kLastDefinitionKind = 104;
constexpr const char* kFolders[] = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};

// One DWG drawing read with the object reader, for its counters.
struct Loaded {
  // Runs the stages in the order they depend on: version, sections, then objects. A refused
  // version leaves `objects` null, and callers must test for that; an error from a later stage
  // leaves the constructor and fails the test.
  explicit Loaded(const fs::path& file) : data(ReadFile(file)) {
    try {
      version = DwgVersionFromText(conv, std::string_view(data).substr(0, 6));
    } catch (const std::exception&) {
      return;  // a version the reader refuses
    }
    reader = std::make_unique<TdwgReader>(conv, data, version);
    reader->ReadSections();
    // The converter is marked as loading only while the objects are built.
    conv.SetLoading(true);
    objects = &reader->BuildDrawing();
    conv.SetLoading(false);
  }
  // The order of the members matters: the text and the converter handed to the reader are declared
  // before it, so they are destroyed after it.
  std::string data;
  TsgDXFConverter conv{true};
  TsgCADFileVersion version = acR2000;
  std::unique_ptr<TdwgReader> reader;
  // Not owned. Null when the version was refused.
  const TdwgDataBase* objects = nullptr;

  // Objects of these kinds; with `entitiesOnly` no styles or definitions.
  std::uint32_t NewerKinds(bool entitiesOnly = false) const {
    // Without objects the loop does not start and the count is 0, so a refused file looks like one
    // that has none of these kinds.
    std::uint32_t n = 0;
    for (int k = kFirstKind; objects && k <= kLastKind; ++k)
      if (!entitiesOnly || (k != kMLeaderStyleKind && (k < kFirstDefinitionKind || k > kLastDefinitionKind)))
        n += objects->DecodedByKind()[static_cast<size_t>(k)];
    return n;
  }
};

// Model-space entities by type name, an ACAD table as the insert of its block.
std::map<std::string, int> ModelCounts(const TsgDXFConverter& conv) {
  // A drawing without a model-space block gives an empty map. Both twins are counted this way, so
  // a table on one side matches an insert on the other.
  std::map<std::string, int> n;
  const TsgDXFBlock* b = conv.ModelSpaceBlock();
  for (int i = 0; b && i < b->Count(); ++i) {
    const TsgDXFEntity& e = *b->Items(i);
    ++n[e.EntityKind() == ekAcadTable ? std::string("INSERT") : std::string(e.DxfTypeName())];
  }
  return n;
}

// Keeps the order of the block, which lets the twins be compared index by index. The pointers are
// the block's own, so the converter has to outlive the result.
template <class T>
std::vector<const T*> ModelEntities(const TsgDXFConverter& conv) {
  std::vector<const T*> out;
  const TsgDXFBlock* b = conv.ModelSpaceBlock();
  for (int i = 0; b && i < b->Count(); ++i)
    if (const auto* e = dynamic_cast<const T*>(b->Items(i))) out.push_back(e);
  return out;
}

TEST(DwgNewerKindsCorpus, DecodeToTheEndOfTheirData) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  // Sanitizer builds load only every third file, to save time. The index runs on across the
  // folders, so files 0, 3, 6 and so on of the whole list are taken.
  const bool sample = SanitizerBuild();
  int index = 0;
  std::uint64_t decoded = 0;
  for (const char* folder : kFolders) {
    for (const fs::path& file : FilesIn(Corpus() / "dwg" / folder)) {
      if (sample && index++ % 3 != 0) continue;
      const std::string name = std::string(folder) + "/" + file.filename().string();
      Loaded d(file);
      if (!d.objects) continue;
      EXPECT_FALSE(d.objects->Failed()) << name << ": " << d.objects->FailureDetail();
      decoded += d.NewerKinds();
      // A decoder that reads a field too many or too few can still give plausible values; the
      // mismatch count per kind reveals it.
      for (int k = kFirstKind; k <= kLastKind; ++k)
        EXPECT_EQ(d.objects->DataSizeMismatches()[static_cast<size_t>(k)], 0u)
            << name << ": objects of kind " << k << " whose fields end before or after their data";
      for (const std::string& w : d.conv.Warnings) EXPECT_EQ(w.find("not read"), std::string::npos) << name << ": " << w;
    }
  }
  // Without this the test would pass on a corpus that holds none of these objects.
  EXPECT_GT(decoded, 0u);
}

TEST(DwgNewerKindsCorpus, TwinsHoldTheSameEntitiesAndMultileaders) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const auto notes = ManifestNotes();
  int compared = 0, leaders = 0;
  for (const char* folder : kFolders) {
    for (const fs::path& file : FilesIn(Corpus() / "dwg" / folder)) {
      const std::string name = std::string("dwg/") + folder + "/" + file.filename().string();
      const auto note = notes.find(name);
      // The manifest is keyed by the path below the corpus folder, such as "dwg/AC1015/" and the
      // file name. A file without a note gets an empty twin name and is passed over.
      const std::string twinName = note == notes.end() ? "" : NoteValue(note->second, "same drawing as: ");
      if (twinName.empty() || !fs::exists(Corpus() / twinName)) continue;
      Loaded d(file);
      // A drawing that holds only styles or definitions has no entity of these kinds to compare,
      // so its twin is not loaded.
      if (!d.objects || d.NewerKinds(true) == 0) continue;
      SCOPED_TRACE(name);
      // A failed ASSERT leaves the whole test, so the remaining drawings are not compared; EXPECT
      // goes on to the next check.
      ASSERT_FALSE(d.objects->Failed()) << d.objects->FailureDetail();
      // Declared here to stay alive for the rest of the pass, as `want` and `ub` point to its
      // entities.
      TsgCADdxfImage twin;
      twin.LoadFromFile((Corpus() / twinName).string());
      EXPECT_EQ(ModelCounts(d.conv), ModelCounts(twin.Converter()));
      ++compared;

      const auto got = ModelEntities<TsgCADMultiLeader>(d.conv);
      const auto want = ModelEntities<TsgCADMultiLeader>(twin.Converter());
      // The sizes are asserted before each loop because the index of one side is used on the
      // other; the same holds for roots, lines and points below.
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i) {
        const TsgCADMultiLeader& a = *got[i];
        const TsgCADMultiLeader& b = *want[i];
        EXPECT_EQ(a.Handle(), b.Handle()) << i;
        EXPECT_EQ(a.Style.Handle, b.Style.Handle) << i;
        EXPECT_EQ(a.ContentType, b.ContentType) << i;
        EXPECT_EQ(a.Context.Text.Text, b.Context.Text.Text) << i;
        ASSERT_EQ(a.Context.Roots.size(), b.Context.Roots.size()) << i;
        for (size_t r = 0; r < a.Context.Roots.size(); ++r) {
          const TsgMLeaderRoot& ra = a.Context.Roots[r];
          const TsgMLeaderRoot& rb = b.Context.Roots[r];
          ASSERT_EQ(ra.Lines.size(), rb.Lines.size()) << i << " root " << r;
          for (size_t l = 0; l < ra.Lines.size(); ++l) {
            ASSERT_EQ(ra.Lines[l].Points.size(), rb.Lines[l].Points.size()) << i << " line " << l;
            for (size_t v = 0; v < ra.Lines[l].Points.size(); ++v) {
              // Coordinates get a tolerance because DXF may hold them as decimal text, which need
              // not give back the exact double.
              EXPECT_NEAR(ra.Lines[l].Points[v].X, rb.Lines[l].Points[v].X, 1e-9) << i << " line " << l;
              EXPECT_NEAR(ra.Lines[l].Points[v].Y, rb.Lines[l].Points[v].Y, 1e-9) << i << " line " << l;
            }
          }
          EXPECT_NEAR(ra.Connection.X, rb.Connection.X, 1e-9) << i << " root " << r;
        }
        EXPECT_NEAR(a.Context.Text.Location.X, b.Context.Text.Location.X, 1e-9) << i;
        EXPECT_EQ(a.TextAttachmentPoint, b.TextAttachmentPoint) << i;
        EXPECT_NEAR(a.ScaleFactor, b.ScaleFactor, 1e-9) << i;
        // Counts compared pairs, so the check at the end can tell that the loop ran at all.
        ++leaders;
      }
      // Underlays name the same file through their definition.
      const auto ua = ModelEntities<TsgCADUnderlay>(d.conv);
      const auto ub = ModelEntities<TsgCADUnderlay>(twin.Converter());
      ASSERT_EQ(ua.size(), ub.size());
      for (size_t i = 0; i < ua.size(); ++i) {
        EXPECT_EQ(ua[i]->DefinitionHandle, ub[i]->DefinitionHandle);
        ASSERT_EQ(ua[i]->ClipBoundary.size(), ub[i]->ClipBoundary.size());
        for (size_t v = 0; v < ua[i]->ClipBoundary.size(); ++v) {
          EXPECT_NEAR(ua[i]->ClipBoundary[v].X, ub[i]->ClipBoundary[v].X, 1e-9);
          EXPECT_NEAR(ua[i]->ClipBoundary[v].Y, ub[i]->ClipBoundary[v].Y, 1e-9);
        }
        // The DWG side must have resolved its definition, since the next line reads through it. A
        // twin without one stands for an empty file name.
        ASSERT_NE(ua[i]->Definition(), nullptr);
        EXPECT_EQ(ua[i]->Definition()->FileName, ub[i]->Definition() ? ub[i]->Definition()->FileName : "");
        EXPECT_EQ(ua[i]->UnderlayFlags, ub[i]->UnderlayFlags);
        EXPECT_EQ(ua[i]->Contrast, ub[i]->Contrast);
      }
    }
  }
  // Reached with 0 when no drawing with these entities has a twin at hand; the test is then
  // skipped, not failed. Once something was compared, at least one multileader must have been
  // among it.
  if (compared == 0) GTEST_SKIP() << "no corpus";
  EXPECT_GT(leaders, 0);
}

}  // namespace
}  // namespace kestrane
