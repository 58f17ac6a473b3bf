// The spare thread: started on first need, then waiting for work for the
// life of the process.
#include "model/core/spare_thread.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace kestrane {

namespace {

std::atomic<unsigned> gBusyThreads{0};

unsigned Cores() {
  static const unsigned cores = std::thread::hardware_concurrency();
  return cores;
}

// One piece of lent work; it lives on the lender's stack until both runs end.
struct TLentWork {
  TsgSplitWork Work;
  void* Context;
  std::exception_ptr Error;
};

// Everything here is trivially destructible and the thread is never joined:
// a process may end while the thread waits.
class TSpareThread {
 public:
  // Starts `work` on the spare thread; false when it is taken, cannot be
  // started, or no core is left over. After true the lender calls Wait.
  bool Lend(TLentWork& work) {
    if (Cores() <= gBusyThreads.load(std::memory_order_relaxed)) return false;
    if (claimed_.exchange(true, std::memory_order_acquire)) return false;
    if (!Start()) {
      claimed_.store(false, std::memory_order_release);
      return false;
    }
    work_ = &work;
    posted_.fetch_add(1, std::memory_order_release);
    posted_.notify_one();
    return true;
  }

  void Wait() {
    const unsigned posted = posted_.load(std::memory_order_relaxed);
    for (unsigned done = finished_.load(std::memory_order_acquire); done != posted;
         done = finished_.load(std::memory_order_acquire))
      finished_.wait(done, std::memory_order_acquire);
    work_ = nullptr;
    claimed_.store(false, std::memory_order_release);
  }

 private:
  bool Start() {
    if (running_.load(std::memory_order_acquire)) return true;
    if (failed_) return false;
    try {
      std::thread([this] { Run(); }).detach();
      running_.store(true, std::memory_order_release);
      return true;
    } catch (const std::system_error&) {
      failed_ = true;  // read and written under the claim
      return false;
    }
  }

  void Run() {
    unsigned seen = 0;
    for (;;) {
      posted_.wait(seen, std::memory_order_acquire);
      seen = posted_.load(std::memory_order_acquire);
      TLentWork& work = *work_;
      try {
        work.Work(work.Context);
      } catch (...) {
        work.Error = std::current_exception();
      }
      finished_.store(seen, std::memory_order_release);
      finished_.notify_one();
    }
  }

  std::atomic<bool> claimed_{false};
  std::atomic<bool> running_{false};
  bool failed_ = false;
  TLentWork* work_ = nullptr;
  std::atomic<unsigned> posted_{0};
  std::atomic<unsigned> finished_{0};
};

TSpareThread gSpare;

}  // namespace

TsgBusyThreadMark::TsgBusyThreadMark() { gBusyThreads.fetch_add(1, std::memory_order_relaxed); }
TsgBusyThreadMark::~TsgBusyThreadMark() { gBusyThreads.fetch_sub(1, std::memory_order_relaxed); }

void RunOnSpareThreadToo(TsgSplitWork work, void* context) {
  TLentWork lent{work, context, nullptr};
  const bool shared = gSpare.Lend(lent);
  std::exception_ptr here;
  try {
    work(context);
  } catch (...) {
    here = std::current_exception();
  }
  // The context lives on this stack: the spare thread's run must end first.
  if (shared) gSpare.Wait();
  if (here) std::rethrow_exception(here);
  if (lent.Error) std::rethrow_exception(lent.Error);
}

}  // namespace kestrane
