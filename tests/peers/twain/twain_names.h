// The names of TWAIN's return and condition codes, as a person reads them in
// twainhost's lines instead of bare numbers.
#pragma once

#include <string>

#include "platform/twain/twain.h"

namespace mfd::test {

// "TWRC_CANCEL (cancelled)"; an unknown code as "TWRC 99".
std::string ReturnCodeName(TW_UINT16 code);

// "TWCC_MAXCONNECTIONS (the source is in use by another application)"; an
// unknown code as "TWCC 99".
std::string ConditionName(TW_UINT16 code);

}  // namespace mfd::test
