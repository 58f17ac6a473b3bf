// The image's load frame: missing files, the current directory, the layout shown
// after a load and the "*ACTIVE" viewport built from the current view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "model/tables/block.h"
#include "model/core/cad_image.h"
#include "model/objects/dictionary.h"
#include "model/core/model_error.h"
#include "model/entities/point_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// An image whose reader only records what it was given, then ends the load as
// readers do.
class RecordingImage : public TsgImageWithHandles {
 public:
  std::string_view FormatName() const override { return "test"; }
  void LoadFromStream(std::string_view data) override {
    // The scope must be a named local: it marks this image as the one being loaded until the
    // function returns, and the next line reads that mark. Once the load is over the tests expect
    // it to be null again.
    LoadingScope scope(*this);
    seenLoading = CurrentLoadingImage() == this;
    // Copied, because a string_view does not own its characters and the tests read them after the
    // load.
    loaded = std::string(data);
    SelectDefaultLayout();
  }
  std::string loaded;
  bool seenLoading = false;
};

TEST(GeomLoadFrame, MissingFileRaisesAndKeepsTheCurrentDirectory) {
  const auto before = std::filesystem::current_path();
  RecordingImage image;
  const auto missing = std::filesystem::temp_directory_path() / "kestrane-no-such-dir" / "a.dxf";
  try {
    image.LoadFromFile(missing);
    // Reached only if the load did not throw. ASSERT and FAIL return from the test instead of
    // throwing, so the handler below does not catch them.
    FAIL() << "no error";
  } catch (const EsgError& e) {
    EXPECT_NE(std::string(e.what()).find("a.dxf"), std::string::npos) << e.what();
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(TsgCADImage::CurrentLoadingImage(), nullptr);
}

TEST(GeomLoadFrame, LoadShowsTheModelLayoutAndKeepsTheCurrentDirectory) {
  const auto dir = std::filesystem::temp_directory_path() / "kestrane-load-frame";
  std::filesystem::create_directories(dir);
  const auto file = dir / "drawing.dxf";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // load reads it.
  std::ofstream(file) << "0\nEOF\n";
  const auto before = std::filesystem::current_path();

  RecordingImage image;
  // Cleared first, so that finding layout 0 afterwards proves the load selected it.
  image.SetCurrentLayout(nullptr);
  image.LoadFromFile(file);
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(image.loaded, "0\nEOF\n");
  EXPECT_TRUE(image.seenLoading);
  EXPECT_EQ(TsgCADImage::CurrentLoadingImage(), nullptr);
  EXPECT_EQ(image.CurrentLayout(), image.Converter().Layouts(0));
  EXPECT_EQ(image.Converter().FileName, "drawing.dxf");
  // Must stop the test when the list is empty, since front() would then be undefined.
  ASSERT_FALSE(image.Converter().SearchFolders.empty());
  EXPECT_EQ(std::filesystem::path(image.Converter().SearchFolders.front()), image.Folder());
  std::filesystem::remove_all(dir);
}

TEST(GeomLoadFrame, ActiveViewportFromTheCurrentView) {
  RecordingImage image;
  // Nothing is loaded here, so the layout whose view is used has to be selected by hand.
  image.SelectDefaultLayout();
  auto empty = image.BuildActiveVPort(0x2A);
  EXPECT_EQ(empty->GetName(), "*ACTIVE");
  EXPECT_EQ(empty->Handle(), 0x2Au);
  EXPECT_EQ(empty->ViewHeight, 0);
  EXPECT_EQ(empty->ViewAspectRatio, 1);  // no height: square

  auto line = std::make_unique<TsgDXFLine>();
  line->Point = {0, 0, 0};
  line->Point1 = {4, 2, 0};
  image.Converter().ModelSpaceBlock()->AddEntity(std::move(line));
  // The line's box is 4 wide and 2 high: height 2, aspect 4 / 2 = 2 and centre (2, 1). These
  // values are exact in binary, so plain equality is enough.
  auto vp = image.BuildActiveVPort(0x2B);
  EXPECT_EQ(vp->ViewHeight, 2);
  EXPECT_EQ(vp->ViewAspectRatio, 2);
  EXPECT_EQ(vp->ViewCenterPoint, (TFPoint{2, 1, 0}));
  EXPECT_EQ(vp->ViewDirection(), (TFPoint{0, 0, 1}));
  EXPECT_EQ(vp->CircleZoomPercent, 100);
}

}  // namespace
}  // namespace kestrane
