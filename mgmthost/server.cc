/*
 * Describes the program's four COM classes and hands the description to one module object. A
 * registration script is built for each class, and the class table ties each CLSID to its creation
 * function and script. The tables keep raw pointers into the script strings, so those strings must
 * be built first and stay unchanged as long as the process runs. A new class needs a script, a row
 * in the class table, an entry among the switch scripts and its interface in the type library.
 */
#include "mgmthost/server.h"

#include <string>

#include "mgmthost/classes.h"
#include "platform/com/guid.h"

namespace mfd::mgmthost {
namespace {

using mfd::com::CreateOf;
using mfd::com::ThreadingModel;

// The AppID every class names.
constexpr char kAppId[] = "{350B98FE-DFDD-46DE-BF99-9311D5E66642}";

// The registration of one class: both ProgIDs (the version-independent one
// with CurVer) and CLSID\{clsid}, replaced whole, served by this program.
std::string ClassScript(const CLSID& clsid, const char* progid, const char* text) {
  // For "mgmthost.MvxDocMonJyr" the versioned name is "mgmthost.MvxDocMonJyr.1". Both lead to the
  // same CLSID, and CurVer under the plain name points to the versioned one.
  const std::string id = mfd::com::GuidToString(clsid);
  const std::string versioned = std::string(progid) + ".1";
  // NoRemove protects the CLSID key, which all COM classes of the machine share, when the script
  // is unregistered; only the class's own subkey is replaced or removed. %MODULE% stands for the
  // program's path, filled in when the script is applied.
  return "HKCR\n{\n"
         "  '" + versioned + "' = s '" + text + "'\n  {\n"
         "    CLSID = s '" + id + "'\n  }\n"
         "  '" + progid + "' = s '" + text + "'\n  {\n"
         "    CLSID = s '" + id + "'\n"
         "    CurVer = s '" + versioned + "'\n  }\n"
         "  NoRemove CLSID\n  {\n"
         "    ForceRemove " + id + " = s '" + text + "'\n    {\n"
         "      ProgID = s '" + versioned + "'\n"
         "      VersionIndependentProgID = s '" + progid + "'\n"
         "      ForceRemove 'Programmable'\n"
         "      LocalServer32 = s '%MODULE%'\n"
         "      val AppID = s '" + kAppId + "'\n"
         "      'TypeLib' = s '{071775E4-6FA9-41dc-BFEB-F2FEB36F8F47}'\n"
         "    }\n  }\n}\n";
}

// The four scripts are defined ahead of the tables below because objects in one source file are
// initialised in order of definition. Moved after them, c_str() would be called on strings not yet
// constructed.
const std::string kDocMonZelmarchScript = ClassScript(
    CLSID_MvxDocMonZELMARCH, "mgmthost.MvxDocMonZELMARCH", "MvxDocMonZELMARCH Class");
const std::string kPrinterConfigScript =
    ClassScript(CLSID_MvxPrinterConfigZELMARCH, "mgmthost.MvxPrinterConfigZELMARCH",
                "MvxPrinterConfigZELMARCH Class");
const std::string kDocMonQueltScript =
    ClassScript(CLSID_MvxDocMonQuelt, "mgmthost.MvxDocMonQuelt", "MvxDocMonQuelt Class");
const std::string kDocMonJyrScript =
    ClassScript(CLSID_MvxDocMonJyr, "mgmthost.MvxDocMonJyr", "MvxDocMonJyr Class");

// The ProgIDs are written out again here and must match those given to ClassScript above. The
// threading model is none because that registry value applies to in-process servers, and these
// classes are served by a program.
const mfd::com::ServerClass kClasses[] = {
    {&CLSID_MvxDocMonZELMARCH, "MvxDocMonZELMARCH Class", "mgmthost.MvxDocMonZELMARCH",
     "mgmthost.MvxDocMonZELMARCH.1", ThreadingModel::kNone, &CreateOf<CMvxDocMonZELMARCH>,
     kDocMonZelmarchScript.c_str(), nullptr, true},
    {&CLSID_MvxPrinterConfigZELMARCH, "MvxPrinterConfigZELMARCH Class",
     "mgmthost.MvxPrinterConfigZELMARCH", "mgmthost.MvxPrinterConfigZELMARCH.1",
     ThreadingModel::kNone, &CreateOf<CMvxPrinterConfigZELMARCH>, kPrinterConfigScript.c_str(),
     nullptr, true},
    {&CLSID_MvxDocMonQuelt, "MvxDocMonQuelt Class", "mgmthost.MvxDocMonQuelt",
     "mgmthost.MvxDocMonQuelt.1", ThreadingModel::kNone, &CreateOf<CMvxDocMonQuelt>,
     kDocMonQueltScript.c_str(), nullptr, true},
    {&CLSID_MvxDocMonJyr, "MvxDocMonJyr Class", "mgmthost.MvxDocMonJyr",
     "mgmthost.MvxDocMonJyr.1", ThreadingModel::kNone, &CreateOf<CMvxDocMonJyr>,
     kDocMonJyrScript.c_str(), nullptr, true},
};

using Kind = mfd::com::TypeLibraryInfo::Kind;
const mfd::com::TypeLibraryInfo kTypeLibrary{
    LIBID_mgmthostLib, 1, 0, 0x409, "mgmthost 1.0 Type Library",
    {{&IID_IMvxDocMonZELMARCH, "IMvxDocMonZELMARCH", Kind::kDual},
     {&IID_IMvxPrinterConfigZELMARCH, "IMvxPrinterConfigZELMARCH", Kind::kDual},
     {&IID_IMvxDocMonQuelt, "IMvxDocMonQuelt", Kind::kDual},
     {&IID_IMvxDocMonJyr, "IMvxDocMonJyr", Kind::kDual}}};

// RegServer and UnregServer: the AppID, then every class, in this order.
const char* const kSwitchScripts[] = {kAppIdScript, kDocMonZelmarchScript.c_str(),
                                      kPrinterConfigScript.c_str(), kDocMonQueltScript.c_str(),
                                      kDocMonJyrScript.c_str()};

}  // namespace

// The GUID must stay equal to `kAppId`, which each class's script names. The key named after the
// program file lets COM get from the executable to its AppID.
const char kAppIdScript[] = R"(
HKCR
{
  NoRemove AppID
  {
    {350B98FE-DFDD-46DE-BF99-9311D5E66642} = s 'mgmthost'
    'mgmthost.EXE'
    {
      val AppID = s '{350B98FE-DFDD-46DE-BF99-9311D5E66642}'
    }
  }
}
)";

// A function-local static is built once, by the first call, even if threads race for it. It takes
// pointers to the tables above, so it must not be called from another file's static initialiser,
// which may run before they are filled.
mfd::mgmt::CExeModule& MgmthostModule() {
  static mfd::mgmt::CExeModule module({.server = {.classes = kClasses,
                                                  .type_library = &kTypeLibrary},
                                       .switch_scripts = kSwitchScripts,
                                       .run_value = "Vandrix MGMTHOST",
                                       .trace_name = "CmgmthostApp"});
  return module;
}

}  // namespace mfd::mgmthost
