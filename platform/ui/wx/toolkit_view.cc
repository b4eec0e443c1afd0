#include "platform/ui/wx/toolkit_view.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/ctrlsub.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <future>
#include <memory>
#include <thread>

#include "platform/ui/wx/window_mirrors.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {
namespace {

WidgetView Read(wxWindow* w) {
  WidgetView v;
  const wxRect screen = w->GetScreenRect();
  v.x = screen.x, v.y = screen.y, v.width = screen.width, v.height = screen.height;
  const wxPoint client = w->ClientToScreen(wxPoint(0, 0));
  const wxSize client_size = w->GetClientSize();
  v.client_x = client.x, v.client_y = client.y;
  v.client_width = client_size.x, v.client_height = client_size.y;
  v.shown = w->IsShownOnScreen();
  v.enabled = w->IsEnabled();
  v.text = FromWx(w->GetLabel());
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(w)) {
    v.text = FromWx(top->GetTitle());
  }
  if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) v.text = FromWx(edit->GetValue());
  if (auto* combo = dynamic_cast<wxComboBox*>(w)) v.text = FromWx(combo->GetValue());
  if (auto* items = dynamic_cast<wxItemContainer*>(w)) {
    for (unsigned i = 0; i < items->GetCount(); ++i) v.items.push_back(FromWx(items->GetString(i)));
    v.selection = items->GetSelection();
  }
  if (auto* box = dynamic_cast<wxCheckBox*>(w)) v.value = static_cast<int>(box->Get3StateValue());
  if (auto* radio = dynamic_cast<wxRadioButton*>(w)) v.value = radio->GetValue() ? 1 : 0;
  if (auto* gauge = dynamic_cast<wxGauge*>(w)) {
    v.value = gauge->GetValue();
    v.range = gauge->GetRange();
  }
  return v;
}

}  // namespace

std::optional<WidgetView> ViewWidget(HWND hwnd, std::chrono::milliseconds timeout) {
  WxBackend* backend = InstalledWxBackend();
  if (backend == nullptr) return std::nullopt;
  auto answer = std::make_shared<std::promise<std::optional<WidgetView>>>();
  std::future<std::optional<WidgetView>> view = answer->get_future();
  backend->RunOnGuiThread([backend, hwnd, answer] {
    Mirror* mirror = backend->mirrors().Find(hwnd);
    answer->set_value(mirror != nullptr ? std::optional(Read(mirror->widget())) : std::nullopt);
  });
  if (view.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return view.get();
}

std::optional<WidgetView> WaitForWidget(HWND hwnd, const std::function<bool(const WidgetView&)>& accept,
                                        std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::optional<WidgetView> view = ViewWidget(hwnd, timeout);
    if (view && accept(*view)) return view;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace mfd::ui::wx
