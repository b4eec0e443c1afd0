// BrowserContext: what every part of the browser's window works with, built
// once by the window and handed to each part, which keeps its copy. The
// references outlive the parts: the window and the library's state own
// what they name.
#pragma once

#include "platform/win32/types.h"

class BrowserFeedback;
class CSHLIBBackEndData;
struct SHLIBBrowserState;
struct SHLIBSelectionState;

struct BrowserContext {
  // The window's language module, set during its set-up (null before).
  const HMODULE& language;
  // 0 stand-alone, 1 TWAIN.
  int mode;
  BrowserFeedback& feedback;
  CSHLIBBackEndData& back_end;
  SHLIBBrowserState& state;
  SHLIBSelectionState& selection;
};
