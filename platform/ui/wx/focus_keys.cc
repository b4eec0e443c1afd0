#include "platform/ui/wx/focus_keys.h"

#include <dlfcn.h>

#include <wx/window.h>

namespace mfd::ui::wx {
namespace {

// GTK's calls, found at run time since GTK's headers are not part of the
// build: the event being handled (a copy), handing an event to the toolkit
// as if it came from the display, and what switching a window's own key
// navigation off takes.
struct Toolkit {
  using CurrentEvent = void* (*)();
  using DoEvent = void (*)(void*);
  using FreeEvent = void (*)(void*);
  using Connect = unsigned long (*)(void*, const char*, void (*)(), void*, void*, int);
  using StopEmission = void (*)(void*, const char*);

  CurrentEvent current_event = reinterpret_cast<CurrentEvent>(::dlsym(RTLD_DEFAULT, "gtk_get_current_event"));
  DoEvent do_event = reinterpret_cast<DoEvent>(::dlsym(RTLD_DEFAULT, "gtk_main_do_event"));
  FreeEvent free_event = reinterpret_cast<FreeEvent>(::dlsym(RTLD_DEFAULT, "gdk_event_free"));
  Connect connect = reinterpret_cast<Connect>(::dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
  StopEmission stop_emission = reinterpret_cast<StopEmission>(::dlsym(RTLD_DEFAULT, "g_signal_stop_emission_by_name"));

  bool can_hold() const { return current_event != nullptr && do_event != nullptr && free_event != nullptr; }
};

const Toolkit& Gtk() {
  static const Toolkit toolkit;
  return toolkit;
}

constexpr char kMoveFocus[] = "move-focus";

// The window's handler of its arrow keys' navigation: it ends the signal
// before the window's own handler moves the focus.
void StopMoveFocus(void* window, int /*direction*/, void* /*data*/) { Gtk().stop_emission(window, kMoveFocus); }

}  // namespace

FocusKeys::FocusKeys(wxWindow* frame) {
  const Toolkit& gtk = Gtk();
  if (gtk.connect == nullptr || gtk.stop_emission == nullptr || frame->GetHandle() == nullptr) return;
  gtk.connect(frame->GetHandle(), kMoveFocus, reinterpret_cast<void (*)()>(&StopMoveFocus), nullptr, nullptr, 0);
}

FocusKeys::~FocusKeys() {
  for (void* event : held_) Gtk().free_event(event);
}

bool FocusKeys::Hold() {
  if (move_ == 0 || !Gtk().can_hold()) return false;
  void* event = Gtk().current_event();
  if (event == nullptr) return false;
  held_.push_back(event);
  return true;
}

void FocusKeys::MoveSent(std::uint64_t input) {
  move_ = input;
  answered_ = false;
}

bool FocusKeys::MoveAnswered(std::uint64_t done) {
  if (move_ == 0 || answered_ || done < move_) return false;
  answered_ = true;
  return true;
}

void FocusKeys::Replay() {
  if (!answered_) return;
  move_ = 0;
  answered_ = false;
  while (move_ == 0 && !held_.empty()) {
    void* event = held_.front();
    held_.pop_front();
    Gtk().do_event(event);
    Gtk().free_event(event);
  }
}

}  // namespace mfd::ui::wx
