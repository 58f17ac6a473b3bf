// Item memory: slots of every size stay apart, and slots freed by another
// thread (a drawing closed in the background) serve later items.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "model/core/entity.h"
#include "model/core/item_pool.h"

namespace kestrane {
namespace {

struct TSlotUse {
  void* P;
  std::size_t Size;
};

TEST(ItemPool, SlotsOfEverySizeStayApartAndAligned) {
  std::vector<TSlotUse> slots;
  for (int round = 0; round < 3; ++round)
    for (std::size_t size : {1, 8, 16, 17, 216, 376, 1000, 1024, 1025, 5000}) {
      void* p = AllocateItem(size);
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
      std::memset(p, static_cast<int>(slots.size() & 0xFF), size);
      slots.push_back({p, size});
    }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(slots[i].P);
    for (std::size_t b = 0; b < slots[i].Size; ++b)
      ASSERT_EQ(bytes[b], i & 0xFF) << "slot " << i << " of " << slots[i].Size << " bytes overwritten";
  }
  for (const TSlotUse& s : slots) FreeItem(s.P, s.Size);
}

TEST(ItemPool, SlotsFreedOnAnotherThreadServeLaterItems) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build gives each item its own heap allocation";
#endif
  constexpr std::size_t kSize = 232, kCount = 10000;
  std::vector<void*> first;
  for (std::size_t i = 0; i < kCount; ++i) first.push_back(AllocateItem(kSize));
  std::thread([&] {
    for (void* p : first) FreeItem(p, kSize);
  }).join();
  const std::set<void*> freed(first.begin(), first.end());
  // This thread may hold a few free slots of the size from earlier items.
  std::size_t reused = 0;
  std::vector<void*> second;
  for (std::size_t i = 0; i < kCount + 4096; ++i) {
    second.push_back(AllocateItem(kSize));
    reused += freed.count(second.back());
  }
  EXPECT_EQ(reused, kCount);
  for (void* p : second) FreeItem(p, kSize);
}

// Items are deleted through their base with the size of their own class.
TEST(ItemPool, ItemsOfDerivedClassesComeAndGo) {
  struct TBig : TsgDXFObjectEntity {
    char Payload[2000] = {};
  };
  std::vector<std::unique_ptr<TsgDXFEntity>> items;
  for (int i = 0; i < 1000; ++i) {
    items.push_back(std::make_unique<TsgDXFObjectEntity>());
    items.push_back(std::make_unique<TBig>());
    items.back()->SetHandle(static_cast<THandle>(i + 1));
  }
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(items[2 * i + 1]->Handle(), static_cast<THandle>(i + 1));
  std::thread([&] { items.clear(); }).join();
}

}  // namespace
}  // namespace kestrane
