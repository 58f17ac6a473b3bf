// Memory of the model's items. A large drawing is hundreds of thousands of
// small items that live exactly as long as their drawing; they come from
// pools of 2 MiB blocks (backed by huge pages where the system offers them)
// instead of one heap allocation each. Each thread keeps its own lists of
// free slots by size; a thread that frees many items of a drawing it did
// not load hands them on to the others in batches.
#pragma once

#include <cstddef>

namespace kestrane {

// Memory for one item of `size` bytes, 16-byte aligned; throws std::bad_alloc.
void* AllocateItem(std::size_t size);
// Gives back memory from AllocateItem of the same size.
void FreeItem(void* p, std::size_t size) noexcept;

}  // namespace kestrane
