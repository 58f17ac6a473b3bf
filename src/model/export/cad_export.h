// The export frame shared by the DXF and DWG writers: version, save life cycle.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "model/core/types.h"

namespace kestrane {

class TsgCADImage;

class TsgCADExport {
 public:
  explicit TsgCADExport(TsgCADImage& image) : image_(image) {}
  virtual ~TsgCADExport() = default;
  TsgCADExport(const TsgCADExport&) = delete;
  TsgCADExport& operator=(const TsgCADExport&) = delete;

  virtual void SetVersion(TsgCADFileVersion version) { version_ = version; }
  TsgCADFileVersion Version() const { return version_; }

  // Writes the whole file to `fileName`, which names the final output (names
  // of side files derive from it). Callers that want atomic replacement pass
  // the stream of a temporary file to SaveToStream with the final name.
  virtual void SaveToFile(const std::filesystem::path& fileName);
  virtual void SaveToStream(std::ostream& stream, const std::filesystem::path& finalName) = 0;

  // Findings of the last save ("IMAGE entities are not written in R12 DXF: 3").
  const std::vector<std::string>& Warnings() const { return warnings_; }

 protected:
  TsgCADImage& Image() const { return image_; }
  void AddWarning(std::string text) { warnings_.push_back(std::move(text)); }
  void ClearWarnings() { warnings_.clear(); }

 private:
  TsgCADImage& image_;
  TsgCADFileVersion version_ = acR2000;
  std::vector<std::string> warnings_;
};

}  // namespace kestrane
