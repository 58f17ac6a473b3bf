// Drawings freed now or by one background thread, in the order they closed.
#include "model/core/drawing_release.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "model/core/converter.h"

namespace kestrane {

namespace {

std::atomic<TsgDrawingRelease> gMode{TsgDrawingRelease::drNow};

// The background thread. At a normal exit it finishes what it holds; a
// program that ends with _Exit leaves the rest to the system.
class TDrawingReaper {
 public:
  void Add(std::unique_ptr<TsgDXFConverter> drawing) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(drawing));
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }
  ~TDrawingReaper() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::unique_ptr<TsgDXFConverter> next = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      next.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<TsgDXFConverter>> queue_;
  bool stop_ = false;
  std::thread thread_;
};

TDrawingReaper& Reaper() {
  static TDrawingReaper reaper;
  return reaper;
}

}  // namespace

void SetDrawingRelease(TsgDrawingRelease mode) { gMode = mode; }
TsgDrawingRelease DrawingRelease() { return gMode; }

void ReleaseDrawing(std::unique_ptr<TsgDXFConverter> drawing) {
  if (!drawing) return;
  if (gMode == TsgDrawingRelease::drBackground)
    Reaper().Add(std::move(drawing));
  else
    drawing.reset();
}

}  // namespace kestrane
