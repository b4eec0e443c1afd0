// Run from a folder of the build's libraries without QXLang.dll: downloads
// document 1 of box 1 of the device at 127.0.0.1 (port BOX_SERVICE_PORT)
// as a PDF named argv[1] through a progress window, answers every message
// box with OK and writes, one line each, the boxes shown, the download's
// outcome and "end". Exit code 0 when it ran to its end.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/download_engine.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resources.h"

namespace {

constexpr DWORD kBox = 1;
constexpr DWORD kDocument = 1;

// Chooses the document's pages and locks it as the save command does.
bool ChooseDocument() {
  CSHLIBBackEndData& back_end = TheBackEnd();
  CSHLIBException error;
  if (back_end.OpenConnection("127.0.0.1", &error) != 1) return false;
  back_end.selection() = BoxSelection{kBox, "", 0, kDocument};
  BoxBlock<BOX_PAGE_RECORD> records;
  const int count = back_end.GetPagePropertyList(kDocument, 0, kBox, &error, &records);
  SHLIB_PAGE_NODE* head = nullptr;
  SHLIB_PAGE_NODE** tail = &head;
  for (int i = 0; i < count; ++i) {
    *tail = NewPageNode(0, kDocument, records.get()[i]);
    tail = &(*tail)->next;
  }
  ReplaceSelectedPages(head);
  return count > 0 && back_end.LockDocument(kDocument, 0, &error) == 1;
}

// The download on this thread's progress window; its outcome.
int Download(const std::string& target) {
  SHLIBBrowserState& state = TheBrowserState();
  state.download_target_path = target;
  state.download_target_extension = "pdf";
  state.download_format_index = 3;
  state.transfer_answer = 6;
  CSHLIBBackEndData& back_end = TheBackEnd();
  CSHLIBDownLoadInProgress progress(
      nullptr, state, back_end,
      DownloadJob::FromSelection(state, TheSelection(), back_end.selection()));
  if (!progress.Create() || progress.download() == nullptr) return -1;
  progress.ShowWindow(SW_SHOW);
  HANDLE thread = progress.download()->m_hThread;
  mfd::ui::PumpMessagesUntil([thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; });
  return state.download_state;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  RegisterResourceTables(mfd::boxlib::DialogTable(), mfd::boxlib::MenuTable(),
                         mfd::boxlib::BitmapTable());
  RegisterResourceTables(MoreResourceTables{{}, {}, mfd::boxlib::AnimationTable(), {}});
  std::atomic<bool> done{false};
  std::string outcome;
  std::thread ui([&] {
    outcome = ChooseDocument() ? "state " + std::to_string(Download(argv[1])) : "no document";
    done = true;
  });
  std::vector<std::string> boxes;
  while (!done) {
    auto box = mfd::ui::automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(100));
    if (box.ok()) boxes.push_back("box " + box->caption + ": " + box->text);
  }
  ui.join();
  for (const std::string& box : boxes) std::printf("%s\n", box.c_str());
  std::printf("%s\nend\n", outcome.c_str());
  return 0;
}
