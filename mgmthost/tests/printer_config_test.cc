// MvxPrinterConfigZELMARCH across processes: the test is a client of a
// mgmthost that COM starts, reading simulated devices through InitPrinter
// and the getters by DISPID; the server asks its questions in its own
// process and the test answers them there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/mgmthost_idl.h"
#include "platform/com/bstr.h"
#include "platform/net/user_names.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui_types.h"
#include "platform/win32/sync.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/message_boxes.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/test_env.h"

namespace mfd::mgmthost::test {
namespace {

namespace fs = std::filesystem;
namespace id = mvx_config_dispid;
using mfd::com::ComPtr;
using mfd::com::Variant;
using namespace std::chrono_literals;

// Each test creates a configuration object in the server, fills it with InitPrinter from one of
// these loopback addresses and reads the stored values back through getters that write into a
// by-reference VARIANT. The simulator serves the whole suite and must be running, with its port
// exported, before COM starts the server. The cancel event is made anew for each test, and the
// server finds it by name. Calls that open a question box block, so they are paired with a second
// thread.
constexpr char kTandem[] = "127.0.8.1";
constexpr char kSingle[] = "127.0.8.2";
constexpr char kQuelt[] = "127.0.8.3";
// No simulated device is started at this address, so requests to it go unanswered.
constexpr char kSilent[] = "127.0.8.9";
constexpr LONG kNetworkPrinter = 0x10;  // PRINTER_ATTRIBUTE_NETWORK
constexpr LONG kLocalPrinter = 0x40;    // PRINTER_ATTRIBUTE_LOCAL
constexpr char kQuestionCaption[] = "VantglideDocMon";

struct ModelRow {
  const char* description;
  LONG model;
};
// Family code 2's models by the device description: first match of 65,
// 55, 45, 80, else 3.
const ModelRow kSecondFamilyModels[] = {
    {"QUELT 6555 PCL", 3}, {"QUELT 5055 PCL", 2}, {"QUELT 4580 PCL", 1},
    {"QUELT 8000 PCL", 4}, {"QUELT 3000 PCL", 3},
};
// Row 0 is served at 127.0.9.1. An address for each row lets all the descriptions be served at the
// same time.
std::string ModelAddress(std::size_t row) { return "127.0.9." + std::to_string(row + 1); }

// The quelt55 record with another device description.
fs::path WithDescription(const std::string& description) {
  // Replaces the value in the record's device description line and keeps the other lines. If no
  // line matched, the text would be copied unchanged and every model row would read the same
  // description.
  std::ifstream in(mfd::test::SnmpRecordFile("prtcfg_quelt55"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string lines = std::regex_replace(
      text.str(), std::regex(R"(1\.3\.6\.1\.2\.1\.25\.3\.2\.1\.3\.1\|4\|[^\n]*)"),
      "1.3.6.1.2.1.25.3.2.1.3.1|4|" + description);
  // The file name is the same for every description, so each needs a folder of its own.
  const fs::path folder = mfd::test::SandboxDir() / ("model_" + description);
  fs::create_directories(folder);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its path is handed out.
  std::ofstream(folder / "public.snmprec") << lines;
  return folder / "public.snmprec";
}

struct Input {
  LONG paper, media, kind;
};

class PrinterConfigServer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    simulator_ = new mfd::test::SnmpSimulator();
    std::vector<mfd::test::SimulatedDevice> devices = {
        {kTandem, mfd::test::SnmpRecordFile("summary_tandem")},
        {kSingle, mfd::test::SnmpRecordFile("summary_koralt2860")},
        {kQuelt, mfd::test::SnmpRecordFile("prtcfg_quelt55")},
    };
    // The address and the description share the index n, and the model test finds its device again
    // through ModelAddress with the same n.
    for (std::size_t n = 0; n < std::size(kSecondFamilyModels); ++n) {
      devices.push_back({ModelAddress(n), WithDescription(kSecondFamilyModels[n].description)});
    }
    ASSERT_TRUE(simulator_->Start(devices)) << simulator_->Log();
    simulator_->ExportAgentPort();  // the server COM starts inherits it
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  static void TearDownTestSuite() {
    // COM is closed first and the simulator goes last, so the devices are there for as long as
    // this thread can use the server.
    CoUninitialize();
    delete simulator_;
    simulator_ = nullptr;
  }

  void SetUp() override {
    // A silent device is given up after 0.3 s a try.
    auto settings = mfd::registry::Key::Create(HKEY_CURRENT_USER, mfd::docmon::DocMonKeyPath(1));
    // The setting counts hundredths of a second: 30 is 0.3 s.
    ASSERT_EQ(settings.SetDword(mfd::docmon::GetDocMonSettingName(
                                    mfd::docmon::kSettingSnmpNoConnectTimeout),
                                30),
              ERROR_SUCCESS);
    RegisterServers();
    // A fatal failure inside RegisterServers only leaves that function, so it has to be looked for
    // here to stop SetUp too.
    if (HasFatalFailure()) return;
    // CreateEvent with a name in use opens the existing event. A new number for each test keeps a
    // signal left in an earlier event out of the next test.
    event_name_ = "prtcfg_cancel_" + std::to_string(counter_++);
    // Manual-reset and clear at first, so once set it stays set until someone resets it. That is
    // how the tests can see that the server did.
    event_.reset(CreateEvent(nullptr, TRUE, FALSE, event_name_.c_str()));
    ASSERT_TRUE(event_);
  }

  // Mind the order: this helper takes the family before the instance, while InitPrinter itself
  // wants the instance first. The instance counts from 0, the device itself, to 1, its partner.
  HRESULT Init(IDispatch* object, const std::string& port, LONG family, LONG instance = 0,
               LONG attributes = kNetworkPrinter) {
    return Call(object, id::kInitPrinter,
                {Variant("Office printer"), Variant(instance), Variant(family),
                 Variant(event_name_.c_str()), Variant(port.c_str()), Variant(""),
                 Variant(attributes)});
  }
  static std::string Port(const char* address) { return std::string("IP_") + address; }

  // A getter's VARIANT, with the call's HRESULT in `*hr`.
  static Variant Get(IDispatch* object, DISPID dispid, HRESULT* hr = nullptr) {
    // The getter's result comes back through the referenced VARIANT, and the HRESULT tells only
    // whether the call worked. A caller that passes no `hr` expects S_OK, and anything else fails
    // the test.
    Variant value;
    const HRESULT answered = Call(object, dispid, {Ref(&value)});
    if (hr != nullptr) *hr = answered;
    EXPECT_TRUE(hr != nullptr || answered == S_OK) << dispid;
    return value;
  }
  static Variant GetAt(IDispatch* object, DISPID dispid, LONG location, HRESULT* hr = nullptr) {
    Variant value;
    const HRESULT answered = Call(object, dispid, {Variant(location), Ref(&value)});
    if (hr != nullptr) *hr = answered;
    EXPECT_TRUE(hr != nullptr || answered == S_OK) << dispid << " at " << location;
    return value;
  }
  static LONG Long(IDispatch* object, DISPID dispid) {
    // Checks the type as well, since a client reading lVal depends on VT_I4.
    const Variant value = Get(object, dispid);
    EXPECT_EQ(value.vt, VT_I4) << dispid;
    return value.lVal;
  }
  // An S getter's ANSI bytes, exactly as many as the BSTR holds.
  static std::string Ansi(const Variant& value) {
    // These BSTRs carry ANSI bytes, not UTF-16, so the length is taken in bytes. SysStringLen
    // counts two-byte characters and would report 7 for the 15 bytes of "Saddle finisher".
    EXPECT_EQ(value.vt, VT_BSTR);
    if (value.vt != VT_BSTR) return "?";
    return std::string(reinterpret_cast<const char*>(value.bstrVal),
                       SysStringByteLen(value.bstrVal));
  }
  static std::string Text(IDispatch* object, DISPID dispid) { return Ansi(Get(object, dispid)); }

  // Puts together three separate calls for one location. GetAt fails the test if any of them is
  // refused, so this is for valid locations only.
  static Input InputAt(IDispatch* object, LONG location) {
    const Variant paper = GetAt(object, id::kGetPaperSize, location);
    const Variant media = GetAt(object, id::kGetMediaType, location);
    const Variant kind = GetAt(object, id::kGetInputMediaKind, location);
    return {paper.lVal, media.lVal, kind.lVal};
  }

  // Looks without waiting, and leaves the manual-reset event as it is.
  bool EventSignalled() const { return WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }

  static mfd::test::SnmpSimulator* simulator_;
  static int counter_;
  std::string event_name_;
  mfd::win32::ScopedHandle event_;
};

mfd::test::SnmpSimulator* PrinterConfigServer::simulator_ = nullptr;
int PrinterConfigServer::counter_ = 0;

void ExpectInput(const Input& input, LONG paper, LONG media, LONG kind) {
  EXPECT_EQ(input.paper, paper);
  EXPECT_EQ(input.media, media);
  EXPECT_EQ(input.kind, kind);
}

// No InitPrinter comes before these calls, so they show the values an object starts with.
TEST_F(PrinterConfigServer, NewObjectReportsZerosEmptyTextsAndSnmpSuccess) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  ASSERT_TRUE(config);
  for (DISPID dispid : {id::kGetModel, id::kGetPedestal, id::kGetFinisherType,
                        id::kGetPunchUnit, id::kGetMemorySize, id::kGetADUState}) {
    EXPECT_EQ(Long(config.Get(), dispid), 0) << dispid;
  }
  for (DISPID dispid : {id::kGetModelS, id::kGetPedestalS, id::kGetFinisherTypeS,
                        id::kGetPunchUnitS}) {
    EXPECT_EQ(Text(config.Get(), dispid), "") << dispid;
  }
  const Variant snmp = Get(config.Get(), id::kIsSNMPSuccess);
  EXPECT_EQ(snmp.vt, VT_BOOL);
  // Success is reported before any device has been read, so the flag means something only after
  // InitPrinter. It is compared with 1 because VARIANT_TRUE would be -1.
  EXPECT_EQ(snmp.boolVal, 1);
  const Variant lcf = Get(config.Get(), id::kIsExternalLCF);
  EXPECT_EQ(lcf.vt, VT_BOOL);
  EXPECT_EQ(lcf.boolVal, 0);
  const Variant inserter = Get(config.Get(), id::kIsInserterPresent);
  // The inserter comes as VT_I2, unlike the VT_BOOL of the two flags above.
  EXPECT_EQ(inserter.vt, VT_I2);
  ExpectInput(InputAt(config.Get(), 15), 0, 0, 0);

  // Locations: 14 is not implemented, others outside the list are refused;
  // the VARIANT is left as it was.
  const std::pair<LONG, HRESULT> refused[] = {{14, E_NOTIMPL}, {6, E_INVALIDARG},
                                              {0, E_INVALIDARG}};
  // Runs all five location getters against each refused location, as each of them has to reject it
  // and leave the VARIANT alone.
  for (const auto& [location, expected] : refused) {
    for (DISPID dispid : {id::kGetPaperSize, id::kGetPaperSizeS, id::kGetMediaType,
                          id::kGetMediaTypeS, id::kGetInputMediaKind}) {
      Variant value(LONG{-5});
      EXPECT_EQ(Call(config.Get(), dispid, {Variant(location), Ref(&value)}), expected)
          << dispid << " at " << location;
      EXPECT_EQ(value.vt, VT_I4);
      EXPECT_EQ(value.lVal, -5);
    }
  }
  // The names are the methods' results ([out, retval]), wide texts.
  Variant user, computer;
  ASSERT_EQ(mfd::com::InvokeHelper(config.Get(), id::kGetUserNameS, DISPATCH_METHOD, {}, &user),
            S_OK);
  // The server runs for the same user on the same computer, so the names this process reads are
  // the expected ones.
  EXPECT_EQ(mfd::com::BstrToUtf8(user.bstrVal), mfd::net::UserName().value_or("?"));
  ASSERT_EQ(mfd::com::InvokeHelper(config.Get(), id::kGetComputerNameS, DISPATCH_METHOD, {},
                                   &computer),
            S_OK);
  EXPECT_EQ(mfd::com::BstrToUtf8(computer.bstrVal), mfd::net::ComputerName().value_or("?"));
}

TEST_F(PrinterConfigServer, TandemPairInTheExtendedGroup) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  ASSERT_EQ(Init(config.Get(), Port(kTandem), 3, 0), S_OK);
  IDispatch* c = config.Get();
  EXPECT_EQ(Long(c, id::kGetModel), 1) << "a v-KORALT38 description";
  EXPECT_EQ(Text(c, id::kGetModelS), "v-KORALT3860 PCL6");
  EXPECT_EQ(Long(c, id::kGetFinisherType), 3) << "finisher code 33";
  const Variant finisher = Get(c, id::kGetFinisherTypeS);
  EXPECT_EQ(SysStringByteLen(finisher.bstrVal), 15u) << "an odd byte count arrives whole";
  EXPECT_EQ(Ansi(finisher), "Saddle finisher");
  EXPECT_EQ(Long(c, id::kGetPedestal), 1);
  EXPECT_EQ(Text(c, id::kGetPedestalS), "Paper feed unit");
  EXPECT_EQ(Long(c, id::kGetPunchUnit), 2);
  EXPECT_EQ(Text(c, id::kGetPunchUnitS), "3-hole punch unit");
  EXPECT_EQ(Long(c, id::kGetMemorySize), 524288);
  EXPECT_EQ(Long(c, id::kGetADUState), 1);
  EXPECT_EQ(Get(c, id::kIsExternalLCF).boolVal, 1) << "1, not VARIANT_TRUE";
  EXPECT_EQ(Get(c, id::kIsInserterPresent).iVal, 1);
  EXPECT_EQ(Get(c, id::kIsSNMPSuccess).boolVal, 1);
  ExpectInput(InputAt(c, 3), 1, 3, 4);
  ExpectInput(InputAt(c, 8), 13, 5, 6);
  ExpectInput(InputAt(c, 15), 1, 3, 3);
  // Locations 4 and 5 must report the same input on this device. Their values are not fixed here,
  // only that they agree.
  const Input four = InputAt(c, 4), five = InputAt(c, 5);
  ExpectInput(five, four.paper, four.media, four.kind);
  EXPECT_EQ(Ansi(GetAt(c, id::kGetPaperSizeS, 8)), "Ledger") << "paper index 13";
  EXPECT_EQ(Ansi(GetAt(c, id::kGetMediaTypeS, 3)), "Plain paper") << "media index 3";
  EXPECT_EQ(Ansi(GetAt(c, id::kGetMediaTypeS, 8)), "Thick paper 2") << "media index 5";

  // The partner device, and family code 15's pedestal numbers.
  ASSERT_EQ(Init(c, Port(kTandem), 3, 1), S_OK);
  EXPECT_EQ(Long(c, id::kGetFinisherType), 6) << "finisher code 34";
  EXPECT_EQ(Text(c, id::kGetFinisherTypeS), "Finisher");
  EXPECT_EQ(Long(c, id::kGetPedestal), 2);
  EXPECT_EQ(Text(c, id::kGetPedestalS), "Paper feed unit with two trays");
  EXPECT_EQ(Long(c, id::kGetPunchUnit), 0);
  EXPECT_EQ(Text(c, id::kGetPunchUnitS), "None");
  EXPECT_EQ(Text(c, id::kGetModelS), "v-KORALT3860 PCL6 partner");
  ExpectInput(InputAt(c, 4), 5, 7, 4);
  // Back on the first device, where family code 3 gave pedestal 1 with "Paper feed unit". Under
  // code 15 both the number and the text differ, so neither can be read without knowing the family
  // code.
  ASSERT_EQ(Init(c, Port(kTandem), 15, 0), S_OK);
  EXPECT_EQ(Long(c, id::kGetPedestal), 4) << "setup 4 keeps its number for family code 15";
  EXPECT_EQ(Text(c, id::kGetPedestalS), "Paper feed unit with two trays");
  EXPECT_EQ(Call(c, id::kExitPrinter, {}), S_OK);
}

TEST_F(PrinterConfigServer, SingleDeviceHasNoPartner) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  // Instance 1 is a valid argument, but this device has no partner to read, hence E_FAIL. Instance
  // 2 is out of range for any device and is refused as an argument.
  EXPECT_EQ(Init(config.Get(), Port(kSingle), 3, 1), E_FAIL);
  EXPECT_EQ(Init(config.Get(), Port(kSingle), 3, 2), E_INVALIDARG) << "two devices at most";
  ASSERT_EQ(Init(config.Get(), Port(kSingle), 1, 0), S_OK);
  // Zero is what a new object reports, so neither the two failed calls nor this one has set a
  // model.
  EXPECT_EQ(Long(config.Get(), id::kGetModel), 0) << "family code 1 sets the inputs only";
  EXPECT_EQ(Long(config.Get(), id::kGetFinisherType), 0);
  EXPECT_EQ(Get(config.Get(), id::kIsSNMPSuccess).boolVal, 1);
}

TEST_F(PrinterConfigServer, SecondFamilyCodeKeepsTheTextsOfTheCallBefore) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  IDispatch* c = config.Get();
  // The tandem device is read first so that there are texts to keep. On a new object they would be
  // empty, and "kept" could not be told from "never set".
  ASSERT_EQ(Init(c, Port(kTandem), 3), S_OK);
  ASSERT_EQ(Init(c, Port(kQuelt), 2), S_OK);
  EXPECT_EQ(Long(c, id::kGetModel), 2) << "\"55\" in the description";
  EXPECT_EQ(Long(c, id::kGetFinisherType), 2) << "a finisher code other than 0 and 21";
  EXPECT_EQ(Long(c, id::kGetPunchUnit), 3);
  ExpectInput(InputAt(c, 5), 9, 5, 2);
  ExpectInput(InputAt(c, 3), 6, 107, 3);  // no kind row: the table's 3
  // After such a call number and text can belong to different devices: model 2 comes from the
  // QUELT printer, while the text still names the tandem one.
  EXPECT_EQ(Text(c, id::kGetModelS), "v-KORALT3860 PCL6");
  EXPECT_EQ(Text(c, id::kGetFinisherTypeS), "Saddle finisher");
  EXPECT_EQ(Text(c, id::kGetPedestalS), "Paper feed unit");
  EXPECT_EQ(Text(c, id::kGetPunchUnitS), "3-hole punch unit") << "punch code set, text kept";
  EXPECT_EQ(Long(c, id::kGetPedestal), 1) << "not set for family code 2";

  // Two descriptions hold two of the numbers and so fix the order: "QUELT 6555 PCL" contains 65
  // and 55 and must give 3, and "QUELT 4580 PCL" contains 45 and 80 and must give 1. "QUELT 3000
  // PCL" contains none and gets 3 as the default.
  for (std::size_t n = 0; n < std::size(kSecondFamilyModels); ++n) {
    SCOPED_TRACE(kSecondFamilyModels[n].description);
    ASSERT_EQ(Init(c, Port(ModelAddress(n).c_str()), 2), S_OK);
    EXPECT_EQ(Long(c, id::kGetModel), kSecondFamilyModels[n].model);
  }
}

TEST_F(PrinterConfigServer, SilentDeviceAnswersOkWithoutSnmpSuccess) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  ASSERT_EQ(Init(config.Get(), Port(kTandem), 3), S_OK);
  // InitPrinter answers S_OK even though nothing was read, so a client has to ask IsSNMPSuccess
  // before it uses the values.
  ASSERT_EQ(Init(config.Get(), Port(kSilent), 3), S_OK);
  EXPECT_EQ(Get(config.Get(), id::kIsSNMPSuccess).boolVal, 0);
  EXPECT_EQ(Long(config.Get(), id::kGetModel), 1) << "the values of the call before";
}

TEST_F(PrinterConfigServer, MissingEventAnswersFalseAndASignalledOneFails) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  // Calls InitPrinter directly, because Init passes the name of the event that SetUp created.
  EXPECT_EQ(Call(config.Get(), id::kInitPrinter,
                 {Variant("p"), Variant(LONG{0}), Variant(LONG{3}), Variant("no such event"),
                  Variant(Port(kTandem).c_str()), Variant(""), Variant(kNetworkPrinter)}),
            S_FALSE);
  // Set before the call, so the request is already cancelled when the server first looks at the
  // event.
  ASSERT_TRUE(SetEvent(event_.get()));
  EXPECT_EQ(Init(config.Get(), Port(kTandem), 3), E_FAIL);
  EXPECT_FALSE(EventSignalled()) << "the server resets the caller's event";
  // The tandem device would have given model 1. A 0 shows that the cancelled call stored nothing.
  EXPECT_EQ(Long(config.Get(), id::kGetModel), 0);
}

TEST_F(PrinterConfigServer, CancelWhileTheQuestionIsOpen) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  // Both buttons must give the same result, so a cancel outweighs even a Yes.
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    std::thread user([&] {
      HWND box = mfd::test::WaitForBox(kQuestionCaption);
      ASSERT_NE(box, nullptr);
      // The event has to be set before the button is pressed. The other way round, the server
      // could go on from the answer before the cancel was there to see.
      SetEvent(event_.get());
      Press(box, answer);
    });
    // A local printer on a port no rule knows: the server asks.
    EXPECT_EQ(Init(config.Get(), "NOWHERE", 3, 0, kLocalPrinter), E_FAIL);
    user.join();
    // The second pass depends on this reset too: with the event still set, its call would fail
    // before opening a box, and the thread would wait for one in vain.
    EXPECT_FALSE(EventSignalled());
  }
}

TEST_F(PrinterConfigServer, QuestionAnsweredNoFailsAndNothingIsCached) {
  ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  std::thread user([] { EXPECT_TRUE(mfd::test::AnswerBox(kQuestionCaption, IDNO)); });
  EXPECT_EQ(Init(config.Get(), "NOWHERE", 3, 0, kLocalPrinter), E_FAIL);
  user.join();
  // The cache is looked up below family code 3's root, the code passed to Init. A key that does
  // not exist passes as well, since nothing is cached then either.
  auto cache = mfd::registry::Key::Open(
      HKEY_CURRENT_USER, std::string(mfd::docmon::FamilyRootKey(3)) + "\\QV-DocMon\\PrinterDiscovery");
  EXPECT_FALSE(cache && cache.GetString("NOWHERE"));
}

TEST_F(PrinterConfigServer, TwoClientsEachReadTheirOwnDevice) {
  ComPtr<IDispatch> first = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  ComPtr<IDispatch> second = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  ASSERT_EQ(Init(first.Get(), Port(kTandem), 3), S_OK);
  // Under family code 3 the QUELT device fills in the model text as well, which code 2 leaves
  // alone.
  ASSERT_EQ(Init(second.Get(), Port(kQuelt), 3), S_OK);
  EXPECT_EQ(Text(first.Get(), id::kGetModelS), "v-KORALT3860 PCL6");
  EXPECT_EQ(Text(second.Get(), id::kGetModelS), "QUELT 5055 PCL");
  EXPECT_EQ(Long(first.Get(), id::kGetModel), 1);
  EXPECT_EQ(Long(second.Get(), id::kGetModel), 2);
  // A failed read on the first object must clear only that object's flag. The second keeps the
  // success of its own call.
  ASSERT_EQ(Init(first.Get(), Port(kSilent), 3), S_OK);
  EXPECT_EQ(Get(first.Get(), id::kIsSNMPSuccess).boolVal, 0);
  EXPECT_EQ(Get(second.Get(), id::kIsSNMPSuccess).boolVal, 1);
}

TEST_F(PrinterConfigServer, AnotherClientIsServedWhileAQuestionIsOpen) {
  ComPtr<IDispatch> waiting_client = NewObject(CLSID_MvxPrinterConfigZELMARCH);
  ASSERT_EQ(Init(waiting_client.Get(), Port(kTandem), 3), S_OK);
  // Declared before the future, and so destroyed after it. The thread uses this string by
  // reference, and the future's destructor waits for the thread.
  const std::string event_name = event_name_;
  // Another client thread whose call opens the question box.
  auto asking = std::async(std::launch::async, [&] {
    // COM is initialized per thread, so this client needs its own call. The inner block releases
    // the object before CoUninitialize.
    CoInitialize(nullptr);
    HRESULT hr = E_UNEXPECTED;
    {
      ComPtr<IDispatch> config = NewObject(CLSID_MvxPrinterConfigZELMARCH);
      hr = Call(config.Get(), id::kInitPrinter,
                {Variant("p"), Variant(LONG{0}), Variant(LONG{3}), Variant(event_name.c_str()),
                 Variant("NOWHERE"), Variant(""), Variant(kLocalPrinter)});
    }
    CoUninitialize();
    return hr;
  });
  HWND box = mfd::test::WaitForBox(kQuestionCaption);
  ASSERT_NE(box, nullptr);
  // From here until the box is answered, the other client's InitPrinter is still pending in the
  // server. Both a getter and a new read of a device must get through meanwhile.
  EXPECT_EQ(Text(waiting_client.Get(), id::kGetModelS), "v-KORALT3860 PCL6");
  ASSERT_EQ(Init(waiting_client.Get(), Port(kQuelt), 3), S_OK) << "a whole InitPrinter too";
  EXPECT_EQ(Long(waiting_client.Get(), id::kGetModel), 2);
  // Pressed only after the other client's calls have returned. An earlier answer would end the
  // blocked call, and the test would no longer show that the two run side by side.
  Press(box, IDNO);
  ASSERT_EQ(asking.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(asking.get(), E_FAIL);
}

}  // namespace
}  // namespace mfd::mgmthost::test
