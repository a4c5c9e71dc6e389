// Bump allocator for the nodes and child arrays of one load: a document of
// many small values costs a few block allocations instead of one per value.
// Released blocks are kept per thread for the next load, so that reading
// documents again and again does not fault in fresh pages every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TJSONArena final {
public:
    TJSONArena() = default;
    TJSONArena(const TJSONArena&) = delete;
    TJSONArena& operator=(const TJSONArena&) = delete;
    ~TJSONArena();

    // 8-aligned, for the nodes, pointer arrays and texts of a load.
    void* Allocate(std::size_t size) {
        char* p =
            reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(cur_) + kAlign - 1) & ~(kAlign - 1));
        if (p > end_ || static_cast<std::size_t>(end_ - p) < size) {
            Grow(size);
            p = cur_;
        }
        cur_ = p + size;
        return p;
    }
    static constexpr std::size_t kBlockSize = 64 * 1024;

private:
    static constexpr std::size_t kAlign = 8;
    void Grow(std::size_t size);

    struct Block {
        char* data;
        bool cached;  // of kBlockSize, goes back to the thread's cache
    };
    std::vector<Block> blocks_;
    char* cur_ = nullptr;
    char* end_ = nullptr;
};
