#pragma once
// Blocks of memory for large arrays that are written once from start to end (a loaded song's
// events): each is mapped on its own, starting on a 2 MiB boundary, and its whole 2 MiB pages are
// asked for as large pages. On a virtual machine the first touch of every 4 KiB page costs
// microseconds, more than building what goes in it; a large page takes one fault for 512 of them.
// Where the system gives no large pages the block is ordinary memory. A tail past the last whole
// large page is taken as one more large page when that adds at most an eighth of the block, else it
// stays in small pages.
#include <cstddef>

// The large page: 2 MiB.
constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// A block of `bytes` (more than kLargestSharedBlock), aligned to 2 MiB; throws std::bad_alloc when the
// system has no memory for it.
void* allocateLargeBlock(std::size_t bytes);
// Gives back a block from allocateLargeBlock with the size it was asked for.
void releaseLargeBlock(void* block, std::size_t bytes) noexcept;

// Smaller blocks of the same kind (a song's tracks of a few thousand events each) are cut one
// after another from shared large pages, so that a song of many short tracks is in large pages too.
// A shared page goes back when its last block does, so a block that outlives its neighbours keeps
// the whole page: these are for arrays that live and die with their song.
constexpr std::size_t kSharedBlockBytes = std::size_t{32} << 10; // the smallest shared block
constexpr std::size_t kLargestSharedBlock = kLargeBlockBytes - 64;

// A block of `bytes` (kSharedBlockBytes .. kLargestSharedBlock), aligned to 64 bytes; throws
// std::bad_alloc when the system has no memory for it. Any thread may take and give back blocks.
void* allocateSharedBlock(std::size_t bytes);
void releaseSharedBlock(void* block) noexcept;
