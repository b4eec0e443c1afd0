// The address resolution of mgmthost3 in process, with the windows it makes
// watched through the UI backend: the wait window only for a port without
// a cached address, gone before the question; the question's answers; the
// dialog's choice cached.

#include "mgmthost3/address_resolution.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "platform/registry/registry.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_backend.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"
#include "tests/support/recording_backend.h"
#include "tests/support/test_printers.h"

namespace mfd::mgmthost3 {
namespace {

constexpr int kWaitText = 608;
constexpr char kQuestionCaption[] = "VantglideDocMon";  // language text 55

// The recording backend, telling the test when the wait window's text and a
// message box's text come and go.
class WatchingBackend final : public mfd::ui::UiBackend {
 public:
  explicit WatchingBackend(std::unique_ptr<UiBackend> inner) : inner_(std::move(inner)) {}
  std::string_view Name() const override { return "watching"; }
  void WaitForWork(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   Clock::time_point deadline, const std::function<bool()>& ready) override {
    inner_->WaitForWork(lock, wake, deadline, ready);
  }
  void WindowCreated(CWnd& window) override {
    Note(window, "shown");
    inner_->WindowCreated(window);
  }
  void WindowChanged(CWnd& window, mfd::ui::WindowChange change) override {
    inner_->WindowChanged(window, change);
  }
  void WindowDestroyed(CWnd& window) override {
    Note(window, "gone");
    inner_->WindowDestroyed(window);
  }
  void Beep(UINT type) override { inner_->Beep(type); }
  void Wake(DWORD thread_id) override { inner_->Wake(thread_id); }
  void RunOnGuiThread(std::function<void()> task) override { inner_->RunOnGuiThread(task); }

  std::vector<std::string> Take() {
    std::lock_guard lock(mu_);
    return std::move(events_);
  }

 private:
  void Note(CWnd& window, const char* what) {
    const int id = window.GetDlgCtrlID();
    const char* name = id == kWaitText ? "wait " : id == kMessageBoxTextId ? "question " : nullptr;
    if (name == nullptr) return;
    std::lock_guard lock(mu_);
    events_.push_back(std::string(name) + what);
  }

  std::unique_ptr<UiBackend> inner_;
  std::mutex mu_;
  std::vector<std::string> events_;
};

WatchingBackend* g_backend = nullptr;

class InstallWatchingBackend : public testing::Environment {
 public:
  void SetUp() override {
    auto backend = std::make_unique<WatchingBackend>(std::make_unique<mfd::ui::test::RecordingBackend>());
    g_backend = backend.get();
    ASSERT_OK(mfd::ui::SetUiBackend(std::move(backend)));
  }
};
const testing::Environment* const kInstalled =
    testing::AddGlobalTestEnvironment(new InstallWatchingBackend);

// QV-3 printers (drivers named by the language library's texts 964-966) and
// one of another driver.
std::string Printers() {
  using mfd::test::TcpPrinter;
  return mfd::test::PrintersRegText({
      TcpPrinter("Qv3 Tcp", "10.1.3.1", "Corvantis QV-3 PCL6"),
      {.name = "Qv3 Parallel", .port = "LPT3:", .driver = "Corvantis QV-3 PS"},
      TcpPrinter("Foreign Tcp", "10.1.3.2", "Other Laser PCL"),
  });
}

std::optional<std::string> Cached(const char* port) {
  return mfd::mgmt::CachedAddress(mfd::docmon::FamilyRootKey(3), port);
}

class AddressResolution : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mfd::test::ImportReg(Printers()));
    // The printers table reads the port monitors only once the cache exists.
    ASSERT_TRUE(mfd::registry::Key::Create(
        HKEY_CURRENT_USER, mfd::mgmt::PrinterDiscoveryKeyPath(mfd::docmon::FamilyRootKey(3))));
    g_backend->Take();
  }

  // Resolves with a user who answers the question with `answer` (if one is
  // asked) and a dialog that chooses `choice`.
  static HRESULT Resolve(const std::string& printer, int answer,
                         std::optional<std::string> choice, std::string* address,
                         bool* dialog_ran = nullptr) {
    std::atomic<bool> done{false};
    // The wait window has the question's title too: the user answers the
    // message box of that title whenever one shows, until the call is over.
    std::thread user([&done, answer] {
      while (!done) {
        if (HWND box = FindWindowOfKind(mfd::ui::WindowKind::kMessageBox, kQuestionCaption)) {
          PostMessage(box, WM_COMMAND, answer, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    bool ran = false;
    const HRESULT hr = ResolveAddress(printer, CachedPortName::kPrintable,
                                      [&] {
                                        ran = true;
                                        return choice;
                                      },
                                      address);
    done = true;
    user.join();
    if (dialog_ran != nullptr) *dialog_ran = ran;
    return hr;
  }
};

TEST_F(AddressResolution, WaitWindowOnlyForAnUncachedPortAndGoneBeforeTheQuestion) {
  std::string address;
  ASSERT_EQ(Resolve("Qv3 Tcp", IDNO, std::nullopt, &address), S_OK);
  EXPECT_EQ(address, "10.1.3.1");
  EXPECT_EQ(Cached("IP_10.1.3.1"), "10.1.3.1");
  EXPECT_EQ(g_backend->Take(), (std::vector<std::string>{"wait shown", "wait gone"}))
      << "an address found: nothing asked";

  ASSERT_EQ(Resolve("Qv3 Tcp", IDNO, std::nullopt, &address), S_OK);
  EXPECT_EQ(g_backend->Take(), std::vector<std::string>{}) << "a cached port: no wait window";

  // Another driver never has an address: the user is asked, after the wait.
  bool dialog_ran = true;
  EXPECT_EQ(Resolve("Foreign Tcp", IDNO, "10.9.9.9", &address, &dialog_ran), E_FAIL);
  EXPECT_FALSE(dialog_ran) << "No ends it";
  EXPECT_EQ(g_backend->Take(), (std::vector<std::string>{"wait shown", "wait gone",
                                                          "question shown", "question gone"}));
}

TEST_F(AddressResolution, YesRunsTheDialogWhoseChoiceIsCached) {
  std::string address;
  bool dialog_ran = false;
  ASSERT_EQ(Resolve("Qv3 Parallel", IDYES, "10.4.4.4", &address, &dialog_ran), S_OK);
  EXPECT_TRUE(dialog_ran);
  EXPECT_EQ(address, "10.4.4.4");
  EXPECT_EQ(Cached("LPT3:"), "10.4.4.4");
  // The next look finds it without asking.
  ASSERT_EQ(Resolve("Qv3 Parallel", IDNO, std::nullopt, &address, &dialog_ran), S_OK);
  EXPECT_EQ(address, "10.4.4.4");

  // A cancelled dialog, an unknown printer.
  mfd::registry::Key::Open(HKEY_CURRENT_USER, mfd::mgmt::PrinterDiscoveryKeyPath(
                                                  mfd::docmon::FamilyRootKey(3)),
                           KEY_ALL_ACCESS)
      .DeleteValue("LPT3:");
  EXPECT_EQ(Resolve("Qv3 Parallel", IDYES, std::nullopt, &address, &dialog_ran), E_FAIL);
  EXPECT_TRUE(dialog_ran);
  EXPECT_EQ(Cached("LPT3:"), std::nullopt);
  EXPECT_EQ(Resolve("No Such Printer", IDNO, std::nullopt, &address), E_FAIL);
}

}  // namespace
}  // namespace mfd::mgmthost3
