// The thumbnail loader's placeholder files as the browser's other commands
// name and sweep them; the levels handed to the loader are the list
// controller's (list_levels.cc).

#include <filesystem>
#include <string>
#include <system_error>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/shared_library_dialog.h"

std::string CSHLIBSharedLibrary::DummyBitmapPath(int n) {
  return PlaceholderPath(TheBrowserState().temp_folder_path, n);
}

int CSHLIBSharedLibrary::DeleteBitmapFiles(const std::string& folder) {
  if (folder.empty()) return 0;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return 0;
  for (const auto& entry : entries) {
    if (entry.path().extension() == ".bmp" && !entry.is_directory(error)) {
      std::filesystem::remove(entry.path(), error);
    }
  }
  return 1;
}
