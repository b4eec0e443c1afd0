/*
 * Writes the toolkit's live windows out as indented text. The caller's thread posts one task to
 * the GUI thread, which walks each top-level window and its children depth first, one line per
 * window, and hands the text back through a promise.
 */
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <future>
#include <memory>
#include <sstream>

#include "platform/ui/wx/mirror.h"
#include "platform/ui/wx/toolkit_view.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {
namespace {

std::string Shown(const wxWindow& w) {
  std::string text = FromWx(w.GetLabel());
  if (const auto* edit = dynamic_cast<const wxTextCtrl*>(&w)) text = FromWx(edit->GetValue());
  // The limit counts bytes: 61 become the first 57 and three dots, 60 in all.
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void Describe(const wxWindow& w, int depth, const wxWindow* focus, std::ostringstream& out) {
  const wxRect r = w.GetScreenRect();
  out << std::string(2 * depth, ' ') << FromWx(w.GetClassInfo()->GetClassName()) << " id " << w.GetId()
      << " \"" << Shown(w) << "\" at " << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height
      << (w.IsShown() ? "" : " hidden") << (w.IsEnabled() ? "" : " disabled")
      << (&w == focus ? " focused" : "");
  // The cast drops const because the toolkit's IsActive is not a const method; nothing is changed
  // through it.
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(const_cast<wxWindow*>(&w))) {
    out << (top->IsActive() ? " active" : "");
  }
  out << '\n';
  for (const wxWindow* child : w.GetChildren()) Describe(*child, depth + 1, focus, out);
}

}  // namespace

std::optional<std::string> DescribeToolkitWindows(std::chrono::milliseconds timeout) {
  WxBackend* backend = InstalledWxBackend();
  if (backend == nullptr) return std::nullopt;
  // Shared with the task, so that the promise still exists if the GUI thread answers after this
  // call has timed out and returned.
  auto answer = std::make_shared<std::promise<std::string>>();
  std::future<std::string> tree = answer->get_future();
  backend->RunOnGuiThread([answer] {
    std::ostringstream out;
    const wxWindow* focus = wxWindow::FindFocus();
    for (const wxWindow* top : wxTopLevelWindows) Describe(*top, 0, focus, out);
    answer->set_value(out.str());
  });
  if (tree.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return tree.get();
}

}  // namespace mfd::ui::wx
