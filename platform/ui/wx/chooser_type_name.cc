/*
 * Keeps the file name proposed in a GTK Save chooser in step with the file type it shows.
 * KeepNameInShownType corrects the name once, then connects a handler that runs the same
 * FollowType step whenever the chooser's filter changes. FollowType reads the name and the shown
 * type's index from GTK, and NameOfType works out the new name from strings alone. The GTK
 * functions are looked up once and shared; unless all of them are found, the chooser is left
 * untouched.
 */
#include "platform/ui/wx/chooser_type_name.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace mfd::ui::wx {

namespace {

bool HasTailNoCase(const std::string& text, const std::string& tail) {
  // The size test must come first: std::equal reads as many characters of `text` as `tail` has,
  // from the end backwards.
  return text.size() >= tail.size() &&
         std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](char a, char b) {
           // tolower is undefined for negative values, which a plain char above 127 can be, hence
           // the casts.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// GTK's calls are found at run time since its headers are not part of the
// build.
template <typename F>
F FindGtk(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

using GetName = char* (*)(void* chooser);
using SetName = void (*)(void* chooser, const char* name);
using GetFilter = void* (*)(void* chooser);
using ListFilters = void* (*)(void* chooser);
using ListIndex = int (*)(void* list, void* data);
using Free = void (*)(void* memory);
using FreeList = void (*)(void* list);
using Notified = void (*)(void* chooser, void* property, void* data);
using Released = void (*)(void* data, void* closure);
using Connect = unsigned long (*)(void* instance, const char* signal, Notified handler, void* data,
                                  Released release, int flags);

// The GTK calls the name needs; all there or the name is left alone.
struct GtkNameCalls {
  GetName get_name = FindGtk<GetName>("gtk_file_chooser_get_current_name");
  SetName set_name = FindGtk<SetName>("gtk_file_chooser_set_current_name");
  GetFilter get_filter = FindGtk<GetFilter>("gtk_file_chooser_get_filter");
  ListFilters list_filters = FindGtk<ListFilters>("gtk_file_chooser_list_filters");
  ListIndex index = FindGtk<ListIndex>("g_slist_index");
  Free free = FindGtk<Free>("g_free");
  FreeList free_list = FindGtk<FreeList>("g_slist_free");
  Connect connect = FindGtk<Connect>("g_signal_connect_data");

  bool there() const {
    return get_name != nullptr && set_name != nullptr && get_filter != nullptr && list_filters != nullptr &&
           index != nullptr && free != nullptr && free_list != nullptr && connect != nullptr;
  }

  // The shown type, 0-based in the chooser's order (the types' order); -1
  // when none.
  int ShownType(void* chooser) const {
    void* filters = list_filters(chooser);
    const int shown = index(filters, get_filter(chooser));
    // Frees only the list cells; the filters still belong to the chooser.
    free_list(filters);
    return shown;
  }

  void FollowType(void* chooser, const ChooserFileTypes& types) const {
    const int shown = ShownType(chooser);
    // A filter that is not in the list, or no filter at all, gives -1.
    if (shown < 0) return;
    char* now = get_name(chooser);
    if (now == nullptr) return;
    const std::string name(now);
    // GTK hands over a newly allocated string, so it is released once copied.
    free(now);
    const std::string typed = NameOfType(name, types, shown);
    if (typed != name) set_name(chooser, typed.c_str());
  }
};

const GtkNameCalls& Calls() {
  // Looked up on first use and kept, including any lookup that found nothing.
  static const GtkNameCalls calls;
  return calls;
}

void OnTypeChanged(void* chooser, void* /*property*/, void* data) {
  Calls().FollowType(chooser, *static_cast<const ChooserFileTypes*>(data));
}

void ReleaseTypes(void* data, void* /*closure*/) { delete static_cast<ChooserFileTypes*>(data); }

}  // namespace

std::string ExtensionOfPattern(const std::string& pattern) {
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
  const std::string extension = pattern.substr(2);
  // Rejects further wildcards, lists and double extensions: "*.tar.gz" leaves "tar.gz", whose dot
  // makes the result empty.
  if (extension.find_first_of("*?;.[ ") != std::string::npos) return {};
  return extension;
}

std::string NameOfType(const std::string& name, const ChooserFileTypes& types, int type) {
  if (type < 0 || static_cast<std::size_t>(type) >= types.size()) return name;
  const std::string extension = ExtensionOfPattern(types[static_cast<std::size_t>(type)].second);
  if (extension.empty()) return name;
  if (name.empty() || name.front() == '.') return name;
  for (const auto& [label, pattern] : types) {
    const std::string other = ExtensionOfPattern(pattern);
    const std::string tail = "." + other;
    // The strict size test keeps at least one character of stem. With type "*.pdf" shown and
    // "*.tiff" also listed, "scan.TIFF" loses its five-character tail and becomes "scan.pdf".
    if (!other.empty() && name.size() > tail.size() && HasTailNoCase(name, tail)) {
      return name.substr(0, name.size() - tail.size()) + "." + extension;
    }
  }
  // An extension of no type is part of the name the person gave.
  if (std::filesystem::path(name).has_extension()) return name;
  return name + "." + extension;
}

void KeepNameInShownType(void* chooser, const ChooserFileTypes& types) {
  const GtkNameCalls& calls = Calls();
  if (chooser == nullptr || types.empty() || !calls.there()) return;
  calls.FollowType(chooser, types);
  // The handler gets its own copy of the types, since the caller's may be gone by then; GTK calls
  // ReleaseTypes to delete it when the connection ends.
  calls.connect(chooser, "notify::filter", &OnTypeChanged, new ChooserFileTypes(types), &ReleaseTypes, 0);
}

}  // namespace mfd::ui::wx
