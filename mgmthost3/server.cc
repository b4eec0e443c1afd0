#include "mgmthost3/server.h"

#include "mgmthost3/classes.h"

namespace mfd::mgmthost3 {
namespace {

using mfd::com::CreateOf;
using mfd::com::ThreadingModel;

// The AppID that the RegServer switch registers. The classes' keys name
// another AppID, which nothing registers, so COM applies its defaults to
// them; the executable's name alone leads to this one.
constexpr char kAppIdScript[] = R"(
HKCR
{
  NoRemove AppID
  {
    {66977A1D-7F94-11D4-B826-009027511306} = s 'mgmthost3'
    'mgmthost3.EXE'
    {
      val AppID = s '{66977A1D-7F94-11D4-B826-009027511306}'
    }
  }
}
)";

// Both ProgIDs (no CurVer) and CLSID\{clsid}, replaced whole, served by this
// program; no Programmable and no TypeLib key.
constexpr char kPrinterConfigScript[] = R"(
HKCR
{
  'mgmthost3.MvxPrinterConfig.1' = s 'MvxPrinterConfig Class'
  {
    CLSID = s '{4C1F2C11-C939-48b4-A8E5-9EB08DA248E8}'
  }
  'mgmthost3.MvxPrinterConfig' = s 'MvxPrinterConfig Class'
  {
    CLSID = s '{4C1F2C11-C939-48b4-A8E5-9EB08DA248E8}'
  }
  NoRemove CLSID
  {
    ForceRemove {4C1F2C11-C939-48b4-A8E5-9EB08DA248E8} = s 'MvxPrinterConfig Class'
    {
      ProgID = s 'mgmthost3.MvxPrinterConfig.1'
      VersionIndependentProgID = s 'mgmthost3.MvxPrinterConfig'
      val AppID = s '{1705BE2B-FDEE-4c87-88CB-F03FC65235B0}'
      LocalServer32 = s '%MODULE%'
    }
  }
}
)";

constexpr char kDocMonScript[] = R"(
HKCR
{
  'mgmthost3.MvxDocMon.1' = s 'MvxDocMon Class'
  {
    CLSID = s '{D1D8E843-5A9A-4ad1-8B85-14897559D769}'
  }
  'mgmthost3.MvxDocMon' = s 'MvxDocMon Class'
  {
    CLSID = s '{D1D8E843-5A9A-4ad1-8B85-14897559D769}'
  }
  NoRemove CLSID
  {
    ForceRemove {D1D8E843-5A9A-4ad1-8B85-14897559D769} = s 'MvxDocMon Class'
    {
      ProgID = s 'mgmthost3.MvxDocMon.1'
      VersionIndependentProgID = s 'mgmthost3.MvxDocMon'
      val AppID = s '{1705BE2B-FDEE-4c87-88CB-F03FC65235B0}'
      LocalServer32 = s '%MODULE%'
    }
  }
}
)";

const mfd::com::ServerClass kClasses[] = {
    {&CLSID_MvxPrinterConfig, "MvxPrinterConfig Class", "mgmthost3.MvxPrinterConfig",
     "mgmthost3.MvxPrinterConfig.1", ThreadingModel::kNone, &CreateOf<CMvxPrinterConfig>,
     kPrinterConfigScript, nullptr, true},
    {&CLSID_MvxDocMon, "MvxDocMon Class", "mgmthost3.MvxDocMon", "mgmthost3.MvxDocMon.1",
     ThreadingModel::kNone, &CreateOf<CMvxDocMon>, kDocMonScript, nullptr, true},
};

using Kind = mfd::com::TypeLibraryInfo::Kind;
const mfd::com::TypeLibraryInfo kTypeLibrary{
    LIBID_mgmthost3Lib, 1, 0, 0x409, "mgmthost3 1.0 Type Library",
    {{&IID_IMvxPrinterConfig, "IMvxPrinterConfig", Kind::kDual},
     {&IID_IMvxDocMon, "IMvxDocMon", Kind::kDual}}};

// RegServer applies, UnregServer removes, in this order.
const char* const kSwitchScripts[] = {kAppIdScript, kDocMonScript, kPrinterConfigScript};

}  // namespace

mfd::mgmt::CExeModule& Mgmthost3Module() {
  static mfd::mgmt::CExeModule module({.server = {.classes = kClasses,
                                                  .type_library = &kTypeLibrary},
                                       .switch_scripts = kSwitchScripts,
                                       .run_value = "Vandrix MGMTHOST3",
                                       .trace_name = "Cmgmthost3App"});
  return module;
}

}  // namespace mfd::mgmthost3
