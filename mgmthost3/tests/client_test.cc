// mgmthost3's classes across processes: the test is a client of an
// mgmthost3 that COM starts, calling by DISPID as the drivers' helpers do;
// printers are spooler data, devices are simulated on loopback, and the
// document monitor is our stand-in. The server's questions are answered in
// its own process through the automation interface.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/mgmthost3_idl.h"
#include "common/elements/mgmthost_idl.h"
#include "mgmthost3/tests/client_support.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "platform/com/bstr.h"
#include "platform/registry/registry.h"
#include "platform/ui/messages.h"
#include "tests/peers/docmon/docmon_standin_peer.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/test_env.h"
#include "tests/support/test_printers.h"

namespace mfd::mgmthost3::test {
namespace {

namespace fs = std::filesystem;
namespace id = mvx_config_dispid;
namespace docmon = mvx_docmon3_dispid;

constexpr char kQuestionCaption[] = "VantglideDocMon";  // language text 55
constexpr char kDiscoveryCaption[] = "Vandrix XJ Discovery";  // the network discovery dialog

// QV-3 printers on Standard TCP/IP ports of simulated devices (127.0.8.9
// answers nothing), a QV-3 printer whose port says nothing of an address,
// one of another driver, and a connection.
std::string Printers() {
  using mfd::test::TcpPrinter;
  return mfd::test::PrintersRegText(
      {
          TcpPrinter("Qv3 Tandem", "127.0.8.1", "Corvantis QV-3 PCL6"),
          TcpPrinter("Qv3 Single", "127.0.8.2", "Corvantis QV-3 PS"),
          TcpPrinter("Qv3 Quelt", "127.0.8.3", "Corvantis QV-3 PCL5c"),
          TcpPrinter("Qv3 Silent", "127.0.8.9", "Corvantis QV-3 PCL6"),
          {.name = "Qv3 Parallel", .port = "LPT3:", .driver = "Corvantis QV-3 PS"},
          TcpPrinter("Foreign Tcp", "127.0.8.2", "Other Laser PCL"),
      },
      {}, R"([HKEY_CURRENT_USER\Printers\Connections\,,srv,prn]
"Port"="\\\\srv\\prn"
"Printer Driver"="Corvantis QV-3 PCL6"
)");
}

// The tandem pair with device 1's second input at location 4 (paper 12)
// and paper 11 in its location-15 input.
fs::path TandemRecord() {
  std::ifstream in(mfd::test::SnmpRecordFile("summary_tandem"));
  std::stringstream text;
  text << in.rdbuf();
  std::string lines = text.str();
  // The dots and bars are escaped because these strings are patterns; the replacement texts are
  // plain. A pattern that matches nothing leaves the record unchanged without an error, which then
  // shows up in the rows of the tandem test.
  const std::string inputs = R"(1\.3\.6\.1\.4\.1\.99473\.2\.3\.50\.1\.3\.5\.1\.1\.)";
  // Column 5 holds an input's location, column 2 its paper; the last two arcs are the device and
  // the input. So 5.1.2 is the location of device 1's input 2, changed here from 5 to 4.
  lines = std::regex_replace(lines, std::regex(inputs + R"(5\.1\.2\|2\|5)"),
                             "1.3.6.1.4.1.99473.2.3.50.1.3.5.1.1.5.1.2|2|4");
  lines = std::regex_replace(lines, std::regex(inputs + R"(2\.1\.2\|2\|6)"),
                             "1.3.6.1.4.1.99473.2.3.50.1.3.5.1.1.2.1.2|2|12");
  lines = std::regex_replace(lines, std::regex(inputs + R"(2\.1\.5\|2\|5)"),
                             "1.3.6.1.4.1.99473.2.3.50.1.3.5.1.1.2.1.5|2|11");
  const fs::path folder = mfd::test::SandboxDir() / "tandem";
  fs::create_directories(folder);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the simulator is given its path.
  std::ofstream(folder / "public.snmprec") << lines;
  return folder / "public.snmprec";
}

// One simulator and one COM initialisation serve the whole suite, while the settings, printers and
// registration are written again before each test. The static helpers wrap the calls by DISPID:
// Init loads a printer's configuration into an object, Get, Long and Text read it back, and
// Address and Submit each use a new document monitor object.
class Mgmthost3Client : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    simulator_ = new mfd::test::SnmpSimulator();
    ASSERT_TRUE(simulator_->Start({{"127.0.8.1", TandemRecord()},
                                   {"127.0.8.2", mfd::test::SnmpRecordFile("summary_koralt2860")},
                                   {"127.0.8.3", mfd::test::SnmpRecordFile("prtcfg_quelt55")}}))
        << simulator_->Log();
    simulator_->ExportAgentPort();  // the server COM starts inherits it
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void SetUp() override {
    // A silent device is given up after 0.3 s a try.
    Key settings = Key::Create(HKEY_CURRENT_USER, mfd::docmon::DocMonKeyPath(3));
    // The setting counts hundredths of a second, so 30 is the 0.3 s above.
    ASSERT_EQ(settings.SetDword(mfd::docmon::GetDocMonSettingName(
                                    mfd::docmon::kSettingSnmpNoConnectTimeout),
                                30),
              ERROR_SUCCESS);
    ASSERT_TRUE(mfd::test::ImportReg(Printers()));
    // The printers table reads the port monitors only once the cache exists.
    ASSERT_TRUE(Key::Create(HKEY_CURRENT_USER, mfd::mgmt::PrinterDiscoveryKeyPath(
                                                   mfd::docmon::FamilyRootKey(3))));
    RegisterServers(Program());
  }
  static void TearDownTestSuite() {
    CoUninitialize();
    delete simulator_;
    simulator_ = nullptr;
  }

  // The helper takes the family before the instance so that the instance can be left out, but the
  // call itself wants printer, instance, family. Instance 0 is the device itself and 1 its tandem
  // partner.
  static HRESULT Init(IDispatch* object, const char* printer, LONG family, LONG instance = 0) {
    return Call(object, id::kInitPrinter, {Variant(printer), Variant(instance), Variant(family)});
  }
  // A negative location stands for a getter without a location argument; the call then carries
  // just the result. A failed call is recorded without ending the test, and the value is returned
  // as the call left it.
  static Variant Get(IDispatch* object, DISPID dispid, LONG location = -1) {
    Variant value;
    const HRESULT hr = location < 0 ? Call(object, dispid, {Ref(&value)})
                                    : Call(object, dispid, {Variant(location), Ref(&value)});
    EXPECT_EQ(hr, S_OK) << dispid << " at " << location;
    return value;
  }
  static LONG Long(IDispatch* object, DISPID dispid, LONG location = -1) {
    const Variant value = Get(object, dispid, location);
    EXPECT_EQ(value.vt, VT_I4) << dispid;
    return value.lVal;
  }
  // An S getter's ANSI bytes.
  static std::string Text(IDispatch* object, DISPID dispid, LONG location = -1) {
    const Variant value = Get(object, dispid, location);
    // "?" keeps a result of the wrong type apart from a text that is really empty.
    if (value.vt != VT_BSTR) return "?";
    // The BSTR carries narrow bytes, not wide characters, so its length has to be taken in bytes;
    // a count of wide characters would cut the text short.
    return std::string(reinterpret_cast<const char*>(value.bstrVal),
                       SysStringByteLen(value.bstrVal));
  }

  // `address` is written only when the call returns a string, so after a failure it may still hold
  // what an earlier call put there. Check the result first.
  static HRESULT Address(const char* printer, std::string* address) {
    ComPtr<IDispatch> monitor = NewObject(CLSID_MvxDocMon);
    Variant value;
    const HRESULT hr = Call(monitor.Get(), docmon::kGetPrinterAddress,
                            {Variant(printer), Variant(LONG{3}), Ref(&value)});
    if (value.vt == VT_BSTR) *address = mfd::com::BstrToUtf8(value.bstrVal);
    return hr;
  }
  static HRESULT Submit(const char* printer, const char* identifier) {
    ComPtr<IDispatch> monitor = NewObject(CLSID_MvxDocMon);
    return Call(monitor.Get(), docmon::kSubmitDocument,
                {Variant(printer), Variant(identifier), Variant(LONG{3})});
  }

  static mfd::test::SnmpSimulator* simulator_;
};

mfd::test::SnmpSimulator* Mgmthost3Client::simulator_ = nullptr;

TEST_F(Mgmthost3Client, ThirdFamilyReadsEveryValueOfATandemPair) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfig);
  IDispatch* c = config.Get();
  ASSERT_EQ(Init(c, "Qv3 Tandem", 3), S_OK);
  EXPECT_EQ(Long(c, id::kGetModel), 1) << "\"v-KORALT38\" in the description";
  EXPECT_EQ(Text(c, id::kGetModelS), "v-KORALT3860 PCL6");
  EXPECT_EQ(Long(c, id::kGetFinisherType), 0);
  EXPECT_EQ(Text(c, id::kGetFinisherTypeS), "None");
  EXPECT_EQ(Long(c, id::kGetPedestal), 1);
  EXPECT_EQ(Text(c, id::kGetPedestalS), "Paper feed unit");
  EXPECT_EQ(Long(c, id::kGetPunchUnit), 2);
  EXPECT_EQ(Text(c, id::kGetPunchUnitS), "3-hole punch unit");
  // A plain 1, not VARIANT_TRUE, which is -1. Comparing with VARIANT_TRUE would fail here.
  EXPECT_EQ(Get(c, id::kIsExternalLCF).boolVal, 1) << "an input at location 15";
  EXPECT_EQ(Get(c, id::kIsInserterPresent).iVal, 1);
  // TandemRecord moved the input at location 5 to location 4 and gave it paper 12, so 4 and 5 both
  // read 9, "A3". Paper 11 at location 15 shows which conversion is used: the table gives 2 for
  // location 15 but 1 for location 13, and 1 is expected.
  struct Row {
    LONG location, paper, media;
    const char* paper_text;
  } rows[] = {
      {3, 1, 3, "Unknown paper size"}, {4, 9, 107, "A3"},
      {5, 9, 107, "A3"},  // location 4's values
      {8, 13, 5, "Ledger"},
      {15, 1, 3, "Unknown paper size"},  // paper 11 converted as at location 13
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.location);
    EXPECT_EQ(Long(c, id::kGetPaperSize, row.location), row.paper);
    EXPECT_EQ(Long(c, id::kGetMediaType, row.location), row.media);
    EXPECT_EQ(Text(c, id::kGetPaperSizeS, row.location), row.paper_text);
  }
  EXPECT_EQ(Text(c, id::kGetMediaTypeS, 4), "Coated paper") << "media 107";

  // The same object is loaded again, now from the partner, and its values replace those of the
  // first device: the pedestal goes from 1 to 2 and the paper at location 4 from 9 to 5.
  ASSERT_EQ(Init(c, "Qv3 Tandem", 3, 1), S_OK) << "the partner";
  EXPECT_EQ(Text(c, id::kGetModelS), "v-KORALT3860 PCL6 partner");
  EXPECT_EQ(Long(c, id::kGetPedestal), 2);
  EXPECT_EQ(Long(c, id::kGetPaperSize, 4), 5);
  EXPECT_EQ(Long(c, id::kGetMediaType, 4), 7);
  EXPECT_EQ(Call(c, id::kExitPrinter, {}), S_OK);

  // Locations: 14 is not implemented, others outside the list are refused.
  for (const auto& [location, expected] :
       {std::pair<LONG, HRESULT>{14, E_NOTIMPL}, {6, E_INVALIDARG}}) {
    // Called directly because Get expects S_OK, and here the refusal itself is what is checked.
    Variant value;
    EXPECT_EQ(Call(c, id::kGetPaperSize, {Variant(location), Ref(&value)}), expected);
  }
}

TEST_F(Mgmthost3Client, SingleDevicesSilentDevicesAndTheSecondFamily) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfig);
  IDispatch* c = config.Get();
  // The two refusals differ: instance 1 is a valid number that this single device cannot serve,
  // while 2 is out of range for any printer.
  EXPECT_EQ(Init(c, "Qv3 Single", 3, 1), E_FAIL) << "no partner";
  EXPECT_EQ(Init(c, "Qv3 Single", 3, 2), E_INVALIDARG) << "two devices at most";
  ASSERT_EQ(Init(c, "Qv3 Single", 3), S_OK);
  EXPECT_EQ(Long(c, id::kGetModel), 2) << "another description";

  // Loads known values first. Without this the check after the silent device would find the values
  // of "Qv3 Single", and could not tell kept values from new ones as planned.
  ASSERT_EQ(Init(c, "Qv3 Tandem", 3), S_OK);
  EXPECT_EQ(Init(c, "Qv3 Silent", 3), S_FALSE) << "the device did not answer";
  EXPECT_EQ(Text(c, id::kGetModelS), "v-KORALT3860 PCL6") << "values unchanged";

  // A family-2 call on the same object replaces the numbers checked next but not the texts.
  // Afterwards the punch unit reads 3 while its text is still the one that went with 2, and the
  // model reads 2 beside the tandem device's name.
  ASSERT_EQ(Init(c, "Qv3 Quelt", 2), S_OK);
  EXPECT_EQ(Long(c, id::kGetModel), 2) << "\"55\" in the description";
  EXPECT_EQ(Long(c, id::kGetPunchUnit), 3);
  EXPECT_EQ(Long(c, id::kGetPaperSize, 5), 9) << "its own location 5";
  EXPECT_EQ(Long(c, id::kGetMediaType, 5), 5);
  // What the family-3 call left.
  EXPECT_EQ(Text(c, id::kGetModelS), "v-KORALT3860 PCL6");
  EXPECT_EQ(Text(c, id::kGetPunchUnitS), "3-hole punch unit");
  EXPECT_EQ(Long(c, id::kGetPedestal), 1);
  EXPECT_EQ(Get(c, id::kIsInserterPresent).iVal, 1);
}

TEST_F(Mgmthost3Client, EachObjectKeepsItsOwnConfiguration) {
  ComPtr<IDispatch> first = NewObject(CLSID_MvxPrinterConfig);
  ComPtr<IDispatch> second = NewObject(CLSID_MvxPrinterConfig);
  // Both objects are loaded before either is read. If they shared their values, the second Init
  // would overwrite the first and both would give model 2.
  ASSERT_EQ(Init(first.Get(), "Qv3 Tandem", 3), S_OK);
  ASSERT_EQ(Init(second.Get(), "Qv3 Single", 3), S_OK);
  EXPECT_EQ(Long(first.Get(), id::kGetModel), 1);
  EXPECT_EQ(Long(second.Get(), id::kGetModel), 2);
}

TEST_F(Mgmthost3Client, KnownAddressesAreReturnedAndCachedWithoutAQuestion) {
  mfd::mgmthost3::test::User user(WindowKind::kMessageBox, kQuestionCaption, IDNO);  // would fail a question
  std::string address;
  ASSERT_EQ(Address("Qv3 Single", &address), S_OK);
  EXPECT_EQ(address, "127.0.8.2");
  // The server wrote this entry from its own process; the test reads it back through the registry,
  // under the name of the printer's port.
  EXPECT_EQ(mfd::mgmt::CachedAddress(mfd::docmon::FamilyRootKey(3), "IP_127.0.8.2"),
            "127.0.8.2");

  // A connection's name is a printer name like any other: its cached
  // address is recorded with the whole name.
  Key::Create(HKEY_CURRENT_USER,
              mfd::mgmt::PrinterDiscoveryKeyPath(mfd::docmon::FamilyRootKey(3)))
      .SetString("\\\\srv\\prn", "127.0.8.3");
  // Has to run before the first Submit, which fails with E_FAIL when no document monitor is there.
  // Each line it receives reads identifier, address, printer.
  mfd::test::DocMonStandIn monitor;
  ASSERT_TRUE(monitor.Start());
  EXPECT_EQ(Submit("Qv3 Single", "job-1"), S_OK);
  EXPECT_EQ(Submit("\\\\srv\\prn", "job-2"), S_OK);
  ASSERT_TRUE(monitor.WaitForLines(2));
  EXPECT_EQ(monitor.Lines(), (std::vector<std::string>{"job-1, 127.0.8.2, Qv3 Single",
                                                       "job-2, 127.0.8.3, \\\\srv\\prn"}));
}

TEST_F(Mgmthost3Client, UnknownAddressesAskTheUser) {
  std::string address;
  {
    // Each user lives in its own block so that its thread has ended before the next one starts. A
    // user still pressing No would compete with the later one that presses Yes on the same
    // caption.
    mfd::mgmthost3::test::User user(WindowKind::kMessageBox, kQuestionCaption, IDNO);
    EXPECT_EQ(Address("Foreign Tcp", &address), E_FAIL) << "another driver has no address";
    EXPECT_GE(user.WindowsSeen(), 1u);
  }
  mfd::test::DocMonStandIn monitor;
  ASSERT_TRUE(monitor.Start());
  {
    mfd::mgmthost3::test::User user(WindowKind::kMessageBox, kQuestionCaption, IDNO);
    EXPECT_EQ(Submit("Qv3 Parallel", "job-3"), S_FALSE) << "nothing recorded";
  }
  EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, "Software\\Corvantis Vesk\\Submissions"));
  {
    // Yes: the discovery dialog, cancelled.
    mfd::mgmthost3::test::User user(WindowKind::kMessageBox, kQuestionCaption, IDYES);
    // Both users are needed at once: the first answers the question, the second closes the dialog
    // that this answer opens. Without the second, nobody would end the dialog.
    mfd::mgmthost3::test::User searcher(WindowKind::kDialog, kDiscoveryCaption, IDCANCEL);
    EXPECT_EQ(Address("Qv3 Parallel", &address), E_FAIL);
    EXPECT_GE(searcher.WindowsSeen(), 1u);
  }
  // The monitor has been running since before the first submission, so an empty list means that
  // nothing was sent, not that nobody listened.
  EXPECT_EQ(monitor.Lines(), std::vector<std::string>{});
}

// No user is created here, so a question box would find nobody to answer it. The refusals have to
// come before that point.
TEST_F(Mgmthost3Client, SubmissionsRefusedBeforeAnythingIsAsked) {
  EXPECT_EQ(Submit("Qv3 Single", "job-4"), E_FAIL) << "no document monitor runs";
  mfd::test::DocMonStandIn monitor;
  ASSERT_TRUE(monitor.Start());
  for (const auto& [printer, identifier] :
       {std::pair<const char*, const char*>{"", "job-5"}, {"Qv3 Single", ""},
        {"Qv3 Parallel", "jobs\\5"}}) {
    EXPECT_EQ(Submit(printer, identifier), E_INVALIDARG) << printer << " " << identifier;
  }
  EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, "Software\\Corvantis Vesk\\Submissions"));
}

}  // namespace
}  // namespace mfd::mgmthost3::test
