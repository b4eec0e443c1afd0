// Exports whose behaviour is not built yet: each answers its failure value
// and says so in the trace, never a success it did not earn.

#include "platform/win32/trace.h"
#include "printassist/printassist.h"

namespace {

int NotBuilt(const char* name, int failure) {
  mfd::Trace("printassist: %s is not available in this build", name);
  return failure;
}

}  // namespace

extern "C" {

int IsQuimbarellUser(char*, char*, char*, void*, int) { return NotBuilt("_IsQuimbarellUser@20", 0); }
int IsQuimbarellUser16(char*, char*, char*, void*, int*) {
  return NotBuilt("_IsQuimbarellUser16@20", 0);
}
int ScheduleDateTime(char*, char*, int) { return NotBuilt("_ScheduleDateTime@12", 0); }
int ScheduleDateTime16(char*, char*) { return NotBuilt("_ScheduleDateTime16@8", 0); }
int GetCurrentTimeS(char*) { return NotBuilt("_GetCurrentTimeS@4", 0); }
int GetCurrentTimePJL(char*) { return NotBuilt("_GetCurrentTimePJL@4", 0); }
int TabPrinting(int, char*, int*, int*, char*, char*, char*) {
  return NotBuilt("_TabPrinting@28", 0);
}
int GetInserterPaperSelected(int*, int*, int) { return NotBuilt("_GetInserterPaperSelected@12", 0); }

}  // extern "C"
