// Mirrors of the framework's control kinds, one file per family
// (controls_buttons.cc, controls_text.cc, controls_lists.cc,
// controls_ranges.cc). Each makes its widget as a child of `parent`, shows
// the model's state and hands the person's input to automation.
#pragma once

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
// "msctls_progress32".
std::unique_ptr<Mirror> MakeProgressMirror(const WindowInfo& info, wxWindow* parent);

// Hands the model's focus to the control when the toolkit's focus moves to
// its widget (the dialog manager's Return and mnemonic rules read it).
void FollowFocus(wxWindow* widget, const ControlRef& ref);

}  // namespace mfd::ui::wx
