// The two classes in process: their DISPIDs in slot order and
// ISupportErrorInfo for their own interface only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/elements/mgmthost3_idl.h"
#include "mgmthost3/server.h"
#include "platform/com/activation.h"
#include "tests/support/dispatch_names.h"

namespace mfd::mgmthost3 {
namespace {

using mfd::com::ComPtr;
using ClassRow = mfd::test::DualClassRow;

// The names must stand in the interface's slot order, because the DISPIDs are checked against
// their position; a method added to an interface belongs here at the same place.
const ClassRow kClassRows[] = {
    {&CLSID_MvxPrinterConfig, &IID_IMvxPrinterConfig,
     {"InitPrinter", "ExitPrinter", "GetModel", "GetModelS", "GetPedestal", "GetPedestalS",
      "GetFinisherType", "GetFinisherTypeS", "GetPunchUnit", "GetPunchUnitS", "GetMediaType",
      "GetMediaTypeS", "GetPaperSize", "GetPaperSizeS", "GetUserNameS", "GetComputerNameS",
      "IsExternalLCF", "IsInserterPresent"}},
    {&CLSID_MvxDocMon, &IID_IMvxDocMon,
     {"SubmitDocument", "GetPrinterAddress", "DoNetworkDiscovery"}},
};

TEST(Mgmthost3Classes, DualInterfacesInSlotOrderWithErrorInfoForTheirOwn) {
  for (const ClassRow& row : kClassRows) {
    SCOPED_TRACE(row.names.front());
    ComPtr<IClassFactory> factory;
    // The factory is asked of the module itself, not through COM's activation, so the test runs
    // without a registered server.
    ASSERT_EQ(Mgmthost3Module().GetLocalClassObject(*row.clsid, IID_IClassFactory,
                                                    factory.PutVoid()),
              S_OK);
    ComPtr<IDispatch> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.PutVoid()), S_OK);
    ComPtr<IUnknown> own;
    EXPECT_EQ(object->QueryInterface(*row.iid, own.PutVoid()), S_OK) << "dual";
    EXPECT_TRUE(mfd::test::NamesHaveDispidsInSlotOrder(object.Get(), row.names));
    // A name the interface lacks must be refused. The string is a mutable local because LPOLESTR
    // points to non-const characters.
    std::u16string gone = u"GetMemorySize";
    LPOLESTR names[] = {gone.data()};
    DISPID id = 0;
    EXPECT_NE(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);

    ComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, info.PutVoid()), S_OK);
    // Comparing row addresses gives the expected answer: the MvxPrinterConfig object says S_OK to
    // IID_IMvxPrinterConfig and S_FALSE to IID_IMvxDocMon, and the MvxDocMon object the reverse.
    for (const ClassRow& other : kClassRows) {
      EXPECT_EQ(info->InterfaceSupportsErrorInfo(*other.iid), &other == &row ? S_OK : S_FALSE);
    }
    // IDispatch must be denied too, although the object answers to it and was created through it.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  }
}

}  // namespace
}  // namespace mfd::mgmthost3
