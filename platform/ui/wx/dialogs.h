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
// toolkit's opens again once the model's is enabled again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/wx/input.h"

namespace mfd::ui::wx {

// What the toolkit's dialog asks the person for.
enum class ChooserKind { kOpenFile, kSaveFile, kFolder };

class ToolkitChooser {
 public:
  // Hands an answer to the model's dialog (its mirror's input).
  using Sender = std::function<void(std::function<void(const ControlRef&)>)>;

  using FileTypes = std::vector<std::pair<std::string, std::string>>;

  // `initial` the path the model's dialog holds; `types` the file types
  // (name, pattern) with `type` (0-based) chosen.
  ToolkitChooser(Sender send, ChooserKind kind, std::string title, std::string initial,
                 FileTypes types = {}, int type = 0);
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
  std::shared_ptr<Run> run_;  // shared with the running dialog's task
};

}  // namespace mfd::ui::wx
