/*
 * Looks up dialog texts in a language library whose file name is one process-wide setting guarded
 * by a mutex. Load copies that name and opens the library, and the object it returns answers texts
 * by id while it holds the library. ShowTextBox goes through the same path for a single message
 * box.
 */
#include "mgmtshared/discoveryui/language_texts.h"

#include <mutex>

#include "platform/ui/message_box.h"
#include "platform/win32/resource.h"

namespace mfd::discoveryui {
namespace {

std::mutex& NameLock() {
  // Allocated once and never deleted, so it stays usable while other static objects are destroyed
  // at exit.
  static auto* mu = new std::mutex;
  return *mu;
}

std::string& LibraryName() {
  static auto* name = new std::string("KVdmlang.dll");
  return *name;
}

}  // namespace

std::optional<LanguageTexts> LanguageTexts::Load() {
  std::string name;
  {
    // The lock covers only the copy of the name; the library is loaded after it is released.
    std::lock_guard lock(NameLock());
    name = LibraryName();
  }
  win32::Library library(name);
  if (!library) return std::nullopt;
  return LanguageTexts(std::move(library));
}

std::string LanguageTexts::operator()(UINT id) const {
  return win32::LoadStringText(library_.get(), id).value_or("");
}

void SetLanguageLibraryName(std::string name) {
  std::lock_guard lock(NameLock());
  LibraryName() = std::move(name);
}

void ShowLanguageLibraryMissing(HWND owner, UINT type) {
  MessageBox(owner, "Could not Load Language Library", "", MB_OK | type);
}

void ShowTextBox(HWND owner, UINT text_id, UINT caption_id, UINT icon) {
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) {
    ShowLanguageLibraryMissing(owner);
    return;
  }
  const std::string text = (*texts)(text_id), caption = (*texts)(caption_id);
  MessageBox(owner, text, caption.c_str(), MB_OK | icon);
}

}  // namespace mfd::discoveryui
