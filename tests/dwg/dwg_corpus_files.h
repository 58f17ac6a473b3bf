// The shared corpus as the DWG corpus tests see it: its folder, a file's bytes,
// the files of a folder, and whether the build samples heavy tests.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrane {

inline std::filesystem::path Corpus() { return std::filesystem::path(KESTRANE_SHARED_DIR) / "corpus"; }

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The regular files directly in `folder`, sorted by name; none when it is absent.
inline std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  if (std::filesystem::is_directory(folder))
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

inline bool SanitizerBuild() {
  const char* v = std::getenv("KESTRANE_SANITIZER_BUILD");
  return v && *v && std::string(v) != "0";
}

}  // namespace kestrane
