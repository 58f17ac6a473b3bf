// A second thread lent to work that splits, while a core is left over.
#pragma once

#include <atomic>
#include <cstddef>

namespace kestrane {

// Marks the current thread as busy with a drawing for as long as it lives
// (one per conversion running). The spare thread is lent only while fewer
// threads are so marked than the machine has cores: with every core
// converting its own file, splitting one of them gains nothing.
class TsgBusyThreadMark {
 public:
  TsgBusyThreadMark();
  ~TsgBusyThreadMark();
  TsgBusyThreadMark(const TsgBusyThreadMark&) = delete;
  TsgBusyThreadMark& operator=(const TsgBusyThreadMark&) = delete;
};

// Runs `work(context)` on this thread and, when the spare thread is free and
// a core is left over, on the spare thread at the same time; returns when
// every run has returned. The work must share itself out (for example by
// taking numbered pieces from an atomic counter), so that one run alone also
// does all of it. An exception from the spare thread's run is thrown here.
using TsgSplitWork = void (*)(void* context);
void RunOnSpareThreadToo(TsgSplitWork work, void* context);

// Runs a callable as above.
template <typename F>
void RunOnSpareThreadToo(F& work) {
  RunOnSpareThreadToo([](void* c) { (*static_cast<F*>(c))(); }, &work);
}

// The number of pieces of `pieceSize` items that cover `count` items.
constexpr std::size_t PieceCount(std::size_t count, std::size_t pieceSize) {
  return (count + pieceSize - 1) / pieceSize;
}

// Calls `body(piece, begin, end)` for the PieceCount(count, pieceSize) pieces
// that cover [0, count), each once, on the spare thread too when there are at
// least `splitFrom` pieces (fewer are not worth waking it for). Pieces run in
// no particular order: results kept by piece and joined in piece order do not
// depend on the threads used.
template <typename F>
void RunInPieces(std::size_t count, std::size_t pieceSize, F&& body, std::size_t splitFrom = 4) {
  const std::size_t pieces = PieceCount(count, pieceSize);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t p = next.fetch_add(1, std::memory_order_relaxed); p < pieces;
         p = next.fetch_add(1, std::memory_order_relaxed)) {
      const std::size_t begin = p * pieceSize;
      body(p, begin, count - begin < pieceSize ? count : begin + pieceSize);
    }
  };
  if (pieces >= splitFrom)
    RunOnSpareThreadToo(work);
  else
    work();
}

}  // namespace kestrane
