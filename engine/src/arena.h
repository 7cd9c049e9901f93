// Bump allocator for the records of one evaluation.
//
// Every list of an evaluation lives here; the whole arena is released at once when the
// evaluation ends, whether it succeeded or failed. The first block is supplied by the caller
// (normally on the stack), so typical expressions never touch the heap.
#ifndef VEXAL_ENGINE_ARENA_H_
#define VEXAL_ENGINE_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace vexal {

class Arena {
 public:
  Arena(void* initial, size_t size) : cursor_(static_cast<char*>(initial)), end_(cursor_ + size) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Returns uninitialised storage for `count` objects of T; throws std::bad_alloc when the
  // system has no more memory.
  template <typename T>
  T* AllocateArray(size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (count > (SIZE_MAX / 2) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(Allocate(count * sizeof(T), alignof(T)));
  }

  // A point in the arena's use, to release everything allocated after it at once.
  struct Mark {
    size_t block;  // blocks in use: 0 for the caller's initial one
    char* cursor;
    char* end;
  };
  Mark GetMark() const { return Mark{block_, cursor_, end_}; }
  // Releases everything allocated since `mark` was taken. The blocks stay for reuse.
  void Rewind(const Mark& mark) {
    block_ = mark.block;
    cursor_ = mark.cursor;
    end_ = mark.end;
  }

 private:
  void* Allocate(size_t bytes, size_t align) {
    auto address = reinterpret_cast<uintptr_t>(cursor_);
    uintptr_t aligned = (address + align - 1) & ~(uintptr_t{align} - 1);
    if (aligned + bytes <= reinterpret_cast<uintptr_t>(end_)) [[likely]] {
      cursor_ = reinterpret_cast<char*>(aligned + bytes);
      return reinterpret_cast<void*>(aligned);
    }
    return AllocateInNewBlock(bytes, align);
  }

  [[gnu::noinline]] void* AllocateInNewBlock(size_t bytes, size_t align) {
    const size_t needed = bytes + align;
    // A block kept from before a rewind is used again when it is large enough.
    while (block_ < blocks_.size() && blocks_[block_].size < needed) {
      blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(block_));
    }
    if (block_ == blocks_.size()) {
      size_t block_size = needed > kMinBlock ? needed : kMinBlock;
      if (!blocks_.empty()) {
        // Grow geometrically so that long texts need few blocks.
        size_t doubled = blocks_.back().size * 2;
        if (doubled > block_size && doubled <= kMaxGrowth) block_size = doubled;
      }
      blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(block_size), block_size});
    }
    Block& block = blocks_[block_++];
    cursor_ = block.data.get();
    end_ = cursor_ + block.size;
    return Allocate(bytes, align);
  }

  struct Block {
    std::unique_ptr<char[]> data;
    size_t size;
  };
  static constexpr size_t kMinBlock = 16 * 1024;
  static constexpr size_t kMaxGrowth = 64 * 1024 * 1024;
  char* cursor_;
  char* end_;
  size_t block_ = 0;  // blocks_[0, block_) are in use
  std::vector<Block> blocks_;
};

// A growable array of trivially copyable records held in an arena. Appending never moves
// elements one at a time out of the middle; growth doubles the capacity.
template <typename T>
struct ArenaList {
  T* data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  T& operator[](int32_t i) { return data[i]; }
  const T& operator[](int32_t i) const { return data[i]; }
  T& Last() { return data[count - 1]; }
  const T& Last() const { return data[count - 1]; }
  bool Empty() const { return count == 0; }

  void Append(Arena& arena, const T& item) {
    if (count == capacity) [[unlikely]]
      Grow(arena, 0);
    data[count++] = item;
  }

  // Makes room for at least `total` elements at once.
  void Reserve(Arena& arena, int32_t total) {
    if (total <= capacity) return;
    if (capacity == 0 && total > 0) {  // a new list, sized exactly
      data = arena.AllocateArray<T>(static_cast<size_t>(total));
      capacity = total;
      return;
    }
    Grow(arena, total);
  }

 private:
  [[gnu::noinline]] void Grow(Arena& arena, int32_t at_least) {
    if (capacity > INT32_MAX / 2) throw std::bad_alloc();
    int32_t new_capacity = capacity == 0 ? 4 : capacity * 2;
    if (new_capacity < at_least) new_capacity = at_least;
    T* grown = arena.AllocateArray<T>(static_cast<size_t>(new_capacity));
    if (count > 0) std::memcpy(static_cast<void*>(grown), data, sizeof(T) * count);
    data = grown;
    capacity = new_capacity;
  }
};

}  // namespace vexal

#endif  // VEXAL_ENGINE_ARENA_H_
