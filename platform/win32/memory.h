// Global and heap memory in place of the Windows functions (GlobalAlloc and
// its family, GetProcessHeap/HeapAlloc/HeapFree).
//
// One table in this layer's library keeps every block, so a block allocated
// in one library may be locked, resized or freed in another, and a handle the
// table never gave (or gave and took back) is refused instead of reaching the
// C allocator.
//
// Handles: a GMEM_FIXED block's handle is the address of its first byte; a
// GMEM_MOVEABLE block's handle is a value that is no address (GlobalLock
// turns it into one) and is never given twice in a process.
//
// Differences from Windows: blocks are never discarded behind the caller's
// back (GMEM_DISCARDABLE is accepted and ignored); only a GMEM_MOVEABLE block
// of 0 bytes starts discarded, as Windows makes it. A block that may only be
// resized in place (fixed, or locked moveable, without GMEM_MOVEABLE in the
// call) can shrink, and grow back up to the size it last got memory for,
// but no further (ERROR_NOT_ENOUGH_MEMORY). GMEM_DDESHARE/GMEM_SHARE mean nothing across
// processes. HeapAlloc knows only the process heap; HEAP_GENERATE_EXCEPTIONS
// raises nothing (the call returns NULL). Global and heap blocks are apart:
// GlobalFree does not take a HeapAlloc block, nor HeapFree a global one.
#pragma once

#include "platform/win32/error.h"
#include "platform/win32/types.h"

using HGLOBAL = HANDLE;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_NOCOMPACT = 0x0010;
inline constexpr UINT GMEM_NODISCARD = 0x0020;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GMEM_DISCARDABLE = 0x0100;
inline constexpr UINT GMEM_NOT_BANKED = 0x1000;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_NOTIFY = 0x4000;
inline constexpr UINT GMEM_LOWER = GMEM_NOT_BANKED;
inline constexpr UINT GMEM_VALID_FLAGS = 0x7F72;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// GlobalFlags results.
inline constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
inline constexpr UINT GMEM_DISCARDED = 0x4000;
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

inline constexpr DWORD HEAP_NO_SERIALIZE = 0x00000001;
inline constexpr DWORD HEAP_GENERATE_EXCEPTIONS = 0x00000004;
inline constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

inline constexpr DWORD ERROR_DISCARDED = 157;
inline constexpr DWORD ERROR_NOT_LOCKED = 158;

// A block of `bytes` (flags GMEM_FIXED or GMEM_MOVEABLE, with GMEM_ZEROINIT
// for zeroed bytes): the fixed block's address or the moveable block's
// handle. NULL with ERROR_NOT_ENOUGH_MEMORY when memory cannot be had, with
// ERROR_INVALID_PARAMETER for flags outside GMEM_VALID_FLAGS.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);

// The address of the block's first byte. A moveable block's lock count goes
// up by one (it stops at 255). NULL with ERROR_INVALID_HANDLE for an unknown
// handle, with ERROR_DISCARDED for a discarded block.
LPVOID GlobalLock(HGLOBAL memory);

// A moveable block's lock count goes down by one: nonzero while it stays
// locked, FALSE with NO_ERROR once it is unlocked, FALSE with
// ERROR_NOT_LOCKED when it was not locked. TRUE for a fixed block. FALSE
// with ERROR_INVALID_HANDLE for an unknown handle.
BOOL GlobalUnlock(HGLOBAL memory);

// The block's size in bytes; 0 for a discarded block, 0 with
// ERROR_INVALID_HANDLE for an unknown handle.
SIZE_T GlobalSize(HGLOBAL memory);

// Resizes the block to `bytes`, keeping its bytes up to the smaller size
// (GMEM_ZEROINIT zeroes the added ones), and returns its handle: a moveable
// block keeps its handle, a fixed block that moved gets its new address. A
// fixed or locked block moves only when `flags` has GMEM_MOVEABLE.
// With GMEM_MODIFY only the kind changes (`bytes` is ignored): GMEM_MOVEABLE
// turns a fixed block into a moveable one with a new handle; otherwise the
// handle comes back unchanged. NULL on failure, the block unchanged:
// ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY, or ERROR_INVALID_PARAMETER
// for flags outside GMEM_VALID_FLAGS and GMEM_MODIFY.
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);

// Frees the block, locked or not: NULL. The handle itself with
// ERROR_INVALID_HANDLE when it is unknown. NULL for NULL.
HGLOBAL GlobalFree(HGLOBAL memory);

// The lock count (GMEM_LOCKCOUNT bits) and GMEM_DISCARDED;
// GMEM_INVALID_HANDLE for an unknown handle (ERROR_INVALID_HANDLE).
UINT GlobalFlags(HGLOBAL memory);

// The process heap's handle; the only heap there is.
HANDLE GetProcessHeap();

// A block of `bytes` of the process heap (HEAP_ZERO_MEMORY: zeroed); `bytes`
// 0 gives a block of its own too. NULL for another heap
// (ERROR_INVALID_HANDLE) or when memory cannot be had.
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);

// Frees a HeapAlloc block: TRUE (also for NULL). FALSE with
// ERROR_INVALID_HANDLE for another heap, ERROR_INVALID_PARAMETER for an
// address HeapAlloc did not give.
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
