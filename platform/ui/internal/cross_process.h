// Reaching the top-level windows of the user's other UI processes (internal
// to platform/ui). See cross_process.cc for the design.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"
#include "platform/ui/window_kind.h"

namespace mfd::ui::internal {

// Remote handles carry the owning process id in their upper 32 bits.
bool IsRemoteHandle(HWND hwnd);
DWORD RemoteProcessOf(HWND hwnd);

// Starts this process's listener (idempotent); false when it cannot run
// (the private folder is unsafe or unusable).
bool EnsureListener();

// Posts to every top-level window of every other UI process of the user.
void BroadcastToOtherProcesses(UINT message, WPARAM wparam, LPARAM lparam);
bool PostToRemote(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
std::optional<LRESULT> SendToRemote(HWND hwnd, UINT message, WPARAM wparam,
                                    LPARAM lparam, UINT timeout_ms);
bool SetForegroundRemote(HWND hwnd);
// The first top-level window of another process with this exact title
// (and class and kind, when given); null when none.
HWND FindRemoteWindow(const std::string* class_name, const std::string* title,
                      std::optional<WindowKind> kind = std::nullopt);
// The top-level windows of the user's other UI processes, process by
// process.
std::vector<HWND> RemoteTopLevelWindows();
// ShowWindow on a remote window: whether it was visible before; nullopt
// when it could not be reached.
std::optional<BOOL> ShowRemote(HWND hwnd, int show_command);
bool IsIconicRemote(HWND hwnd);

}  // namespace mfd::ui::internal
