// A process that ends while the toolkit is busy: a context menu of its
// window waits for a person's choice, and the toolkit's thread builds menu
// bars without pause (their items have accelerators, which the toolkit
// parses through its translations). Prints "ready" once both hold and
// returns from main; the process must then end promptly, with exit code 0.
// Argument: the thread that starts the rendering backend, "main" (as a
// program whose main makes its first window) or "window".

#include <wx/menu.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_backend.h"
#include "platform/ui/wx/toolkit_view.h"

namespace {

constexpr UINT kTemplateId = 1;
constexpr UINT kOpen = 40001;
constexpr UINT_PTR kPopupTimer = 1;
// Generous: the toolkit starts slowly on a loaded machine.
constexpr auto kLimit = std::chrono::seconds(60);

// Opens its context menu once shown; its thread then waits in the menu's
// loop.
class MenuDialog : public CDialog {
 public:
  using CDialog::CDialog;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(kPopupTimer, 1, nullptr);
    return TRUE;
  }

  void OnTimer(UINT_PTR) {
    KillTimer(kPopupTimer);
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, kOpen, "&Open\tCtrl+O");
    popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 0, 0, this);
  }

  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<MenuDialog>(CDialog::GetMessageMap()).OnTimer(&MenuDialog::OnTimer);
    return &map;
  }
};

// On the toolkit's thread: builds a menu bar, then again after the tasks
// posted meanwhile, until the backend drops its tasks.
void BuildMenuBars() {
  auto* file = new wxMenu;
  file->Append(1, "&Open\tShift+F3");
  file->Append(2, "&Delete\tShift+Del");
  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  delete bar;
  mfd::ui::Backend().RunOnGuiThread(&BuildMenuBars);
}

}  // namespace

int main(int argc, char** argv) {
  namespace automation = mfd::ui::automation;
  const bool on_main = argc == 2 && std::strcmp(argv[1], "main") == 0;
  if (!on_main && (argc != 2 || std::strcmp(argv[1], "window") != 0)) return 1;
  if (on_main && mfd::ui::Backend().Name() != "wx") return 1;
  // Kept to the end of the process: the window's thread outlives main.
  static auto* const builder = new DialogTemplateBuilder(kTemplateId, "Busy", 160, 80);
  builder->Add(IDOK, "Button", "OK", 55, 50, 50, 14, WS_VISIBLE | BS_DEFPUSHBUTTON);
  std::thread([] {
    MenuDialog dialog(builder->get());
    dialog.DoModal();
  }).detach();

  if (!automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kPopupMenu}, kLimit).ok()) {
    return 2;
  }
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (mfd::ui::wx::ContextMenuShown(kLimit) != true) {
    if (std::chrono::steady_clock::now() >= deadline) return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  mfd::ui::Backend().RunOnGuiThread(&BuildMenuBars);
  // A few bars built: the toolkit's thread is well into its work.
  (void)mfd::ui::wx::ContextMenuShown(kLimit);
  (void)mfd::ui::wx::ContextMenuShown(kLimit);
  std::puts("ready");
  std::fflush(stdout);
  return 0;
}
