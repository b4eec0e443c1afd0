// The toolkit's own file and folder dialogs in place of the model's (whose
// window the person never sees): an Open dialog of the model opens the
// toolkit's Open chooser, a Save As one its Save chooser, each in the
// model's folder with its file types. The chosen path goes to the model's dialog
// as automation answers it: the type the person picked is selected in the
// model's type list (its dialog hears of the change), the path typed into
// the file-name edit, then OK; when the type makes that edit read-only the
// name is the model's own and only the chosen folder is taken. A cancel is
// its Cancel. When the model refuses the path (a file that must
// exist, an overwrite the person declines) its dialog stays, and the
// toolkit's opens again once the model's is enabled again. Controls the
// model's dialog added (a child template's labels, check boxes, radio
// buttons, buttons, drop-down lists and one-line edit boxes) show in the
// toolkit's chooser below its own; on OK the person's values reach the
// model's controls first, and a button's click reaches it at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/wx/input.h"
#include "platform/ui/wx/window_details.h"

namespace mfd::ui::wx {

// Whether the toolkit's chooser can hold every one of `added`.
bool ChooserHolds(const std::vector<AddedControl>& added);

// What the toolkit's dialog asks the person for.
enum class ChooserKind { kOpenFile, kSaveFile, kFolder };

class ToolkitChooser {
 public:
  // Hands an answer to the model's dialog (its mirror's input).
  using Sender = std::function<void(std::function<void(const ControlRef&)>)>;

  using FileTypes = std::vector<std::pair<std::string, std::string>>;

  // `initial` the path the model's dialog holds; `types` the file types
  // (name, pattern) with `type` (0-based) chosen; `added` the controls
  // the model's dialog added (ChooserHolds).
  ToolkitChooser(Sender send, ChooserKind kind, std::string title, std::string initial,
                 FileTypes types = {}, int type = 0, std::vector<AddedControl> added = {});
  // Closes a toolkit dialog still open (the model's dialog went first).
  ~ToolkitChooser();
  ToolkitChooser(const ToolkitChooser&) = delete;
  ToolkitChooser& operator=(const ToolkitChooser&) = delete;

  // Opens the toolkit's dialog unless it is open; returns at once (it runs
  // from the GUI thread's loop).
  void Open();
  bool is_open() const;

 private:
  struct Run;
  Sender send_;
  ChooserKind kind_;
  std::string title_;
  std::string initial_;
  FileTypes types_;
  int type_ = 0;
  std::vector<AddedControl> added_;
  std::shared_ptr<Run> run_;  // shared with the running dialog's task
};

}  // namespace mfd::ui::wx
