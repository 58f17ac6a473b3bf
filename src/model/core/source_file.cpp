// Drawing file bytes: a private read-only mapping given back behind the parser,
// or a block-read copy for what cannot be mapped (pipes, special files).
#include "model/core/source_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "model/core/model_error.h"

namespace kestrane {

namespace {

// Pages are given back in runs of at least this size, and the last stretch
// before the parser stays resident: the reader objects still open hold views
// into it (an entity's texts while its children are read).
constexpr std::size_t kReleaseStep = std::size_t{8} << 20;
constexpr std::size_t kKeptBehind = std::size_t{1} << 20;

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

class TFileHandle {
 public:
  explicit TFileHandle(int fd) : fd_(fd) {}
  ~TFileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

TsgSourceFile::TsgSourceFile(const std::filesystem::path& fileName) {
  std::error_code ec;
  if (std::filesystem::is_directory(fileName, ec))
    throw EsgError("Cannot open file " + Quoted(fileName) + ": it is a folder");
  const TFileHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) throw EsgError("Cannot open file " + Quoted(fileName));
  struct stat st {};
  if (::fstat(file.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    // Private and read-only: the process never sees a write by another one
    // to pages it already holds, and the file is never changed through it.
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.Get(), 0);
    if (p != MAP_FAILED) {
      ::madvise(p, size, MADV_SEQUENTIAL);
      mapping_ = p;
      data_ = static_cast<const char*>(p);
      size_ = size;
      return;
    }
  }
  // Block reads into one buffer, left unfilled until read. One byte past the
  // known size lets the first read meet the end; a file that grows meanwhile
  // is read to its new end.
  std::size_t capacity = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{1} << 16;
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t used = 0;
  for (;;) {
    const ssize_t n = ::read(file.Get(), data.get() + used, capacity - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EsgError("Cannot read file " + Quoted(fileName));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
    if (used == capacity) {
      auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::copy(data.get(), data.get() + used, larger.get());
      data = std::move(larger);
      capacity *= 2;
    }
  }
  copy_ = std::move(data);
  data_ = copy_.get();
  size_ = used;
}

TsgSourceFile::~TsgSourceFile() {
  if (mapping_) ::munmap(mapping_, size_);
}

void TsgSourceFile::ReleaseBefore(const char* position) {
  if (!mapping_ || position < data_ || position > data_ + size_) return;
  const auto passed = static_cast<std::size_t>(position - data_);
  if (passed < released_ + kReleaseStep + kKeptBehind) return;
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t end = (passed - kKeptBehind) / page * page;
  ::madvise(static_cast<char*>(mapping_) + released_, end - released_, MADV_DONTNEED);
  released_ = end;
}

}  // namespace kestrane
