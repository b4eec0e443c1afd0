#include "faxui/capability_query.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "platform/spooler/spooler.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"
#include "platform/win32/module.h"

namespace mfd::faxui {
namespace {

// The asking thread's own printer handle, closed when it ends.
FaxMailPermission AskByName(const std::u16string& printer_name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printer_name.c_str(), &printer, nullptr)) return {};
  const FaxMailPermission permission = QueryDeviceFaxMail(printer_name, printer);
  ClosePrinter(printer);
  return permission;
}

// Keeps the library holding this code loaded for good: a reference that is
// never given back.
void KeepThisLibraryLoaded() {
  HMODULE self = nullptr;
  GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                    reinterpret_cast<LPCSTR>(&KeepThisLibraryLoaded), &self);
}

// The window's top-level window closed to input while it waits; open
// again afterwards, if it still exists.
class ClosedToInput {
 public:
  explicit ClosedToInput(HWND window) {
    CWnd* wnd = window != nullptr ? CWnd::FromHandle(window) : nullptr;
    CWnd* top = wnd != nullptr ? wnd->GetTopLevelParent() : nullptr;
    if (top != nullptr && top->IsWindowEnabled()) {
      top_ = top->m_hWnd;
      top->EnableWindow(FALSE);
    }
  }
  ~ClosedToInput() {
    if (CWnd* top = top_ != nullptr ? CWnd::FromHandle(top_) : nullptr) top->EnableWindow(TRUE);
  }
  ClosedToInput(const ClosedToInput&) = delete;
  ClosedToInput& operator=(const ClosedToInput&) = delete;

 private:
  HWND top_ = nullptr;
};

}  // namespace

struct CapabilityQuery::Answer {
  mutable std::mutex mutex;
  bool done = false;
  FaxMailPermission permission;
};

CapabilityQuery::CapabilityQuery(std::u16string printer_name) : answer_(std::make_shared<Answer>()) {
  try {
    thread_ = std::thread([answer = answer_, name = std::move(printer_name)] {
      const FaxMailPermission permission = AskByName(name);
      const std::lock_guard<std::mutex> lock(answer->mutex);
      answer->permission = permission;
      answer->done = true;
    });
  } catch (const std::system_error&) {
    // No thread to be had: no device answer, as for a device that is silent.
    const std::lock_guard<std::mutex> lock(answer_->mutex);
    answer_->done = true;
  }
}

CapabilityQuery::~CapabilityQuery() {
  if (!thread_.joinable()) return;
  if (Answered()) {
    thread_.join();  // it has only its ending left
    return;
  }
  KeepThisLibraryLoaded();
  thread_.detach();
}

bool CapabilityQuery::Answered() const {
  const std::lock_guard<std::mutex> lock(answer_->mutex);
  return answer_->done;
}

std::optional<FaxMailPermission> CapabilityQuery::Wait(HWND window, std::chrono::milliseconds limit) {
  if (!Answered()) {
    const ClosedToInput closed(window);
    const CWaitCursor busy;
    ui::PumpMessagesUntil([this] { return Answered(); }, limit);
  }
  if (!Answered()) return std::nullopt;
  if (thread_.joinable()) thread_.join();
  const std::lock_guard<std::mutex> lock(answer_->mutex);
  return answer_->permission;
}

}  // namespace mfd::faxui
