// The settings table and its lookups by id.

#include "common/docmonsettings/docmon_settings.h"

namespace mfd::docmon {

// Supplies the compiled-in half of every setting: the registry value name and the fallback that
// the registry readers and writers look up by id. Both lookups below go through Find, and nothing
// changes the table after start-up. Each name is the literal name of a stored value, so renaming
// an entry leaves values already saved under the old name unread. An added entry needs
// kDocMonSettingCount raised with it: too many rows do not compile, while too few leave zeroed
// rows with id 0 and a null name, which a lookup of id 0 would then find.
const std::array<DocMonSetting, kDocMonSettingCount> DocMonSettingsTable = {{
    {1, "DocMonRefresh", 30000},
    {2, "JobsViewRefresh", 10000},
    {3, "SummaryViewRefresh", 60000},
    {4, "StartUp", 1},
    {5, "NotifyOnJobComplete", 1},
    {6, "NotifyOnJobPrivateHeld", 1},
    {7, "NotifyOnJobProofHeld", 1},
    {8, "NotifyOnJobFaxComplete", 1},
    {9, "NotifyOnJobCancelled", 1},
    {10, "NotifyOnJobUnserviceable", 1},
    {11, "NotifyOnJobFaxFailed", 1},
    {12, "NotifyOnJobInvalidHeld", 1},
    {13, "NotifyOnPrinterPaperJam", 1},
    {14, "NotifyOnPrinterOffline", 1},
    {15, "NotifyOnPrinterPaperEmpty", 1},
    {16, "NotifyOnPrinterPaperFull", 1},
    {17, "NotifyOnPrinterCoverOpen", 1},
    {18, "NotifyOnPrinterRequiresAttn", 1},
    {19, "NotifyOnPrinterTonerLow", 1},
    {20, "NotifyOnPrinterTonerEmpty", 1},
    {21, "NotifyOnPrinterWasteTonerFull", 1},
    {22, "SubmissionTimeOutInMinutes", 10},
    {23, "DocMonEnabled", 1},
    {24, "NotifyByPopup", 1},
    {25, "NotifyByAudio", 0},
    {26, "DebugCriticalSections", 0},
    {27, "PrinterInfoPosX", -1},
    {28, "PrinterInfoPosY", -1},
    {29, "PrinterInfoWidth", 0},
    {30, "PrinterInfoHeight", 0},
    {31, "SnapAllColumns", 0},
    {32, "GodMode", 0},
    {33, "AutoSummaryResize", 1},
    {34, "UseFuzzyColumnDefaults", 1},
    {35, "CurrentJobsCol0", -1},
    {36, "CurrentJobsCol1", -1},
    {37, "CurrentJobsCol2", -1},
    {38, "CurrentJobsCol3", -1},
    {39, "CurrentJobsCol4", -1},
    {40, "CurrentJobsCol5", -1},
    {41, "CurrentJobsCol6", -1},
    {42, "CurrentJobsCol7", -1},
    {43, "CurrentJobsCol8", -1},
    {44, "CurrentJobsCol9", -1},
    {45, "PrivateJobsCol0", -1},
    {46, "PrivateJobsCol1", -1},
    {47, "PrivateJobsCol2", -1},
    {48, "PrivateJobsCol3", -1},
    {49, "PrivateJobsCol4", -1},
    {50, "PrivateJobsCol5", -1},
    {51, "PrivateJobsCol6", -1},
    {52, "PrivateJobsCol7", -1},
    {53, "PrivateJobsCol8", -1},
    {54, "PrivateJobsCol9", -1},
    {55, "ProofJobsCol0", -1},
    {56, "ProofJobsCol1", -1},
    {57, "ProofJobsCol2", -1},
    {58, "ProofJobsCol3", -1},
    {59, "ProofJobsCol4", -1},
    {60, "ProofJobsCol5", -1},
    {61, "ProofJobsCol6", -1},
    {62, "ProofJobsCol7", -1},
    {63, "ProofJobsCol8", -1},
    {64, "ProofJobsCol9", -1},
    {65, "ScheduledJobsCol0", -1},
    {66, "ScheduledJobsCol1", -1},
    {67, "ScheduledJobsCol2", -1},
    {68, "ScheduledJobsCol3", -1},
    {69, "ScheduledJobsCol4", -1},
    {70, "ScheduledJobsCol5", -1},
    {71, "ScheduledJobsCol6", -1},
    {72, "ScheduledJobsCol7", -1},
    {73, "ScheduledJobsCol8", -1},
    {74, "ScheduledJobsCol9", -1},
    {75, "FaxJobsCol0", -1},
    {76, "FaxJobsCol1", -1},
    {77, "FaxJobsCol2", -1},
    {78, "FaxJobsCol3", -1},
    {79, "FaxJobsCol4", -1},
    {80, "FaxJobsCol5", -1},
    {81, "FaxJobsCol6", -1},
    {82, "FaxJobsCol7", -1},
    {83, "FaxJobsCol8", -1},
    {84, "FaxJobsCol9", -1},
    {85, "BoxJobsCol0", -1},
    {86, "BoxJobsCol1", -1},
    {87, "BoxJobsCol2", -1},
    {88, "BoxJobsCol3", -1},
    {89, "BoxJobsCol4", -1},
    {90, "BoxJobsCol5", -1},
    {91, "BoxJobsCol7", -1},
    {92, "BoxJobsCol8", -1},
    {93, "BoxJobsCol9", -1},
    {94, "DiscoveryIsVirgin", 1},
    {95, "DiscoveryTimeoutInMilliseconds", 100},
    {96, "PrinterInfoOpen", 0},
    {97, "DoIpxDiscovery", 1},
    {98, "DoIpDiscovery", 1},
    {99, "DoIpDiscoveryUseSubnet", 1},
    {100, "DoIpDiscoveryRangeFrom", 0},
    {101, "DoIpDiscoveryRangeTo", 0},
    {102, "JobActionExpirationInRefreshes", 10},
    {103, "SNMPTimeoutInHundredthOfASecond", 2000},
    {104, "SNMPRetries", 3},
    {105, "SNMPNoConnnectTimeoutInHundredthOfASecond", 1000},
    {106, "JobShowUnknownStateJobs", 0},
    {107, "MajorNetwareClientRequiredNT", 4},
    {108, "MinorNetwareClientRequiredNT", 60},
    {109, "MajorNetwareClientRequired9X", 3},
    {110, "MinorNetwareClientRequired9X", 10},
    {111, "ConnectionFailureTicks", 2},
    {112, "BoxJobsCol0Zelmarch", -1},
    {113, "BoxJobsCol1Zelmarch", -1},
    {114, "BoxJobsCol2Zelmarch", -1},
    {115, "BoxJobsCol3Zelmarch", -1},
    {116, "BoxJobsCol4Zelmarch", -1},
    {117, "BoxJobsCol5Zelmarch", -1},
    {118, "BoxJobsCol6Zelmarch", -1},
    {119, "BoxJobsCol7Zelmarch", -1},
    {120, "BoxJobsCol8Zelmarch", -1},
    {121, "BoxJobsCol9Zelmarch", -1},
}};

namespace {

// Searches by the id field and not by position, so an id below 1 or above 121 simply finds no
// entry and can never index past the array. The pointer refers into the constant table and stays
// valid for the whole run; callers must not free it.
const DocMonSetting* Find(int id) {
  for (const DocMonSetting& setting : DocMonSettingsTable) {
    // For example, id 91 matches the entry at index 90, BoxJobsCol7.
    if (setting.id == id) return &setting;
  }
  return nullptr;
}

}  // namespace

// The null for an unknown id matters to the registry code, which turns it into an empty value name
// and so reaches the key's unnamed value. The text returned is the table's own literal.
const char* GetDocMonSettingName(int id) {
  const DocMonSetting* setting = Find(id);
  return setting != nullptr ? setting->name : nullptr;
}

// GetDocMonSetting falls back to this when the key does not open or the value is missing or not 4
// bytes long. A 0 alone does not tell an unknown id from a real default of 0, such as that of id
// 25; a null name does.
std::int32_t GetDocMonSettingDefault(int id) {
  const DocMonSetting* setting = Find(id);
  return setting != nullptr ? setting->default_value : 0;
}

}  // namespace mfd::docmon
