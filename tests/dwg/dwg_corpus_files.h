// The shared corpus as the DWG corpus tests see it: its folder, a file's bytes,
// the files of a folder, and whether the build samples heavy tests.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

// The notes column of MANIFEST.tsv by path.
inline std::map<std::string, std::string> ManifestNotes() {
  std::map<std::string, std::string> notes;
  std::ifstream in(Corpus() / "MANIFEST.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::istringstream s(line);
    for (std::string col; std::getline(s, col, '\t');) cols.push_back(col);
    if (cols.size() >= 9) notes[cols[0]] = cols[8];
  }
  return notes;
}

// The value after `key` in a notes text, up to ';' (empty when absent).
inline std::string NoteValue(const std::string& notes, const std::string& key) {
  const size_t at = notes.find(key);
  if (at == std::string::npos) return {};
  const size_t start = at + key.size();
  return notes.substr(start, notes.find(';', start) - start);
}

}  // namespace kestrane
