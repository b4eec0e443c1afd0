// The "folder\name" line of a progress window, shortened by the rule of
// mfd::ansitext::ShortenFolderAndName to the characters its static control
// has room for.
#pragma once

#include <string>

#include "platform/ui/wnd.h"

namespace mfd::fittedline {

// Shows `folder`\`name` (the name alone when the folder is empty) in
// `control`. The room is the control's width over the average character
// width of the whole line as the control's device context measures it;
// when nothing can be measured (no device context, an empty line) the line
// is shown whole.
void ShowFolderAndName(CWnd& control, const std::string& folder, const std::string& name);

}  // namespace mfd::fittedline
