#include "boxclient/browser/browser_state.h"

SHLIBBrowserState& TheBrowserState() {
  static SHLIBBrowserState state;
  return state;
}
