// Blocks for large arrays written once: each starts on a large-page boundary, holds every byte
// asked for, and goes back whole, whatever its size against the large pages.
#include "platform/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

TEST(LargeBlock, EveryBlockStartsOnALargePageAndHoldsItsWholeSize)
{
    const std::size_t sizes[] = {
        kLargeBlockBytes,             // one large page exactly
        kLargeBlockBytes + 1,         // a tail too short to be taken as a large page
        2 * kLargeBlockBytes - 4096,  // a tail that is
        7 * kLargeBlockBytes + 12345, // several pages and a short tail
        8 * kLargeBlockBytes - 1,     // several pages and a long tail
    };
    std::vector<std::pair<void*, std::size_t>> blocks;
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        void* block = allocateLargeBlock(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargeBlockBytes, 0u);
        auto* bytes = static_cast<unsigned char*>(block);
        std::memset(bytes, static_cast<int>(size & 0xFF), size);
        blocks.emplace_back(block, size);
    }
    // Blocks live side by side without touching each other, and each goes back alone.
    for (const auto& [block, size] : blocks) {
        SCOPED_TRACE(size);
        const auto* bytes = static_cast<const unsigned char*>(block);
        EXPECT_EQ(bytes[0], size & 0xFF);
        EXPECT_EQ(bytes[size / 2], size & 0xFF);
        EXPECT_EQ(bytes[size - 1], size & 0xFF);
        releaseLargeBlock(block, size);
    }
}

TEST(LargeBlock, SharedBlocksNeverOverlapAndOutliveTheirNeighbours)
{
    // Enough blocks to fill several shared pages, given back in an order that leaves pages with
    // some blocks in use, then taken again.
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    auto take = [&blocks](std::size_t size) {
        auto* block = static_cast<unsigned char*>(allocateSharedBlock(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
        std::memset(block, static_cast<int>(blocks.size() & 0xFF), size);
        blocks.emplace_back(block, size);
    };
    auto intact = [](const std::vector<std::pair<unsigned char*, std::size_t>>& kept, std::size_t first) {
        for (std::size_t i = first; i < kept.size(); ++i) {
            const auto& [block, size] = kept[i];
            if (block == nullptr)
                continue;
            const auto expected = static_cast<unsigned char>(i & 0xFF);
            for (std::size_t at : {std::size_t{0}, size / 2, size - 1})
                if (block[at] != expected)
                    return false;
        }
        return true;
    };
    const std::size_t sizes[] = {kSharedBlockBytes, 100000, kLargestSharedBlock, 700001, 65536, 1 << 20};
    for (int round = 0; round < 4; ++round)
        for (const std::size_t size : sizes)
            take(size);
    EXPECT_TRUE(intact(blocks, 0));
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        releaseSharedBlock(blocks[i].first);
        blocks[i].first = nullptr;
    }
    EXPECT_TRUE(intact(blocks, 0));
    const std::size_t before = blocks.size();
    for (const std::size_t size : sizes)
        take(size);
    EXPECT_TRUE(intact(blocks, 0));
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].first != nullptr)
            releaseSharedBlock(blocks[i].first);
    EXPECT_GT(blocks.size(), before);
}

} // namespace
