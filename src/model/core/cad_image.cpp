// The drawing image: file frame of a load and the per-thread loading image.
#include "model/core/cad_image.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>

#include "model/objects/dictionary.h"
#include "model/core/model_error.h"

namespace kestrane {

namespace {
thread_local TsgCADImage* gLoadingImage = nullptr;
}  // namespace

TsgCADImage::TsgCADImage() : converter_(std::make_unique<TsgDXFConverter>(false)) {}
TsgCADImage::~TsgCADImage() = default;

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
  std::error_code absError, ec;
  const std::filesystem::path full = std::filesystem::absolute(fileName, absError);
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EsgError("Cannot open file \"" + fileName.string() + "\"");
  if (std::filesystem::is_directory(fileName, ec))
    throw EsgError("Cannot open file \"" + fileName.string() + "\": it is a folder");
  // Block reads into one buffer, left unfilled until read: a byte at a time
  // through the stream costs more than parsing. One byte past the known size
  // lets the first read meet the end; a file that grows meanwhile is read to
  // its new end.
  const auto size = std::filesystem::file_size(fileName, ec);
  size_t capacity = ec ? size_t{1} << 16 : static_cast<size_t>(size) + 1;
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  size_t used = 0;
  for (;;) {
    in.read(data.get() + used, static_cast<std::streamsize>(capacity - used));
    used += static_cast<size_t>(in.gcount());
    if (!in) break;
    auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
    std::copy(data.get(), data.get() + used, larger.get());
    data = std::move(larger);
    capacity *= 2;
  }
  if (in.bad()) throw EsgError("Cannot read file \"" + fileName.string() + "\"");
  fileName_ = absError ? fileName : full;
  folder_ = fileName_.parent_path();
  converter_->FileName = fileName_.filename().string();
  converter_->SearchFolders.insert(converter_->SearchFolders.begin(), folder_.string());
  LoadFromStream(std::string_view(data.get(), used));
}

void TsgCADImage::LoadFromStream(std::string_view) {}

void TsgCADImage::SelectDefaultLayout() {
  if (!currentLayout_ || converter_->LayoutsDictionary() == nullptr ||
      converter_->LayoutsDictionary()->IndexOfEntity(currentLayout_) < 0)
    currentLayout_ = converter_->Layouts(0);
}

}  // namespace kestrane
