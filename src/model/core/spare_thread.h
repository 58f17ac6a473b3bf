// A second thread lent to work that splits, while a core is left over.
#pragma once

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

}  // namespace kestrane
