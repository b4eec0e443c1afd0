// Global and heap memory on the C allocator, with one table of blocks for the
// process (see memory.h).

#include "platform/win32/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

enum class Kind { kFixed, kMoveable, kHeap };

struct Block {
  Kind kind;
  unsigned char* data;   // null while discarded
  SIZE_T size;           // bytes the caller asked for
  SIZE_T capacity;       // bytes of `data`, for resizing in place
  unsigned locks = 0;    // moveable blocks only
};

std::uintptr_t Key(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// Fixed and heap blocks are keyed by their address, moveable ones by a
// handle that is never 8-byte aligned (so never an address malloc gives),
// counted up so that a freed handle is never given again.
class BlockTable {
 public:
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, Block> blocks;

  HGLOBAL NewMoveableHandle() {
    next_moveable_ += 16;
    return reinterpret_cast<HGLOBAL>(next_moveable_);
  }

  // The global (fixed or moveable) block of `handle`, or null.
  Block* Global(const void* handle) { return Find(handle, false); }
  // The HeapAlloc block at `address`, or null.
  Block* Heap(const void* address) { return Find(address, true); }

  // Moves the block of `from` to the key `to`; returns `to`.
  HGLOBAL Rekey(const void* from, HGLOBAL to) {
    auto node = blocks.extract(Key(from));
    node.key() = Key(to);
    blocks.insert(std::move(node));
    return to;
  }

 private:
  Block* Find(const void* handle, bool heap) {
    auto it = blocks.find(Key(handle));
    if (it == blocks.end() || (it->second.kind == Kind::kHeap) != heap) return nullptr;
    return &it->second;
  }

  std::uintptr_t next_moveable_ = 0x4;
};

// Never destroyed: blocks may be freed from other libraries' static
// destructors at exit.
BlockTable& Table() {
  static auto* table = new BlockTable;
  return *table;
}

// Sizes the C allocator is never asked for (it would abort under the
// sanitizers rather than fail).
constexpr SIZE_T kLargest = std::numeric_limits<std::ptrdiff_t>::max() / 2;

// A buffer of `bytes` (at least one, so every block has an address of its
// own), zeroed when asked; null when memory cannot be had.
unsigned char* NewBuffer(SIZE_T bytes, bool zero) {
  if (bytes > kLargest) return nullptr;
  const SIZE_T real = bytes == 0 ? 1 : bytes;
  void* p = zero ? std::calloc(real, 1) : std::malloc(real);
  return static_cast<unsigned char*>(p);
}

// Gives `block` a buffer of `bytes`, moving it when `may_move`; false (the
// block unchanged) when that cannot be done.
bool Resize(Block& block, SIZE_T bytes, bool may_move, bool zero) {
  if (block.data != nullptr && bytes <= block.capacity) {
    if (zero && bytes > block.size) std::memset(block.data + block.size, 0, bytes - block.size);
    block.size = bytes;
    return true;
  }
  if (block.data != nullptr && !may_move) return false;
  unsigned char* data = NewBuffer(bytes, zero);
  if (data == nullptr) return false;
  if (block.data != nullptr) {
    std::memcpy(data, block.data, block.size);
    std::free(block.data);
  }
  block.data = data;
  block.size = bytes;
  block.capacity = bytes;
  return true;
}

// Runs `use(table, block)` on the global block of `memory` under the table's
// lock; `refused` with ERROR_INVALID_HANDLE when there is no such block.
template <typename Result, typename Use>
Result WithGlobal(const void* memory, Result refused, Use use) {
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = table.Global(memory);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return refused;
  }
  return use(table, *block);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if ((flags & ~GMEM_VALID_FLAGS) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool moveable = (flags & GMEM_MOVEABLE) != 0;
  unsigned char* data = nullptr;
  if (!moveable || bytes != 0) {  // a moveable block of 0 bytes starts discarded
    data = NewBuffer(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (data == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  HGLOBAL handle = moveable ? table.NewMoveableHandle() : data;
  table.blocks.emplace(Key(handle), Block{moveable ? Kind::kMoveable : Kind::kFixed, data,
                                          bytes, bytes});
  return handle;
}

LPVOID GlobalLock(HGLOBAL memory) {
  return WithGlobal(memory, LPVOID{nullptr}, [](BlockTable&, Block& block) -> LPVOID {
    if (block.data == nullptr) {
      SetLastError(ERROR_DISCARDED);
      return nullptr;
    }
    if (block.kind == Kind::kMoveable && block.locks < GMEM_LOCKCOUNT) ++block.locks;
    return block.data;
  });
}

BOOL GlobalUnlock(HGLOBAL memory) {
  return WithGlobal(memory, BOOL{FALSE}, [](BlockTable&, Block& block) -> BOOL {
    if (block.kind == Kind::kFixed) return TRUE;
    if (block.locks == 0) {
      SetLastError(ERROR_NOT_LOCKED);
      return FALSE;
    }
    if (--block.locks != 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
  });
}

SIZE_T GlobalSize(HGLOBAL memory) {
  return WithGlobal(memory, SIZE_T{0}, [](BlockTable&, Block& block) {
    return block.data == nullptr ? SIZE_T{0} : block.size;
  });
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  if ((flags & ~(GMEM_VALID_FLAGS | GMEM_MODIFY)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return WithGlobal(memory, HGLOBAL{nullptr}, [&](BlockTable& table, Block& block) -> HGLOBAL {
    if ((flags & GMEM_MODIFY) != 0) {
      if (block.kind != Kind::kFixed || (flags & GMEM_MOVEABLE) == 0) return memory;
      block.kind = Kind::kMoveable;
      return table.Rekey(memory, table.NewMoveableHandle());
    }
    const bool pinned = block.kind == Kind::kFixed || block.locks != 0;
    const bool may_move = !pinned || (flags & GMEM_MOVEABLE) != 0;
    if (!Resize(block, bytes, may_move, (flags & GMEM_ZEROINIT) != 0)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // A fixed block's handle is its address: it moves with it.
    if (block.kind != Kind::kFixed || block.data == memory) return memory;
    return table.Rekey(memory, block.data);
  });
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (memory == nullptr) return nullptr;
  return WithGlobal(memory, memory, [&](BlockTable& table, Block& block) -> HGLOBAL {
    unsigned char* data = block.data;
    table.blocks.erase(Key(memory));
    std::free(data);
    return nullptr;
  });
}

UINT GlobalFlags(HGLOBAL memory) {
  return WithGlobal(memory, GMEM_INVALID_HANDLE, [](BlockTable&, Block& block) {
    return block.locks | (block.data == nullptr ? GMEM_DISCARDED : 0);
  });
}

HANDLE GetProcessHeap() { return &Table(); }

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (heap != GetProcessHeap()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  unsigned char* data = NewBuffer(bytes, (flags & HEAP_ZERO_MEMORY) != 0);
  if (data == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.blocks.emplace(Key(data), Block{Kind::kHeap, data, bytes, bytes});
  return data;
}

BOOL HeapFree(HANDLE heap, DWORD /*flags*/, LPVOID memory) {
  if (heap != GetProcessHeap()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (memory == nullptr) return TRUE;
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (table.Heap(memory) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  table.blocks.erase(Key(memory));
  std::free(memory);
  return TRUE;
}
