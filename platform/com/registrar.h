// Registration: ATL's registrar scripts (.rgs) and type-library
// registration, in place of the ATL registrar and RegisterTypeLib /
// UnRegisterTypeLib.
//
// Script form (keywords and type letters in any case):
//   HKCR                                     root: HKCR, HKCU, HKLM or the
//   {                                        long HKEY_... names
//     NoRemove CLSID                         never removed
//     {
//       ForceRemove {...} = s 'mgt Class'    replaced whole on registration,
//       {                                    removed whole on removal
//         InprocServer32 = s '%MODULE%'      default value
//         {
//           val ThreadingModel = s 'Apartment'   named value
//         }
//         'Programmable'                     a key without value
//         Delete OldKey                      deleted on registration
//       }
//     }
//   }
// Values: s 'text' (REG_SZ), d 'number' (REG_DWORD, decimal or 0x hex),
// b 'hex digits' (REG_BINARY). Names are bare words or quoted; a quote
// inside quotes is doubled. %NAME% is replaced from the replacement map
// before parsing (as the ATL registrar does), so replacement texts must
// double their quotes (EscapeScriptText); "%%" gives "%".
//
// Removal: keys are visited depth-first; a NoRemove key stays, a ForceRemove
// key goes with everything below it, any other key goes once the keys
// below it that the script names are gone and no other subkey is left; the
// named values a script sets are removed from keys that stay.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

namespace mfd::com {

struct RegistrarValue {
  std::string name;  // "" for the default value
  DWORD type = 0;    // REG_SZ, REG_DWORD or REG_BINARY
  std::string text;
  DWORD number = 0;
  std::vector<BYTE> bytes;
};

struct RegistrarKey {
  enum class Flag { kNone, kNoRemove, kForceRemove, kDelete };
  std::string name;
  Flag flag = Flag::kNone;
  std::optional<RegistrarValue> default_value;
  std::vector<RegistrarValue> values;
  std::vector<RegistrarKey> children;
};

struct RegistrarRoot {
  std::string root;  // "HKCR", "HKCU" or "HKLM"
  std::vector<RegistrarKey> keys;
};

using Replacements = std::map<std::string, std::string>;

// Parses a script after replacing %NAME% texts. Errors carry the offset
// (in the replaced text) where parsing stopped.
Result<std::vector<RegistrarRoot>> ParseRegistrarScript(std::string_view script,
                                                        const Replacements& replacements);

// Applies (`do_register`) or removes a script against the registry. Returns
// S_OK, the parse failure as E_INVALIDARG or DISP_E_EXCEPTION-free registry
// failures as REGDB_E_WRITEREGDB (the keys written before the failure stay).
HRESULT UpdateRegistryFromScript(std::string_view script, bool do_register,
                                 const Replacements& replacements);

// Doubles single quotes for use inside a quoted script text.
std::string EscapeScriptText(std::string_view text);

// A type library described by tables (in place of a .tlb resource).
struct TypeLibraryInfo {
  enum class Kind { kDual, kDispInterface, kCustom };
  struct Interface {
    const IID* iid;
    const char* name;
    Kind kind;
  };
  GUID libid;
  WORD major = 1;
  WORD minor = 0;
  LCID lcid = 0;
  std::string help;  // the library's help string
  std::vector<Interface> interfaces;
};

// Writes HKCR\TypeLib\{libid}\<major>.<minor> (default: help string) with
// \<lcid hex>\win32 = `module_path`, \FLAGS = "0", \HELPDIR = the module's
// folder, and for each dual or dispatch interface HKCR\Interface\{iid}
// (default: its name) with ProxyStubClsid32 (the automation proxy class),
// ProxyStubClsid and TypeLib (default: the libid, named value Version).
// Custom interfaces get no keys (they never cross processes).
HRESULT RegisterTypeLibrary(const TypeLibraryInfo& library, std::string_view module_path);
// Removes what RegisterTypeLibrary wrote (and TypeLib\{libid} once no other
// version is left). Missing keys are not an error.
HRESULT UnregisterTypeLibrary(const TypeLibraryInfo& library);

}  // namespace mfd::com
