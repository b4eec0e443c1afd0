// What kind of top-level window a window is, as automation finds it.
#pragma once

namespace mfd::ui {

enum class WindowKind {
  kWindow,
  kDialog,
  kMessageBox,
  kFileDialog,
  kFolderDialog,
  kPropertySheet,
  kPopupMenu,
};

}  // namespace mfd::ui
