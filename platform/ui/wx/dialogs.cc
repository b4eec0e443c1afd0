#include "platform/ui/wx/dialogs.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include <filesystem>

#include "platform/ui/automation.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/wx/mirror.h"

namespace mfd::ui::wx {

namespace automation = mfd::ui::automation;

// One showing of the toolkit's dialog; `dialog` is set while it runs.
struct ToolkitChooser::Run {
  wxDialog* dialog = nullptr;
  bool orphaned = false;  // the chooser went while the dialog ran
};

ToolkitChooser::ToolkitChooser(Sender send, bool folder, std::string title, std::string initial,
                               FileTypes types, int type)
    : send_(std::move(send)),
      folder_(folder),
      title_(std::move(title)),
      initial_(std::move(initial)),
      types_(std::move(types)),
      type_(type) {}

namespace {

// "name|pattern|name|pattern" for the toolkit; every file without types.
wxString Wildcard(const ToolkitChooser::FileTypes& types) {
  if (types.empty()) return "*";
  std::string wildcard;
  for (const auto& [name, pattern] : types) {
    if (!wildcard.empty()) wildcard += '|';
    wildcard += name + '|' + pattern;
  }
  return ToWx(wildcard);
}

}  // namespace

ToolkitChooser::~ToolkitChooser() {
  if (run_ == nullptr) return;
  run_->orphaned = true;
  if (run_->dialog != nullptr) run_->dialog->EndModal(wxID_CANCEL);
}

bool ToolkitChooser::is_open() const { return run_ != nullptr; }

void ToolkitChooser::Open() {
  if (run_ != nullptr) return;
  run_ = std::make_shared<Run>();
  // From the loop, not from inside the update being mirrored.
  wxTheApp->CallAfter([this, run = run_] {
    // Not once the toolkit is shutting down (pending calls run then too).
    if (run->orphaned || !wxTheApp->IsMainLoopRunning()) return;
    const std::filesystem::path initial(initial_);
    std::string path;
    int type = type_;
    int answer = wxID_CANCEL;
    if (folder_) {
      wxDirDialog dialog(nullptr, ToWx(title_), ToWx(initial_), wxDD_DEFAULT_STYLE);
      run->dialog = &dialog;
      answer = dialog.ShowModal();
      run->dialog = nullptr;
      if (!run->orphaned && answer == wxID_OK) path = FromWx(dialog.GetPath());
    } else {
      // Save mode takes any name; whether it must exist is the model's rule.
      wxFileDialog dialog(nullptr, ToWx(title_), ToWx(initial.parent_path().string()),
                          ToWx(initial.filename().string()), Wildcard(types_), wxFD_SAVE);
      if (!types_.empty()) dialog.SetFilterIndex(type_);
      run->dialog = &dialog;
      answer = dialog.ShowModal();
      run->dialog = nullptr;
      if (!run->orphaned && answer == wxID_OK) {
        path = FromWx(dialog.GetPath());
        if (!types_.empty()) type = dialog.GetFilterIndex();
      }
    }
    if (run->orphaned) return;
    run_ = nullptr;
    if (answer != wxID_OK) {
      send_([](const ControlRef& r) { (void)automation::Click(r.top, IDCANCEL); });
      return;
    }
    const bool other_type = type != type_;
    send_([path, type, other_type](const ControlRef& r) {
      if (other_type) (void)automation::Select(r.top, kFileTypeComboId, type);
      bool taken = automation::SetText(r.top, kFileNameEditId, path).ok();
      if (!taken) {
        // A read-only name belongs to the chosen type: take the folder only.
        const std::string folder = std::filesystem::path(path).parent_path().string();
        taken = automation::OnWindowThread(r.top, [folder](CWnd& window) {
                  if (auto* file = dynamic_cast<CFileDialog*>(&window)) file->SetInitialDir(folder);
                }).ok();
      }
      if (taken) (void)automation::Click(r.top, IDOK);
    });
  });
}

}  // namespace mfd::ui::wx
