// The export of faxbooksnmp.so: the progress dialog on the calling thread,
// the walk on a worker thread.

#include "addressbook/sources/faxbooksnmp/faxbooksnmp.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "addressbook/sources/faxbooksnmp/book_reader.h"
#include "addressbook/sources/faxbooksnmp/progress_dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/boundary.h"

namespace mfd::faxbooksnmp {
namespace {

// The address as the job keeps it: at most 23 characters; longer ones are
// refused by the walk anyway.
constexpr std::size_t kAddressCapacity = 23;

// Lets one call run at a time: the walk's files and log are per device and
// per user, so two walks must not interleave.
std::mutex g_call_mutex;
std::atomic<std::thread::id> g_call_thread{};

int RunWithDialog(std::string address) {
  auto dialog = std::make_unique<CDownloadProgressDlg>();
  if (!dialog->CreateModeless()) return kOutOfResources;

  ProgressObserver observer(*dialog);
  std::atomic<bool> ended{false};
  int result = 0;
  std::thread worker;
  try {
    worker = std::thread([&] {
      result = ReadDeviceAddressBook(address, observer);
      ended = true;
    });
  } catch (const std::exception&) {
    dialog->DestroyWindow();
    return kOutOfResources;
  }
  mfd::ui::PumpMessagesUntil([&] { return ended.load(); });
  worker.join();
  dialog->DestroyWindow();
  return result;
}

// Marks the thread running the call, for a call made from inside its own
// message dispatch; cleared however the call ends.
class CallThreadMark {
 public:
  CallThreadMark() { g_call_thread = std::this_thread::get_id(); }
  ~CallThreadMark() { g_call_thread = std::thread::id{}; }
  CallThreadMark(const CallThreadMark&) = delete;
  CallThreadMark& operator=(const CallThreadMark&) = delete;
};

}  // namespace
}  // namespace mfd::faxbooksnmp

extern "C" int CreateEngineAB(const char* device_address) {
  using namespace mfd::faxbooksnmp;
  return mfd::Guard("CreateEngineAB", kOutOfResources, [&] {
    std::unique_lock lock(g_call_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
      // A call made from inside the running one's message dispatch cannot
      // wait for it.
      if (g_call_thread.load() == std::this_thread::get_id()) return kOutOfResources;
      mfd::ui::PumpMessagesUntil([&] { return lock.try_lock(); });
    }
    CallThreadMark mark;
    std::string address;
    if (device_address != nullptr) address.assign(device_address, ::strnlen(device_address, kAddressCapacity));
    return RunWithDialog(std::move(address));
  });
}
