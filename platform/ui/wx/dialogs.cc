#include "platform/ui/wx/dialogs.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/wx/chooser_type_name.h"
#include "platform/ui/wx/mirror.h"

namespace mfd::ui::wx {

namespace automation = mfd::ui::automation;

// One showing of the toolkit's dialog.
struct ToolkitChooser::Run {
  bool orphaned = false;  // the chooser went while the dialog ran
};

ToolkitChooser::ToolkitChooser(Sender send, ChooserKind kind, std::string title, std::string initial,
                               FileTypes types, int type, std::vector<AddedControl> added)
    : send_(std::move(send)),
      kind_(kind),
      title_(std::move(title)),
      initial_(std::move(initial)),
      types_(std::move(types)),
      type_(type),
      added_(std::move(added)) {}

bool ChooserHolds(const std::vector<AddedControl>& added) {
  return std::none_of(added.begin(), added.end(),
                      [](const AddedControl& c) { return c.kind == AddedControl::Kind::kOther; });
}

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

// GTK's calls are found at run time since its headers are not part of the
// build.
template <typename F>
F Find(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

// GTK's name entry lists the names that match what is typed in a popup that
// takes the keyboard until it is refiltered, 300 ms after the last key: a
// Return typed sooner only closes the list and the dialog stays. The popup
// is switched off, so Return answers the dialog; the folder's files stay in
// view.
class NamePopupOff {
 public:
  NamePopupOff()
      : container_type_(Find<TypeGetter>("gtk_container_get_type")),
        entry_type_(Find<TypeGetter>("gtk_entry_get_type")),
        is_a_(Find<IsA>("g_type_check_instance_is_a")),
        for_all_(Find<ForAll>("gtk_container_forall")),
        completion_(Find<Completion>("gtk_entry_get_completion")),
        set_popup_(Find<SetPopup>("gtk_entry_completion_set_popup_completion")) {}

  void In(void* widget) {
    if (widget == nullptr || is_a_ == nullptr || container_type_ == nullptr || entry_type_ == nullptr ||
        for_all_ == nullptr || completion_ == nullptr || set_popup_ == nullptr) {
      return;
    }
    Visit(widget, this);
  }

 private:
  using TypeGetter = unsigned long (*)();
  using IsA = int (*)(void* instance, unsigned long type);
  using Callback = void (*)(void* widget, void* data);
  using ForAll = void (*)(void* container, Callback callback, void* data);
  using Completion = void* (*)(void* entry);
  using SetPopup = void (*)(void* completion, int popup);

  static void Visit(void* widget, void* data) {
    const auto* self = static_cast<const NamePopupOff*>(data);
    if (self->is_a_(widget, self->entry_type_()) != 0) {
      if (void* completion = self->completion_(widget)) self->set_popup_(completion, 0);
    } else if (self->is_a_(widget, self->container_type_()) != 0) {
      self->for_all_(widget, &NamePopupOff::Visit, data);
    }
  }

  TypeGetter container_type_;
  TypeGetter entry_type_;
  IsA is_a_;
  ForAll for_all_;
  Completion completion_;
  SetPopup set_popup_;
};

// GTK's chooser takes the folder it is given once it has read it, on the
// loop: shown sooner it has no folder, and Return there answers nothing.
// Runs the loop until the chooser `chooser` shows its folder (or the run
// went, or a generous limit passed), so the first key a person presses
// goes to the folder they see. `folder` is the one it was given; empty, or
// no folder, when it was given none and shows its default at once.
void WaitUntilFolderShown(void* chooser, const std::filesystem::path& folder, const bool& orphaned) {
  using CurrentFolder = char* (*)(void* chooser);
  using Free = void (*)(void* memory);
  const auto current = Find<CurrentFolder>("gtk_file_chooser_get_current_folder");
  const auto free = Find<Free>("g_free");
  std::error_code ec;
  if (chooser == nullptr || current == nullptr || free == nullptr || folder.empty() ||
      !std::filesystem::is_directory(folder, ec)) {
    return;
  }
  const auto shown = [&] {
    char* now = current(chooser);
    free(now);
    return now != nullptr;
  };
  if (shown()) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  wxGUIEventLoop loop;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (orphaned || shown() || std::chrono::steady_clock::now() >= deadline) loop.Exit();
  });
  poll.Start(10);
  loop.Run();
}

// Shows `dialog` modally until the person answers it or `orphaned` is set
// (the model's dialog went first): then it is cancelled as the person's
// Cancel does (GTK's response), whenever that comes, even before the
// toolkit's modal loop has begun.
int RunWatched(wxDialog& dialog, const bool& orphaned) {
  using Respond = void (*)(void* dialog, int response);
  static const auto respond = Find<Respond>("gtk_dialog_response");
  constexpr int kGtkResponseCancel = -6;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!orphaned) return;
    watch.Stop();
    if (respond != nullptr && dialog.GetHandle() != nullptr) {
      respond(dialog.GetHandle(), kGtkResponseCancel);
    } else {
      dialog.EndModal(wxID_CANCEL);
    }
  });
  watch.Start(50);
  const int answer = dialog.ShowModal();
  watch.Stop();
  return answer;
}

// The model's added controls in the toolkit's chooser: made as the chooser
// asks for them, their values read back when the person pressed OK (the
// chooser's controls are gone once it returns). A button's click goes to
// the model at once.
class AddedControlsHook final : public wxFileDialogCustomizeHook {
 public:
  AddedControlsHook(const std::vector<AddedControl>& added, ToolkitChooser::Sender send)
      : added_(added), send_(std::move(send)), values_(added) {}

  // The person's values, where they differ from the model's.
  std::vector<AddedControl> Changed() const {
    std::vector<AddedControl> changed;
    for (std::size_t i = 0; i < added_.size(); ++i) {
      AddedControl now = added_[i];
      now.value = values_[i].value;
      now.text = values_[i].text;
      if (now.value != added_[i].value || now.text != added_[i].text) changed.push_back(now);
    }
    return changed;
  }

  void AddCustomControls(wxFileDialogCustomize& customizer) override {
    shown_.clear();
    for (const AddedControl& c : added_) {
      wxFileDialogCustomControl* made = Make(customizer, c);
      if (!c.enabled) made->Disable();
      if (!c.shown) made->Hide();
      shown_.push_back(made);
    }
  }

  void TransferDataFromCustomControls() override {
    for (std::size_t i = 0; i < added_.size() && i < shown_.size(); ++i) {
      values_[i] = added_[i];
      if (auto* check = dynamic_cast<wxFileDialogCheckBox*>(shown_[i])) values_[i].value = check->GetValue() ? 1 : 0;
      if (auto* radio = dynamic_cast<wxFileDialogRadioButton*>(shown_[i])) values_[i].value = radio->GetValue() ? 1 : 0;
      if (auto* choice = dynamic_cast<wxFileDialogChoice*>(shown_[i])) values_[i].value = choice->GetSelection();
      if (auto* text = dynamic_cast<wxFileDialogTextCtrl*>(shown_[i])) values_[i].text = FromWx(text->GetValue());
    }
  }

 private:
  wxFileDialogCustomControl* Make(wxFileDialogCustomize& customizer, const AddedControl& c) {
    const wxString text = ToWx(c.text);
    switch (c.kind) {
      case AddedControl::Kind::kCheckBox: {
        wxFileDialogCheckBox* check = customizer.AddCheckBox(text);
        check->SetValue(c.value == BST_CHECKED);
        return check;
      }
      case AddedControl::Kind::kRadioButton: {
        wxFileDialogRadioButton* radio = customizer.AddRadioButton(text);
        radio->SetValue(c.value == BST_CHECKED);
        return radio;
      }
      case AddedControl::Kind::kButton: {
        wxFileDialogButton* button = customizer.AddButton(text);
        button->Bind(wxEVT_BUTTON, [send = send_, id = c.id](wxCommandEvent&) {
          send([id](const ControlRef& r) { (void)automation::Click(r.top, id); });
        });
        return button;
      }
      case AddedControl::Kind::kChoice: {
        std::vector<wxString> rows;
        for (const std::string& row : c.items) rows.push_back(ToWx(row));
        wxFileDialogChoice* choice = customizer.AddChoice(rows.size(), rows.data());
        if (c.value >= 0) choice->SetSelection(c.value);
        return choice;
      }
      case AddedControl::Kind::kText: {
        wxFileDialogTextCtrl* edit = customizer.AddTextCtrl();
        edit->SetValue(text);
        return edit;
      }
      default:
        return customizer.AddStaticText(text);
    }
  }

  const std::vector<AddedControl> added_;
  ToolkitChooser::Sender send_;
  std::vector<AddedControl> values_;
  std::vector<wxFileDialogCustomControl*> shown_;
};

// The person's values of the added controls reach the model's controls, as
// their clicks and choices would.
void TakeAddedValues(HWND dialog, const std::vector<AddedControl>& changed) {
  for (const AddedControl& c : changed) {
    switch (c.kind) {
      case AddedControl::Kind::kCheckBox:
      case AddedControl::Kind::kRadioButton: (void)automation::SetCheck(dialog, c.id, c.value); break;
      case AddedControl::Kind::kChoice: (void)automation::Select(dialog, c.id, c.value); break;
      case AddedControl::Kind::kText: (void)automation::SetText(dialog, c.id, c.text); break;
      default: break;
    }
  }
}

// The folder the folder dialog opens on: the model's, a relative one in the
// current folder as the model takes it; a folder that is gone opens on the
// nearest one that is there, so the dialog always shows one.
std::filesystem::path StartFolder(const std::string& initial) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  std::filesystem::path folder = std::filesystem::path(initial);
  if (folder.is_relative()) folder = cwd / folder;
  folder = folder.lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing separator
  while (!std::filesystem::is_directory(folder, ec)) {
    if (!folder.has_relative_path()) return cwd;
    folder = folder.parent_path();
  }
  return folder;
}

}  // namespace

// The running dialog sees it is orphaned (RunWatched) and cancels itself.
ToolkitChooser::~ToolkitChooser() {
  if (run_ != nullptr) run_->orphaned = true;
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
    std::vector<AddedControl> changed;
    int answer = wxID_CANCEL;
    if (kind_ == ChooserKind::kFolder) {
      const std::filesystem::path start = StartFolder(initial_);
      wxDirDialog dialog(nullptr, ToWx(title_), ToWx(start.string()), wxDD_DEFAULT_STYLE);
      WaitUntilFolderShown(dialog.GetHandle(), start, run->orphaned);
      if (run->orphaned) return;
      answer = RunWatched(dialog, run->orphaned);
      if (!run->orphaned && answer == wxID_OK) path = FromWx(dialog.GetPath());
    } else {
      // Whether the file must exist, or may be overwritten, is the model's
      // rule, checked once the path reaches it.
      const long mode = kind_ == ChooserKind::kOpenFile ? wxFD_OPEN : wxFD_SAVE;
      // The hook outlives the dialog that holds it: both go once the
      // toolkit is done with the dialog (a chooser the model's dialog
      // closed first may still be taking its controls down).
      auto hook = std::make_shared<AddedControlsHook>(added_, send_);
      auto* dialog = new wxFileDialog(nullptr, ToWx(title_), ToWx(initial.parent_path().string()),
                                      ToWx(initial.filename().string()), Wildcard(types_), mode);
      // The toolkit made the active window its parent: the dialog is not
      // its child, so a model window that goes first does not take the
      // running dialog down with it (it stays above it on the screen).
      if (wxWindow* owner = dialog->GetParent()) {
        owner->RemoveChild(dialog);
        dialog->SetParent(nullptr);
      }
      const wxWeakRef<wxFileDialog> alive(dialog);
      dialog->Bind(wxEVT_DESTROY, [hook](wxWindowDestroyEvent& e) { e.Skip(); });
      if (!types_.empty()) dialog->SetFilterIndex(type_);
      if (kind_ == ChooserKind::kSaveFile) KeepNameInShownType(dialog->GetHandle(), types_);
      NamePopupOff().In(dialog->GetHandle());
      WaitUntilFolderShown(dialog->GetHandle(), initial.parent_path(), run->orphaned);
      if (!run->orphaned) {
        if (!added_.empty()) dialog->SetCustomizeHook(*hook);
        answer = RunWatched(*dialog, run->orphaned);
      }
      if (!run->orphaned && answer == wxID_OK) {
        path = FromWx(dialog->GetPath());
        if (!types_.empty()) type = dialog->GetFilterIndex();
        changed = hook->Changed();
      }
      if (alive) dialog->Destroy();
    }
    if (run->orphaned) return;
    run_ = nullptr;
    if (answer != wxID_OK) {
      send_([](const ControlRef& r) { (void)automation::Click(r.top, IDCANCEL); });
      return;
    }
    const bool other_type = type != type_;
    send_([path, type, other_type, changed = std::move(changed)](const ControlRef& r) {
      TakeAddedValues(r.top, changed);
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
