// Process clipboard for text.

#include "platform/ui/clipboard.h"

#include <mutex>
#include <thread>

namespace {

// Keeps one text for the process. Opening records the calling thread as holder; emptying, setting
// and closing fail on any other thread, while reading needs no opening. The mutex covers a single
// call, the open flag and holder the span from open to close.
struct Clipboard {
  std::mutex mu;
  bool open = false;
  std::thread::id holder;
  std::optional<std::string> text;
};

Clipboard& clipboard() {
  // Never destroyed, so threads running during exit can still use it.
  static auto* c = new Clipboard;
  return *c;
}

// The caller must hold c.mu.
bool HeldByMe(Clipboard& c) { return c.open && c.holder == std::this_thread::get_id(); }

}  // namespace

BOOL OpenClipboard(HWND) {
  Clipboard& c = clipboard();
  std::lock_guard lock(c.mu);
  // The holder may open again; opens are not counted, so one close ends them all.
  if (c.open && c.holder != std::this_thread::get_id()) return FALSE;
  c.open = true;
  c.holder = std::this_thread::get_id();
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = clipboard();
  std::lock_guard lock(c.mu);
  if (!HeldByMe(c)) return FALSE;
  c.open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = clipboard();
  std::lock_guard lock(c.mu);
  if (!HeldByMe(c)) return FALSE;
  c.text.reset();
  return TRUE;
}

BOOL SetClipboardText(std::string_view text) {
  Clipboard& c = clipboard();
  std::lock_guard lock(c.mu);
  if (!HeldByMe(c)) return FALSE;
  c.text = std::string(text);
  return TRUE;
}

std::optional<std::string> GetClipboardText() {
  Clipboard& c = clipboard();
  std::lock_guard lock(c.mu);
  return c.text;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = clipboard();
  std::lock_guard lock(c.mu);
  return (format == CF_TEXT || format == CF_UNICODETEXT) && c.text.has_value() ? TRUE : FALSE;
}
