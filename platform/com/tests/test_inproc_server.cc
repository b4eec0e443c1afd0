// In-process test server: Widget on the server kit, with a registration
// script and a type library.

#include "platform/com/server_module.h"
#include "platform/com/tests/test_widget.h"

namespace {

// The ids are typed as text and must stay equal to CLSID_InprocWidget and LIBID_TestWidget.
// NoRemove keeps the shared CLSID key when the class is unregistered. One ProgID gives the class
// id in lower case, which names the same class.
constexpr char kScript[] = R"(
HKCR
{
  ComTest.InprocWidget.1 = s 'Inproc Widget'
  {
    CLSID = s '{7A0E5D13-2C4B-4F8E-9A51-306B1D44C203}'
  }
  ComTest.InprocWidget = s 'Inproc Widget'
  {
    CLSID = s '{7a0e5d13-2c4b-4f8e-9a51-306b1d44c203}'
    CurVer = s 'ComTest.InprocWidget.1'
  }
  NoRemove CLSID
  {
    ForceRemove {7A0E5D13-2C4B-4F8E-9A51-306B1D44C203} = s 'Inproc Widget'
    {
      ProgID = s 'ComTest.InprocWidget.1'
      VersionIndependentProgID = s 'ComTest.InprocWidget'
      ForceRemove 'Programmable'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      'TypeLib' = s '{7A0E5D15-2C4B-4F8E-9A51-306B1D44C205}'
    }
  }
}
)";

// The events interface is listed as a dispinterface because it is reached only through IDispatch,
// while ITestWidget is dual and also has its own vtable methods.
const mfd::com::TypeLibraryInfo kLibrary{
    LIBID_TestWidget, 1, 0, 0x409, "ComTest 1.0 Type Library",
    {{&ITestWidget::kIid, "ITestWidget", mfd::com::TypeLibraryInfo::Kind::kDual},
     {&DIID_TestWidgetEvents, "_TestWidgetEvents",
      mfd::com::TypeLibraryInfo::Kind::kDispInterface}}};

const mfd::com::ServerClass kClasses[] = {
    {&CLSID_InprocWidget, "Inproc Widget", "ComTest.InprocWidget", "ComTest.InprocWidget.1",
     mfd::com::ThreadingModel::kApartment, &mfd::com::CreateOf<Widget>, kScript},
};

mfd::com::ServerModuleOwner g_server({.classes = kClasses, .type_library = &kLibrary});

}  // namespace

// Defines the function test_widget.h declares, so each Widget here counts on the same module that
// the exports below use.
mfd::com::ModuleLock& WidgetModule() { return g_server.get(); }

MFD_COM_INPROC_SERVER(g_server.get())
