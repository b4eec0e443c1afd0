/*
 * Creates the one shared application object on its first use.
 */
#include "addressbook/viewer/viewer_app.h"

namespace mfd::bookview {

CAddressViewerApp& TheViewerApp() {
  static CAddressViewerApp app;
  return app;
}

}  // namespace mfd::bookview
