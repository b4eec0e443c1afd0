// Mirrors of the framework's control kinds, one file per family. Each makes its widget as a child of `parent`, shows
// the model's state and hands the person's input to automation.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/wx/mirror.h"

namespace mfd::ui::wx {

// "Button": push, default push, check box, three-state, radio, group box.
std::unique_ptr<Mirror> MakeButtonMirror(const WindowInfo& info, wxWindow* parent);
// "Static" (texts, frames, lines) and "Edit" (single and multi-line,
// password, read-only).
std::unique_ptr<Mirror> MakeStaticMirror(const WindowInfo& info, wxWindow* parent);
std::unique_ptr<Mirror> MakeEditMirror(const WindowInfo& info, wxWindow* parent);
// "ListBox" and "ComboBox" (drop-down list, drop-down, simple).
std::unique_ptr<Mirror> MakeListBoxMirror(const WindowInfo& info, wxWindow* parent);
std::unique_ptr<Mirror> MakeComboBoxMirror(const WindowInfo& info, wxWindow* parent);
// "msctls_progress32", "msctls_updown32", "ScrollBar" (controls_ranges.cc,
// controls_scroll.cc).
std::unique_ptr<Mirror> MakeProgressMirror(const WindowInfo& info, wxWindow* parent);
std::unique_ptr<Mirror> MakeAnimationMirror(const WindowInfo& info, wxWindow* parent);
std::unique_ptr<Mirror> MakeSpinMirror(const WindowInfo& info, wxWindow* parent);
std::unique_ptr<Mirror> MakeScrollBarMirror(const WindowInfo& info, wxWindow* parent);
// "SysListView32" (report mode virtual), "SysTreeView32" (controls_views.cc).
std::unique_ptr<Mirror> MakeListViewMirror(const WindowInfo& info, wxWindow* parent);
// List views in the icon view (controls_icons.cc).
std::unique_ptr<Mirror> MakeIconViewMirror(const WindowInfo& info, wxWindow* parent);
std::unique_ptr<Mirror> MakeTreeViewMirror(const WindowInfo& info, wxWindow* parent);
// "SysTabControl32", "ToolbarWindow32", "msctls_statusbar32" (controls_bars.cc).
std::unique_ptr<Mirror> MakeTabMirror(const WindowInfo& info, wxWindow* parent);
std::unique_ptr<Mirror> MakeToolBarMirror(const WindowInfo& info, wxWindow* parent);
// Takes the tool tip shown now (if any) off the screen: its tool was
// clicked, or a modal window came over its window.
void HideShownToolTip();
std::unique_ptr<Mirror> MakeStatusBarMirror(const WindowInfo& info, wxWindow* parent);
// "SysDateTimePick32", "SysIPAddress32" (controls_pickers.cc).
std::unique_ptr<Mirror> MakeDateTimeMirror(const WindowInfo& info, wxWindow* parent);
std::unique_ptr<Mirror> MakeIpAddressMirror(const WindowInfo& info, wxWindow* parent);

// Hands the model's focus to the control when the toolkit's focus moves to
// its widget (the dialog manager's Return and mnemonic rules read it).
void FollowFocus(wxWindow* widget, const ControlRef& ref);
// Hands the model the focus the toolkit gives a part of a control's widget
// in top-level window `frame` (mirror of `top`) that FollowFocus does not
// hear of.
void FollowInnerFocus(wxWindow* frame, HWND top);
// The toolkit's focus moves the model has taken so far (any thread); read on
// the window's thread before its focus, it dates what was read.
std::uint64_t FocusMovesTaken();
// Whether a model focus read when FocusMovesTaken() answered `taken` is older
// than a focus move of the toolkit's: the person's move stands (GUI thread).
bool FocusOutdated(std::uint64_t taken);

}  // namespace mfd::ui::wx
