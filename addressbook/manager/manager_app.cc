// The application object, one static of the library.

#include "addressbook/manager/manager_app.h"

namespace mfd::bookmgr {

CMNGRApp& TheApp() {
  static CMNGRApp app;
  return app;
}

}  // namespace mfd::bookmgr
