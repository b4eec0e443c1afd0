// The transfer object against the simulated device, in a process of its
// own: boxlib's exports are linked in and the selection is set as the
// browser leaves it when the user transfers, so the transfers run on the
// real box client and device without the browser. The application's side
// calls the triplets as the manager would.
//
//   boxscan_transfer_probe DOCUMENT PAGES FOLDER [options]
//     PAGES   "whole" (every page, as a whole document), or page numbers
//             "1,3,5" chosen one by one
//     --delete           the user chose to transfer and then delete
//     --memory BYTES     memory transfers in buffers of BYTES (else native)
//     --source-buffers   memory transfers in the source's own buffers
//     --count N          CAP_XFERCOUNT
//     --cancel-when-ready  Escape pressed in the progress window once the
//                        first page is ready (the key reaches the window
//                        through MSG_PROCESSEVENT)
//     --cancel-in-fetch  Cancel clicked from another thread while the first
//                        page is fetched
//     --close            MSG_CLOSEDS once the first page is ready
//
// The device is 127.0.0.1 on BOX_SERVICE_PORT, box 1, top level. Writes a
// line per step ("begin 1", "info W H BITS", "xfer RC [condition C]",
// "page N", "pending N", "event RC MSG", "close RC"), FOLDER/pageN.pnm for
// each page, then "end"; exit code 0 when it ran to its end.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "tests/peers/twain/pnm.h"
#include "twain/data_source.h"
#include "twain/resources/boxscan_resources.h"
#include "twain/tests/box_choice.h"

namespace {

struct Options {
  DWORD document = 0;
  bool whole = false;
  std::vector<DWORD> pages;
  std::string folder;
  bool delete_after = false;
  std::size_t memory = 0;
  bool source_buffers = false;
  int count = 0;
  bool cancel_when_ready = false;
  bool cancel_in_fetch = false;
  bool close = false;
};

bool Parse(int argc, char** argv, Options* options) {
  if (argc < 4) return false;
  options->document = static_cast<DWORD>(std::atoi(argv[1]));
  const std::string pages = argv[2];
  if (pages == "whole") {
    options->whole = true;
  } else {
    for (std::size_t at = 0; at < pages.size();) {
      const std::size_t comma = pages.find(',', at);
      options->pages.push_back(static_cast<DWORD>(std::atoi(pages.substr(at, comma - at).c_str())));
      at = comma == std::string::npos ? pages.size() : comma + 1;
    }
  }
  options->folder = argv[3];
  for (int i = 4; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "0";
    if (option == "--delete") {
      options->delete_after = true;
    } else if (option == "--memory") {
      options->memory = static_cast<std::size_t>(std::atol(value));
      ++i;
    } else if (option == "--source-buffers") {
      options->source_buffers = true;
    } else if (option == "--count") {
      options->count = std::atoi(value);
      ++i;
    } else if (option == "--cancel-when-ready") {
      options->cancel_when_ready = true;
    } else if (option == "--cancel-in-fetch") {
      options->cancel_in_fetch = true;
    } else if (option == "--close") {
      options->close = true;
    } else {
      return false;
    }
  }
  return true;
}

class Application {
 public:
  explicit Application(DataSourceState* state) : state_(*state) {
    identity_.Id = 7;
    state_.application = identity_;
    state_.open = true;
  }

  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return DispatchTriplet(state_, &identity_, dg, dat, msg, data);
  }

  // The queued messages through MSG_PROCESSEVENT, then one call without a
  // message; prints what the source reported.
  void ProcessEvents() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TW_EVENT event{&msg, MSG_NULL};
      if (Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_NOTDSEVENT) {
        DispatchMessage(&msg);
      }
    }
    TW_EVENT event{nullptr, 0xffff};
    const TW_UINT16 result = Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    std::printf("event %d %d\n", result, event.TWMessage);
  }

  TW_UINT16 Condition() {
    TW_STATUS status{};
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }

  // One page: its PNM text in `pnm` when it came whole.
  TW_UINT16 TransferPage(const Options& options, const TW_IMAGEINFO& info, std::string* pnm) {
    if (options.memory == 0) {
      TW_HANDLE bitmap = nullptr;
      const TW_UINT16 result = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
      if (result != TWRC_XFERDONE) return result;
      const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(bitmap));
      *pnm = mfd::test::PnmFromDib({bytes, GlobalSize(bitmap)}).value_or("");
      GlobalUnlock(bitmap);
      GlobalFree(bitmap);
      return result;
    }
    std::vector<std::uint8_t> buffer(options.memory);
    std::vector<std::uint8_t> rows;
    TW_UINT32 bytes_per_row = 0;
    for (;;) {
      TW_IMAGEMEMXFER strip{};
      strip.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()),
                      buffer.data()};
      if (options.source_buffers) strip.Memory = {TWMF_POINTER, strip.Memory.Length, nullptr};
      const TW_UINT16 result = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
      if (result != TWRC_SUCCESS && result != TWRC_XFERDONE) return result;
      const auto* from = static_cast<const std::uint8_t*>(strip.Memory.TheMem);
      rows.insert(rows.end(), from, from + strip.BytesWritten);
      bytes_per_row = strip.BytesPerRow;
      if (result == TWRC_XFERDONE) break;
    }
    *pnm = mfd::test::PnmFromRows(info, rows, bytes_per_row).value_or("");
    return TWRC_XFERDONE;
  }

 private:
  DataSourceState& state_;
  TW_IDENTITY identity_{};
};

// Clicks Cancel once the progress window shows, from another thread, as a
// person would while the page is on its way.
std::thread CancelWhenShown() {
  return std::thread([] {
    auto window = mfd::ui::automation::WaitForDialog(mfd::boxscan::kProgressTemplate);
    if (window.ok()) (void)mfd::ui::automation::Click(*window, IDCANCEL);
  });
}

int Run(const Options& options) {
  if (!box_choice::Choose(options.document, options.whole, options.pages)) {
    std::printf("no choice\n");
    return 1;
  }
  DataSourceState state;
  Application application(&state);
  state.delete_after = options.delete_after;
  if (options.count != 0) state.capabilities.SetTransferCount(options.count);
  auto& transfer = static_cast<CDataSourceTransfer&>(*state.objects[1]);
  std::thread canceller;
  if (options.cancel_in_fetch) canceller = CancelWhenShown();
  const bool begun = transfer.PrepareTransfer() && transfer.BeginTransfer();
  if (canceller.joinable()) canceller.join();
  std::printf("begin %d\n", begun ? 1 : 0);
  if (!begun) {
    application.ProcessEvents();
    std::printf("end\n");
    return 0;
  }
  state.state = 6;
  for (int page = 1;; ++page) {
    TW_IMAGEINFO info{};
    if (application.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS) {
      std::printf("info %d %d %d\n", static_cast<int>(info.ImageWidth),
                  static_cast<int>(info.ImageLength), info.BitsPerPixel);
    }
    if (page == 1 && options.cancel_when_ready && transfer.progress_window() != nullptr) {
      CWnd* cancel = transfer.progress_window()->GetDlgItem(IDCANCEL);
      PostMessage(cancel->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
      application.ProcessEvents();
    }
    if (page == 1 && options.close) {
      std::printf("close %d\n", application.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
      break;
    }
    std::string pnm;
    const TW_UINT16 result = application.TransferPage(options, info, &pnm);
    if (result == TWRC_FAILURE) {
      std::printf("xfer %d condition %d\n", result, application.Condition());
    } else {
      std::printf("xfer %d\n", result);
    }
    if (result == TWRC_XFERDONE && !pnm.empty()) {
      std::ofstream(options.folder + "/page" + std::to_string(page) + ".pnm", std::ios::binary)
          << pnm;
      std::printf("page %d\n", page);
    }
    TW_PENDINGXFERS pending{0xffff, 0};
    const TW_UINT16 msg = result == TWRC_FAILURE ? MSG_RESET : MSG_ENDXFER;
    if (application.Call(DG_CONTROL, DAT_PENDINGXFERS, msg, &pending) != TWRC_SUCCESS) break;
    std::printf("pending %d\n", pending.Count);
    if (pending.Count == 0 || msg == MSG_RESET) break;
  }
  application.ProcessEvents();
  std::printf("end\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) {
    std::fprintf(stderr, "usage: boxscan_transfer_probe DOCUMENT PAGES FOLDER [options]\n");
    return 2;
  }
  RegisterResourceTables(mfd::boxscan::DialogTable());
  MoreResourceTables more;
  more.animations = mfd::boxscan::AnimationTable();
  RegisterResourceTables(more);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return Run(options);
}
