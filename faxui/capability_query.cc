#include "faxui/capability_query.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "platform/spooler/printer_handle.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"

namespace mfd::faxui {
namespace {

// The asking thread's own printer handle, closed when it ends.
FaxMailPermission AskByName(const std::u16string& printer_name, const std::atomic<bool>& stop) {
  const spooler::PrinterHandle printer(printer_name.c_str());
  if (!printer) return {};
  return QueryDeviceFaxMail(printer_name, printer.get(), &stop);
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

// A line on the window's top-level window saying what the window waits
// for, left of a sheet's buttons (OK the first of them); gone with this
// object.
class WaitLine {
 public:
  WaitLine(HWND window, const std::string& text) {
    CWnd* wnd = window != nullptr && !text.empty() ? CWnd::FromHandle(window) : nullptr;
    CWnd* top = wnd != nullptr ? wnd->GetTopLevelParent() : nullptr;
    if (top == nullptr) return;
    RECT place{};
    top->GetClientRect(&place);
    place = {kMargin, place.bottom - kMargin - kHeight, place.right - kMargin, place.bottom - kMargin};
    if (CWnd* ok = top->GetDlgItem(IDOK)) {
      RECT button{};
      ok->GetWindowRect(&button);
      top->ScreenToClient(&button);
      const int middle = (button.top + button.bottom) / 2;
      place = {kMargin, middle - kHeight / 2, button.left - kMargin, middle + kHeight / 2};
    }
    CWnd* line = CreateOwnedChild(top, "Static", text, WS_CHILD | WS_VISIBLE | SS_LEFT, place,
                                  kWaitLineId);
    if (line != nullptr) line_ = line->m_hWnd;
  }
  ~WaitLine() {
    if (line_ != nullptr && IsWindow(line_)) DestroyWindow(line_);
  }
  WaitLine(const WaitLine&) = delete;
  WaitLine& operator=(const WaitLine&) = delete;

 private:
  static constexpr int kMargin = 8;
  static constexpr int kHeight = 16;

  HWND line_ = nullptr;
};

}  // namespace

struct CapabilityQuery::Answer {
  mutable std::mutex mutex;
  bool done = false;
  FaxMailPermission permission;
  std::atomic<bool> stop{false};  // the query's owner no longer waits
};

CapabilityQuery::CapabilityQuery(std::u16string printer_name) : answer_(std::make_shared<Answer>()) {
  try {
    thread_ = std::thread([answer = answer_, name = std::move(printer_name)] {
      const FaxMailPermission permission = AskByName(name, answer->stop);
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
  answer_->stop = true;
  thread_.join();
}

bool CapabilityQuery::Answered() const {
  const std::lock_guard<std::mutex> lock(answer_->mutex);
  return answer_->done;
}

std::optional<FaxMailPermission> CapabilityQuery::Wait(HWND window, std::chrono::milliseconds limit,
                                                      const std::string& waiting_text) {
  if (!Answered() && !waited_out_) {
    const ClosedToInput closed(window);
    const CWaitCursor busy;
    const WaitLine line(window, waiting_text);
    ui::PumpMessagesUntil([this] { return Answered(); }, limit);
    waited_out_ = !Answered();
  }
  if (!Answered()) return std::nullopt;
  if (thread_.joinable()) thread_.join();
  const std::lock_guard<std::mutex> lock(answer_->mutex);
  return answer_->permission;
}

}  // namespace mfd::faxui
