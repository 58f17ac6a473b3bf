// Replays saved fuzz inputs through the fuzz entry points, without fuzzing: seeds and regressions in CI.
//
// Usage: kestrane_fuzz_replay [--open] [--timeout SECONDS] FOLDER...
// Each FOLDER is searched recursively; a file is replayed through the fuzz
// target named by the nearest folder above it ("ascii_dxf", "r2000_dwg", ...),
// and files outside such folders are ignored. Inputs of faults not fixed yet live below
// a folder named "open": they are left out, and with --open they are the only
// ones replayed. Files run in sorted order. The program fails when an input
// raises anything but the drawing errors, when one input runs longer than the
// timeout (it then stops at once, naming the input), when a folder is missing
// or when there is no input at all.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_targets.h"

namespace fs = std::filesystem;
using kestrane::fuzz::TFuzzTarget;

namespace {

struct TReplayInput {
  fs::path path;
  const TFuzzTarget* target;
};

// The fuzz target of `file`, and whether it sits below an "open" folder
// (looked for up to `root`).
const TFuzzTarget* TargetOf(const fs::path& file, const fs::path& root, bool& open) {
  const TFuzzTarget* found = nullptr;
  open = false;
  for (fs::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (!found) found = kestrane::fuzz::FuzzTargetNamed(folder.filename().string());
    if (folder.filename() == "open") open = true;
    if (folder == root || folder == folder.parent_path()) break;
  }
  return found;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stops the process when one input runs too long: a hang must fail the run,
// not wait for the test driver's overall limit.
class TWatchdog {
 public:
  explicit TWatchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
  ~TWatchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Start(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
    deadline_ = std::chrono::steady_clock::now() + limit_;
    running_ = true;
    wake_.notify_all();
  }
  void Finish() {
    std::lock_guard lock(mutex_);
    running_ = false;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (running_ && std::chrono::steady_clock::now() >= deadline_) {
        std::fprintf(stderr, "TIMEOUT: %s ran longer than %lld s\n", name_.c_str(),
                     static_cast<long long>(limit_.count()));
        std::fflush(stderr);
        std::_Exit(3);
      }
      if (running_)
        wake_.wait_until(lock, deadline_);
      else
        wake_.wait(lock);
    }
  }

  std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string name_;
  std::chrono::steady_clock::time_point deadline_;
  bool running_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  long timeout = 60;
  bool openOnly = false;
  std::vector<fs::path> roots;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--open")
      openOnly = true;
    else if (arg == "--timeout" && i + 1 < argc)
      timeout = std::strtol(argv[++i], nullptr, 10);
    else
      roots.emplace_back(arg);
  }
  if (roots.empty() || timeout <= 0) {
    std::fprintf(stderr, "usage: %s [--open] [--timeout SECONDS] FOLDER...\n", argv[0]);
    return 2;
  }

  std::vector<TReplayInput> inputs;
  for (const fs::path& root : roots) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file()) continue;
      bool open = false;
      const TFuzzTarget* target = TargetOf(it->path(), root, open);
      if (target && open == openOnly) inputs.push_back({it->path(), target});
    }
    if (error) {
      std::fprintf(stderr, "cannot read %s: %s\n", root.c_str(), error.message().c_str());
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 2;
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const TReplayInput& a, const TReplayInput& b) { return a.path < b.path; });

  TWatchdog watchdog{std::chrono::seconds(timeout)};
  int faults = 0;
  for (const TReplayInput& input : inputs) {
    const std::string data = ReadAll(input.path);
    const auto start = std::chrono::steady_clock::now();
    watchdog.Start(input.path.string());
    try {
      input.target->Run(data);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "FAULT: %s: %s\n", input.path.c_str(), e.what());
      ++faults;
    }
    watchdog.Finish();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%8.3f s  %s\n", took.count(), input.path.c_str());
  }
  std::printf("%zu inputs replayed, %d faults\n", inputs.size(), faults);
  return faults == 0 ? 0 : 1;
}
