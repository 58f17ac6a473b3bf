// The drawing image: file frame of a load and the per-thread loading image.
#include "model/cad_image.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "model/dictionary.h"
#include "model/model_error.h"

namespace kestrane {

namespace {
// Loads a drawing by reading the whole file into a string, noting its name and folder, and passing
// the bytes to the virtual stream loader. The thread-local pointer names the image loading on the
// calling thread, and a scope object sets and restores it.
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
// Restores the former image, not null, so a nested load leaves the outer one current.
TsgCADImage::LoadingScope::~LoadingScope() { gLoadingImage = previous_; }

void TsgCADImage::LoadFromFile(const std::filesystem::path& fileName) {
  std::error_code absError, ec;
  const std::filesystem::path full = std::filesystem::absolute(fileName, absError);
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EsgError("Cannot open file \"" + fileName.string() + "\"");
  // On some platforms a folder opens as a stream without error, so the check above does not rule
  // one out.
  if (std::filesystem::is_directory(fileName, ec))
    throw EsgError("Cannot open file \"" + fileName.string() + "\": it is a folder");
  std::string data;
  // The size only serves to reserve memory. If it cannot be had, the load goes on, as the read
  // runs to the end of the stream.
  const auto size = std::filesystem::file_size(fileName, ec);
  if (!ec) data.reserve(static_cast<size_t>(size));
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) throw EsgError("Cannot read file \"" + fileName.string() + "\"");
  fileName_ = absError ? fileName : full;
  folder_ = fileName_.parent_path();
  converter_->FileName = fileName_.filename().string();
  converter_->SearchFolders.insert(converter_->SearchFolders.begin(), folder_.string());
  LoadFromStream(data);
}

void TsgCADImage::LoadFromStream(std::string_view) {}

void TsgCADImage::SelectDefaultLayout() {
  // An earlier choice survives only while it is still in the layouts dictionary.
  if (!currentLayout_ || converter_->LayoutsDictionary() == nullptr ||
      converter_->LayoutsDictionary()->IndexOfEntity(currentLayout_) < 0)
    currentLayout_ = converter_->Layouts(0);
}

}  // namespace kestrane
