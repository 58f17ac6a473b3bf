// Pools of item memory: per-thread free lists by size class over 2 MiB blocks,
// and one shared set of lists through which threads pass freed slots on.
#include "model/core/item_pool.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>

namespace kestrane {

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer build gives every item its own heap allocation, so that each
// use after free and each leak is still seen.
void* AllocateItem(std::size_t size) { return ::operator new(size); }
void FreeItem(void* p, std::size_t size) noexcept { ::operator delete(p, size); }

#else

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;  // larger items take the heap
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kBlock = std::size_t{2} << 20;
// Free slots of one size a thread keeps before handing them on.
constexpr std::size_t kKeep = 4096;

struct TSlot {
  TSlot* Next;
};

struct TSlotList {
  TSlot* Head = nullptr;
  TSlot* Tail = nullptr;
  std::size_t Count = 0;

  void Push(TSlot* s) {
    s->Next = Head;
    if (!Head) Tail = s;
    Head = s;
    ++Count;
  }
  TSlot* Pop() {
    TSlot* s = Head;
    Head = s->Next;
    if (!Head) Tail = nullptr;
    --Count;
    return s;
  }
  // Moves every slot of `other` to the front of this list.
  void Take(TSlotList& other) {
    if (!other.Head) return;
    other.Tail->Next = Head;
    if (!Head) Tail = other.Tail;
    Head = other.Head;
    Count += other.Count;
    other = TSlotList{};
  }
};

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
std::size_t SlotSize(std::size_t sizeClass) { return (sizeClass + 1) * kGrain; }

// The lists every thread may draw from. Everything here is trivially
// destructible: items freed during the process's own exit still find it.
class TShared {
 public:
  // Whether the list of a class is worth taking the lock for.
  bool Filled(std::size_t c) const { return filled_[c].load(std::memory_order_relaxed); }
  void Give(std::size_t c, TSlotList& list) {
    Lock();
    lists_[c].Take(list);
    filled_[c].store(true, std::memory_order_relaxed);
    Unlock();
  }
  void TakeAll(std::size_t c, TSlotList& into) {
    Lock();
    into.Take(lists_[c]);
    filled_[c].store(false, std::memory_order_relaxed);
    Unlock();
  }
  // For threads whose own lists are gone (their exit): one slot at a time.
  void Push(std::size_t c, TSlot* slot) {
    Lock();
    lists_[c].Push(slot);
    filled_[c].store(true, std::memory_order_relaxed);
    Unlock();
  }
  void* Pop(std::size_t c);

 private:
  // Held for a few pointer moves only.
  void Lock() {
    while (lock_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void Unlock() { lock_.clear(std::memory_order_release); }

  std::atomic_flag lock_;
  TSlotList lists_[kClasses];
  std::atomic<bool> filled_[kClasses] = {};
  char* next_ = nullptr;
  char* end_ = nullptr;
};

TShared gShared;

// A new 2 MiB block aligned to its size, so that the system can back it with
// one huge page. Blocks are kept for the life of the process.
char* MapBlock() {
  void* p = ::mmap(nullptr, 2 * kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + kBlock - 1) & ~(kBlock - 1);
  const std::uintptr_t end = start + 2 * kBlock;
  if (aligned > start) ::munmap(p, aligned - start);
  if (end > aligned + kBlock) ::munmap(reinterpret_cast<void*>(aligned + kBlock), end - aligned - kBlock);
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), kBlock, MADV_HUGEPAGE);  // advice only
#endif
  return reinterpret_cast<char*>(aligned);
}

// Fresh memory costs its first touch, when the system clears it: most of the
// cost of building a large drawing. A second thread keeps a few blocks
// touched ahead of need, so that the clearing runs beside the loading.
// Everything here is trivially destructible and the thread is never joined:
// a process may end while it waits.
class TBlockPreparer {
 public:
  char* Take() {
    char* block = nullptr;
    Lock();
    if (count_ > 0) block = ready_[--count_];
    Unlock();
    if (block) {
      wanted_.fetch_add(1, std::memory_order_release);
      wanted_.notify_one();
      return block;
    }
    Start();
    return MapBlock();
  }

 private:
  static constexpr int kReady = 3;

  void Start() {
    if (started_.exchange(true)) return;
    wanted_.store(kReady, std::memory_order_release);
    try {
      std::thread([this] { Run(); }).detach();
    } catch (const std::system_error&) {
      // Without a second thread every block is touched by its user.
    }
  }
  void Run() {
    for (;;) {
      wanted_.wait(0, std::memory_order_acquire);
      char* block = nullptr;
      try {
        block = MapBlock();
      } catch (const std::bad_alloc&) {
        return;
      }
      for (std::size_t i = 0; i < kBlock; i += 4096) static_cast<volatile char*>(block)[i] = 0;
      Lock();
      ready_[count_++] = block;
      Unlock();
      wanted_.fetch_sub(1, std::memory_order_acq_rel);
    }
  }
  void Lock() {
    while (lock_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void Unlock() { lock_.clear(std::memory_order_release); }

  std::atomic_flag lock_;
  std::atomic<bool> started_{false};
  // Blocks asked for and not yet made; ready_ holds at most kReady.
  std::atomic<int> wanted_{0};
  char* ready_[kReady] = {};
  int count_ = 0;
};

TBlockPreparer gPreparer;

char* NewBlock() { return gPreparer.Take(); }

void* TShared::Pop(std::size_t c) {
  Lock();
  void* p = nullptr;
  if (lists_[c].Head) {
    p = lists_[c].Pop();
    if (!lists_[c].Head) filled_[c].store(false, std::memory_order_relaxed);
  } else {
    if (static_cast<std::size_t>(end_ - next_) < SlotSize(c)) {
      try {
        next_ = NewBlock();
      } catch (...) {
        Unlock();
        throw;
      }
      end_ = next_ + kBlock;
    }
    p = next_;
    next_ += SlotSize(c);
  }
  Unlock();
  return p;
}

// One thread's lists and the block it carves new slots from.
struct TThreadLists {
  TSlotList Lists[kClasses];
  char* Next = nullptr;
  char* End = nullptr;
  ~TThreadLists();
};

// Set once the thread's lists are gone; trivially destructible, so it can be
// read in the thread's last moments.
thread_local bool tListsGone = false;
thread_local TThreadLists tLists;

TThreadLists::~TThreadLists() {
  for (std::size_t c = 0; c < kClasses; ++c)
    if (Lists[c].Head) gShared.Give(c, Lists[c]);
  tListsGone = true;
}

}  // namespace

void* AllocateItem(std::size_t size) {
  if (size > kLargest) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  if (tListsGone) return gShared.Pop(c);
  TThreadLists& own = tLists;
  TSlotList& list = own.Lists[c];
  if (!list.Head && gShared.Filled(c)) gShared.TakeAll(c, list);
  if (list.Head) return list.Pop();
  const std::size_t bytes = SlotSize(c);
  if (static_cast<std::size_t>(own.End - own.Next) < bytes) {
    own.Next = NewBlock();
    own.End = own.Next + kBlock;
  }
  void* p = own.Next;
  own.Next += bytes;
  return p;
}

void FreeItem(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size > kLargest) {
    ::operator delete(p, size);
    return;
  }
  const std::size_t c = ClassOf(size);
  auto* slot = static_cast<TSlot*>(p);
  if (tListsGone) {
    gShared.Push(c, slot);
    return;
  }
  TSlotList& list = tLists.Lists[c];
  list.Push(slot);
  if (list.Count >= kKeep) gShared.Give(c, list);
}

#endif

}  // namespace kestrane
