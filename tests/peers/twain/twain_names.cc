/*
 * Turns numeric TWAIN codes into readable text by searching one of two constant tables. Both
 * public functions hand their own table and prefix to NameIn, which builds the result as a new
 * string. The tables are separate because the two kinds of code share numbers: 1 is TWRC_FAILURE
 * in one and TWCC_BUMMER in the other.
 */
#include "tests/peers/twain/twain_names.h"

namespace mfd::test {
namespace {

struct CodeName {
  TW_UINT16 code;
  const char* name;
  const char* meaning;
};

constexpr CodeName kReturnCodes[] = {
    {TWRC_SUCCESS, "TWRC_SUCCESS", "done"},
    {TWRC_FAILURE, "TWRC_FAILURE", "failed"},
    {TWRC_CHECKSTATUS, "TWRC_CHECKSTATUS", "done, not quite as asked"},
    {TWRC_CANCEL, "TWRC_CANCEL", "cancelled"},
    {TWRC_DSEVENT, "TWRC_DSEVENT", "the source's event"},
    {TWRC_NOTDSEVENT, "TWRC_NOTDSEVENT", "not the source's event"},
    {TWRC_XFERDONE, "TWRC_XFERDONE", "transfer done"},
    {TWRC_ENDOFLIST, "TWRC_ENDOFLIST", "end of the list"},
};

// Entries are found by their code and not by position, so gaps between the codes and the order of
// the lines do not matter.
constexpr CodeName kConditions[] = {
    {TWCC_SUCCESS, "TWCC_SUCCESS", "no failure"},
    {TWCC_BUMMER, "TWCC_BUMMER", "a failure without a particular reason"},
    {TWCC_LOWMEMORY, "TWCC_LOWMEMORY", "not enough memory"},
    {TWCC_NODS, "TWCC_NODS", "no such source"},
    {TWCC_MAXCONNECTIONS, "TWCC_MAXCONNECTIONS", "the source is in use by another application"},
    {TWCC_OPERATIONERROR, "TWCC_OPERATIONERROR", "the source or its device failed"},
    {TWCC_BADCAP, "TWCC_BADCAP", "an unknown capability"},
    {TWCC_BADPROTOCOL, "TWCC_BADPROTOCOL", "an operation the source does not know"},
    {TWCC_BADVALUE, "TWCC_BADVALUE", "a value out of range"},
    {TWCC_SEQERROR, "TWCC_SEQERROR", "an operation out of sequence"},
    {TWCC_BADDEST, "TWCC_BADDEST", "an unknown destination"},
    {TWCC_CAPUNSUPPORTED, "TWCC_CAPUNSUPPORTED", "a capability the source does not support"},
    {TWCC_CAPBADOPERATION, "TWCC_CAPBADOPERATION", "an operation the capability does not allow"},
    {TWCC_CAPSEQERROR, "TWCC_CAPSEQERROR", "a capability that depends on another"},
};

// N is deduced from the array, so a new entry needs no count changed. The first match wins.
template <std::size_t N>
std::string NameIn(const CodeName (&table)[N], TW_UINT16 code, const char* kind) {
  for (const CodeName& entry : table) {
    if (entry.code == code) return std::string(entry.name) + " (" + entry.meaning + ")";
  }
  // An unlisted code still gives a usable line: the 0xffff that TwainHost::Condition returns for
  // an unreadable status appears as "TWCC 65535".
  return std::string(kind) + " " + std::to_string(code);
}

}  // namespace

std::string ReturnCodeName(TW_UINT16 code) { return NameIn(kReturnCodes, code, "TWRC"); }

std::string ConditionName(TW_UINT16 code) { return NameIn(kConditions, code, "TWCC"); }

}  // namespace mfd::test
