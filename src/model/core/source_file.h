// The bytes of a drawing file during one load: a read-only mapping of the file
// where the system gives one, else a copy read into memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace kestrane {

class TsgSourceFile {
 public:
  // Opens and reads (or maps) the whole file; throws EsgError with the
  // "Cannot open file" / "Cannot read file" texts.
  explicit TsgSourceFile(const std::filesystem::path& fileName);
  ~TsgSourceFile();
  TsgSourceFile(const TsgSourceFile&) = delete;
  TsgSourceFile& operator=(const TsgSourceFile&) = delete;

  std::string_view View() const { return {data_, size_}; }

  // The parser has passed every byte before `position` (a pointer into
  // View()). A mapped file gives those pages back to the system, a few MiB at
  // a time: a page touched again is read again from the file, so views into
  // the passed part stay valid. Copies keep their bytes.
  void ReleaseBefore(const char* position);

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;             // the mapped file, or null
  std::unique_ptr<char[]> copy_;        // the bytes read, when not mapped
  std::size_t released_ = 0;            // bytes of the mapping given back
};

}  // namespace kestrane
