// The manager's application object: the state an export shares with the
// sheets and dialogs it runs. The library makes it when it is loaded (the
// viewer loads it per command, so every command starts from zero).
//
// It is a plain object rather than a framework application: the process's
// application object belongs to the program that loaded the library.
#pragma once

#include <cstdint>

namespace mfd::bookmgr {

// Books by `bookKind`.
inline constexpr int kPrivateBook = 0;
inline constexpr int kDeviceBook = 1;
inline constexpr int kMapiBook = 2;
inline constexpr int kWindowsBook = 3;
inline constexpr int kSearchBook = 4;
inline constexpr int kImportBook = 5;

class CMNGRApp {
 public:
  std::int32_t bookKind = 0;
  std::uint8_t contactEditMode = 0;
  std::uint8_t groupEditMode = 0;
  std::int32_t searchOutcome = 0;
};

// The library's one application object.
CMNGRApp& TheApp();

}  // namespace mfd::bookmgr
