// One directory entry as the result file carries it: fixed-width text fields
// in the process's ANSI code page, zero-filled.
#pragma once

#include <cstddef>

namespace mfd::dirquery {

struct LDAPResultNode {
  char first_name[33] = {};
  char last_name[33] = {};
  char company[65] = {};
  char department[65] = {};
  char fax_number1[129] = {};
  char fax_number2[129] = {};
  char email_address[257] = {};
  char notes[322] = {};  // never filled
  char prefix[6] = {};
  char suffix[6] = {};
  char display_name[101] = {};
  char one_touch_id[194] = {};  // never filled
};

}  // namespace mfd::dirquery
