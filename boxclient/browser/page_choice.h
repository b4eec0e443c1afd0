// What a transfer learns from the pages it chose: the format class the
// save-as dialog offers (0, 1, 2 or 7) and the five flags it reads.
#pragma once

#include "platform/win32/types.h"

struct PageChoice {
  int chosen_pages = 0;            // ChosenPageCount
  bool all_attribute_0 = true;     // AllPagesAttribute0
  bool all_attribute_1 = true;     // AllPagesAttribute1
  bool all_attribute_2 = true;     // AllPagesAttribute2
  bool shrink_allowed = false;     // ShrinkAllowed
  bool compression_allowed = false;  // CompressionAllowed
  int format_class = 1;            // starts at 1 for a new choice
};

// Folds a page of colour mode `mode` and attribute `attribute` into
// `choice`: its format class from the class so far, and the flags.
void FoldPageIntoChoice(DWORD mode, DWORD attribute, PageChoice* choice);
