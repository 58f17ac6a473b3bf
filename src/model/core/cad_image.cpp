// The drawing image: file frame of a load and the per-thread loading image.
#include "model/core/cad_image.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "model/objects/dictionary.h"
#include "model/core/drawing_release.h"
#include "model/core/model_error.h"
#include "model/core/source_file.h"

namespace kestrane {

namespace {
// Loads a drawing through a source-file object whose view goes to the virtual stream loader, and
// lets the reader release the part it has passed while the load runs. The thread-local pointer
// names the image loading on the calling thread, and scopes restore it in reverse order.
thread_local TsgCADImage* gLoadingImage = nullptr;
}  // namespace

// A virtual call here would not reach a subclass's CreateConverter, so the plain database is made
// directly.
TsgCADImage::TsgCADImage() : converter_(std::make_unique<TsgDXFConverter>(false)) {}
TsgCADImage::~TsgCADImage() { ReleaseDrawing(std::move(converter_)); }

std::unique_ptr<TsgDXFConverter> TsgCADImage::CreateConverter() {
  return std::make_unique<TsgDXFConverter>(false);
}

std::unique_ptr<TsgDXFConverter> TsgImageWithHandles::CreateConverter() {
  return std::make_unique<TsgDXFConverter>(true);
}

TsgCADImage* TsgCADImage::CurrentLoadingImage() { return gLoadingImage; }

TsgCADImage::LoadingScope::LoadingScope(TsgCADImage& image) : previous_(gLoadingImage) {
  gLoadingImage = &image;
}
TsgCADImage::LoadingScope::~LoadingScope() { gLoadingImage = previous_; }

void TsgCADImage::LoadFromFile(const std::filesystem::path& fileName) {
  std::error_code absError;
  const std::filesystem::path full = std::filesystem::absolute(fileName, absError);
  // Opened before any member changes, so an exception here leaves the image's name and folder as
  // they were.
  TsgSourceFile source(fileName);
  fileName_ = absError ? fileName : full;
  folder_ = fileName_.parent_path();
  converter_->FileName = fileName_.filename().string();
  converter_->SearchFolders.insert(converter_->SearchFolders.begin(), folder_.string());
  // source_ points at a local object, so it is cleared on every exit, exceptions included.
  struct SourceScope {
    TsgCADImage& image;
    ~SourceScope() { image.source_ = nullptr; }
  } scope{*this};
  source_ = &source;
  LoadFromStream(source.View());
}

void TsgCADImage::ReleaseSourceBefore(const char* position) {
  // Does nothing when the data did not come from LoadFromFile.
  if (source_) source_->ReleaseBefore(position);
}

void TsgCADImage::LoadFromStream(std::string_view) {}

void TsgCADImage::SelectDefaultLayout() {
  if (!currentLayout_ || converter_->LayoutsDictionary() == nullptr ||
      converter_->LayoutsDictionary()->IndexOfEntity(currentLayout_) < 0)
    currentLayout_ = converter_->Layouts(0);
}

}  // namespace kestrane
