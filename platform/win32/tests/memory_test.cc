/*
 * Checks the global and process heap memory calls against the rules of Windows: handles and lock
 * counts, resizing, refusal of blocks that are freed or foreign, and the error codes. Most tests
 * walk a table of cases, with Fill writing a pattern before a call and HasPattern or AllZero
 * examining the bytes after it. The last error is preset before many calls so that a code left by
 * an earlier one cannot pass for the expected result. Global blocks and heap blocks are kept
 * apart: neither family of calls accepts a block of the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/win32/memory.h"
#include "platform/win32/module.h"

namespace {

// Fills `size` bytes with a pattern that no zeroing leaves.
void Fill(void* data, SIZE_T size) {
  auto* bytes = static_cast<unsigned char*>(data);
  // The values run from 0xA0 to 0xBE and start again at byte 31. As 31 shares no factor with the
  // usual power-of-two sizes, bytes copied to a wrong offset are likely to show too.
  for (SIZE_T i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(0xA0 + i % 31);
}

// A size of 0 is true without reading, so callers may pass it for empty blocks.
bool HasPattern(const void* data, SIZE_T size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (SIZE_T i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<unsigned char>(0xA0 + i % 31)) return false;
  }
  return true;
}

// Checks from `from` up to but not including `to`. Passing the old and new sizes checks just the
// part that was added, such as bytes 8 to 4095 after growing from 8 to 4096.
bool AllZero(const void* data, SIZE_T from, SIZE_T to) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (SIZE_T i = from; i < to; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(GlobalMemoryTest, KindsOfBlocksLockAndUnlockAsWindowsDoes) {
  struct Case {
    const char* name;
    UINT flags;
    SIZE_T bytes;
    bool moveable;
    bool zeroed;
    bool discarded;
  } cases[] = {
      {"fixed", GMEM_FIXED, 100, false, false, false},
      {"fixed, zeroed", GPTR, 100, false, true, false},
      {"fixed, empty", GMEM_FIXED, 0, false, false, false},
      {"moveable", GMEM_MOVEABLE, 100, true, false, false},
      {"moveable, zeroed", GHND, 100, true, true, false},
      // Windows hands out a moveable block of 0 bytes already discarded.
      {"moveable, empty", GMEM_MOVEABLE, 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL block = GlobalAlloc(c.flags, c.bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), c.bytes);
    // There is no memory to lock, so the row ends here. The handle is still real and has to be
    // freed.
    if (c.discarded) {
      EXPECT_EQ(GlobalFlags(block), GMEM_DISCARDED);
      SetLastError(0);
      EXPECT_EQ(GlobalLock(block), nullptr);
      EXPECT_EQ(GetLastError(), ERROR_DISCARDED);
      // Success is a null result; on failure GlobalFree gives the handle back.
      EXPECT_EQ(GlobalFree(block), nullptr);
      continue;
    }
    void* data = GlobalLock(block);
    ASSERT_NE(data, nullptr);
    if (c.zeroed) {
      EXPECT_TRUE(AllZero(data, 0, c.bytes));
    }
    Fill(data, c.bytes);
    if (!c.moveable) {
      EXPECT_EQ(data, block);  // a fixed block's handle is its address
      EXPECT_EQ(GlobalFlags(block), 0u);
      // Fixed blocks have no lock count, so unlocking one succeeds however often it is done.
      EXPECT_TRUE(GlobalUnlock(block));
    } else {
      EXPECT_NE(data, block);
      EXPECT_EQ(GlobalLock(block), data);
      // The low bits of the flags hold the lock count, here 2 after two locks.
      EXPECT_EQ(GlobalFlags(block), 2u);
      EXPECT_TRUE(GlobalUnlock(block));  // still locked once
      // Preset to another error to prove that the last unlock sets NO_ERROR itself. Its false
      // result alone cannot be told from a failure.
      SetLastError(ERROR_INVALID_DATA);
      EXPECT_FALSE(GlobalUnlock(block));
      EXPECT_EQ(GetLastError(), NO_ERROR);  // unlocked now
      EXPECT_FALSE(GlobalUnlock(block));
      EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
      EXPECT_EQ(GlobalFlags(block), 0u);
    }
    // Locks a moveable block once more, so the free below meets a lock count of 1.
    EXPECT_TRUE(HasPattern(GlobalLock(block), c.bytes));
    EXPECT_EQ(GlobalFree(block), nullptr);  // locked or not
  }
}

TEST(GlobalMemoryTest, HandlesItNeverGaveOrTookBackAreRefused) {
  int on_stack = 0;
  HGLOBAL freed_fixed = GlobalAlloc(GMEM_FIXED, 8);
  HGLOBAL freed_moveable = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_EQ(GlobalFree(freed_fixed), nullptr);
  ASSERT_EQ(GlobalFree(freed_moveable), nullptr);
  // Allocated after the two frees, so memory of the freed blocks may be in use again. The old
  // handles must be refused even then, which means this block may not be given the freed moveable
  // handle.
  HGLOBAL live_moveable = GlobalAlloc(GMEM_MOVEABLE, 8);
  void* heap_block = HeapAlloc(GetProcessHeap(), 0, 8);
  struct Case {
    const char* name;
    HGLOBAL handle;
  } cases[] = {
      {"address of a local", &on_stack},
      {"a freed fixed block", freed_fixed},
      {"a freed moveable handle", freed_moveable},
      {"inside a moveable block", static_cast<char*>(GlobalLock(live_moveable)) + 1},
      {"a heap block", heap_block},
      {"null", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(GlobalFlags(c.handle), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalLock(c.handle), nullptr);
    EXPECT_FALSE(GlobalUnlock(c.handle));
    EXPECT_EQ(GlobalSize(c.handle), 0u);
    SetLastError(0);
    EXPECT_EQ(GlobalReAlloc(c.handle, 16, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // For null, success and failure would both return null, so it is left out here and checked
    // once after the loop.
    if (c.handle != nullptr) {
      EXPECT_EQ(GlobalFree(c.handle), c.handle);
    }
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(GlobalFree(live_moveable), nullptr);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, heap_block));
}

TEST(GlobalMemoryTest, ReAllocMovesOnlyWhatMayMove) {
  // Adding 9 or more to this size wraps round to a small number, so a size computed without an
  // overflow check could look easy to meet.
  constexpr SIZE_T kHuge = ~SIZE_T{0} - 8;
  struct Case {
    const char* name;
    // These flags create the block; `flags` below are the ones passed to GlobalReAlloc.
    UINT alloc_flags;
    SIZE_T bytes;
    bool locked;
    UINT flags;
    SIZE_T new_bytes;
    DWORD error;  // 0: succeeds
  } cases[] = {
      {"moveable grows", GMEM_MOVEABLE, 8, false, 0, 4096, 0},
      {"moveable grows zeroed", GMEM_MOVEABLE, 8, false, GMEM_ZEROINIT, 4096, 0},
      {"moveable shrinks", GMEM_MOVEABLE, 64, false, 0, 8, 0},
      // Locked or fixed blocks move only when the call allows it.
      {"locked moveable grows in place", GMEM_MOVEABLE, 8, true, 0, 4096, ERROR_NOT_ENOUGH_MEMORY},
      {"locked moveable allowed to move", GMEM_MOVEABLE, 8, true, GMEM_MOVEABLE, 4096, 0},
      {"fixed grows in place", GMEM_FIXED, 8, false, 0, 4096, ERROR_NOT_ENOUGH_MEMORY},
      {"fixed allowed to move", GMEM_FIXED, 8, false, GMEM_MOVEABLE | GMEM_ZEROINIT, 4096, 0},
      {"fixed shrinks in place", GMEM_FIXED, 64, false, 0, 8, 0},
      {"discarded gets memory", GMEM_MOVEABLE, 0, false, 0, 16, 0},
      {"more than there is", GMEM_MOVEABLE, 8, false, GMEM_MOVEABLE, kHuge, ERROR_NOT_ENOUGH_MEMORY},
      {"unknown flag", GMEM_MOVEABLE, 8, false, 0x8000, 16, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL block = GlobalAlloc(c.alloc_flags, c.bytes);
    ASSERT_NE(block, nullptr);
    const bool moveable = (c.alloc_flags & GMEM_MOVEABLE) != 0;
    // An empty moveable block starts out discarded and cannot be locked, so it has no address and
    // no pattern.
    void* before = c.bytes == 0 ? nullptr : GlobalLock(block);
    if (before != nullptr) Fill(before, c.bytes);
    // Locking was needed to reach the bytes. Only the rows that test a locked block keep the lock
    // during the resize.
    if (moveable && !c.locked && before != nullptr) GlobalUnlock(block);

    SetLastError(0);
    HGLOBAL after = GlobalReAlloc(block, c.new_bytes, c.flags);
    if (c.error != 0) {
      EXPECT_EQ(after, nullptr);
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(GlobalSize(block), c.bytes);  // left as it was
      // A refused resize must leave the old block usable, with its size, handle and bytes as
      // before.
      EXPECT_TRUE(HasPattern(GlobalLock(block), c.bytes));
      EXPECT_EQ(GlobalFree(block), nullptr);
      continue;
    }
    ASSERT_NE(after, nullptr);
    if (moveable) {
      EXPECT_EQ(after, block);  // a moveable block keeps its handle
    }
    EXPECT_EQ(GlobalSize(after), c.new_bytes);
    void* data = GlobalLock(after);
    ASSERT_NE(data, nullptr);
    if (!moveable) {
      EXPECT_EQ(data, after);  // a fixed block's handle follows its address
    }
    // Only the bytes within both sizes must survive: 8 when growing from 8 to 4096, and 8 when
    // shrinking from 64 to 8.
    EXPECT_TRUE(HasPattern(data, std::min(c.bytes, c.new_bytes)));
    if (c.flags & GMEM_ZEROINIT) {
      EXPECT_TRUE(AllZero(data, c.bytes, c.new_bytes));
    }
    // A fixed block that was allowed to move may still have grown where it was, so the old handle
    // is checked only if the address changed.
    if (after != block) {
      EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE);  // the old address went
    }
    EXPECT_EQ(GlobalFree(after), nullptr);
  }
}

TEST(GlobalMemoryTest, ModifyChangesOnlyTheKind) {
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 32);
  ASSERT_NE(fixed, nullptr);
  Fill(fixed, 32);
  // A shrink in place keeps the bytes for growing back.
  ASSERT_EQ(GlobalReAlloc(fixed, 4, 0), fixed);
  // Growing without leave to move works here because 32 bytes is the size first allocated.
  ASSERT_EQ(GlobalReAlloc(fixed, 32, 0), fixed);
  EXPECT_TRUE(HasPattern(fixed, 32));

  EXPECT_EQ(GlobalReAlloc(fixed, 1, GMEM_MODIFY), fixed);  // size ignored
  EXPECT_EQ(GlobalSize(fixed), 32u);
  // The kind changes but the memory stays: the caller gets a new handle, and the old address stops
  // being a handle while still pointing to the bytes.
  HGLOBAL moveable = GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE);
  ASSERT_NE(moveable, nullptr);
  EXPECT_NE(moveable, fixed);
  EXPECT_EQ(GlobalFlags(fixed), GMEM_INVALID_HANDLE);
  EXPECT_EQ(GlobalLock(moveable), fixed);  // the same bytes, now behind a handle
  // The count of 1 comes from the lock just above. Asking for the same kind again is allowed while
  // locked and keeps the handle.
  EXPECT_EQ(GlobalFlags(moveable), 1u);
  EXPECT_EQ(GlobalReAlloc(moveable, 0, GMEM_MODIFY | GMEM_MOVEABLE), moveable);
  EXPECT_TRUE(HasPattern(GlobalLock(moveable), 32));
  EXPECT_EQ(GlobalFree(moveable), nullptr);
}

TEST(GlobalMemoryTest, AllocationsThatCannotBeMetFailClearly) {
  SetLastError(0);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, ~SIZE_T{0}), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  // The size is easy to meet, so the refusal can only come from the unknown flag.
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE | 0x8000, 8), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, ~SIZE_T{0}), nullptr);
}

TEST(HeapMemoryTest, ProcessHeapBlocks) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(GetProcessHeap(), heap);
  auto* zeroed = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 256));
  ASSERT_NE(zeroed, nullptr);
  EXPECT_TRUE(AllZero(zeroed, 0, 256));
  void* empty1 = HeapAlloc(heap, 0, 0);
  void* empty2 = HeapAlloc(heap, 0, 0);
  ASSERT_NE(empty1, nullptr);
  EXPECT_NE(empty1, empty2);  // every block has an address of its own
  EXPECT_TRUE(HeapFree(heap, 0, empty1));
  EXPECT_TRUE(HeapFree(heap, 0, empty2));
  // Freeing null is a success that does nothing.
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));

  HGLOBAL global = GlobalAlloc(GMEM_FIXED, 8);
  struct Case {
    const char* name;
    HANDLE heap;
    void* block;
    DWORD error;
  } refused[] = {
      {"freed twice", heap, empty1, ERROR_INVALID_PARAMETER},
      {"inside a block", heap, zeroed + 8, ERROR_INVALID_PARAMETER},
      {"a global block", heap, global, ERROR_INVALID_PARAMETER},
      {"another heap", &heap, zeroed, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_FALSE(HeapFree(c.heap, 0, c.block));
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_EQ(HeapAlloc(&heap, 0, 8), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Both blocks can still be freed, so the refused calls above left them alone.
  EXPECT_TRUE(HeapFree(heap, 0, zeroed));
  EXPECT_EQ(GlobalFree(global), nullptr);
}

TEST(GlobalMemoryTest, BlockFromAnotherLibraryIsFreedHere) {
  mfd::win32::Library library("Win32TestLib.dll");
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  auto make = library.Get<HGLOBAL (*)(const char*)>("TestGlobalText");
  ASSERT_NE(make, nullptr);
  HGLOBAL block = make("across libraries");
  ASSERT_NE(block, nullptr);
  // 16 characters and the terminating null.
  EXPECT_EQ(GlobalSize(block), 17u);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(block))), "across libraries");
  // One lock, one unlock: false here means that the count has reached 0, not that the call failed.
  EXPECT_FALSE(GlobalUnlock(block));
  // Works only if the library and this program share one record of global blocks.
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE);
}

}  // namespace
