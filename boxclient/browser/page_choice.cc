/*
 * Accumulates pages one call at a time: the all-pages flags only fall, the allowed flags only
 * rise, and the format class builds on the previous one, so the order of the pages can matter.
 */
#include "boxclient/browser/page_choice.h"

void FoldPageIntoChoice(DWORD mode, DWORD attribute, PageChoice* choice) {
  const int previous = choice->format_class;
  const bool previous_open = previous != 1 && previous != 2;
  int next = previous;
  if (mode == 2 || mode == 3) {
    if (attribute == 2) {
      // 1 after a class of 1, else the class so far: the class stays.
      next = previous;
      choice->all_attribute_0 = choice->all_attribute_1 = false;
    } else {
      next = previous_open ? (previous == 7 ? 7 : 0) : 2;
      (attribute == 0 ? choice->all_attribute_1 : choice->all_attribute_0) = false;
      choice->all_attribute_2 = false;
    }
  } else {
    choice->shrink_allowed = true;
    if (attribute == 2) {
      // Classes 0 and 7 are kept; from 1 or 2, mode 0 or 1 gives 7 and a mode from 4 up gives 1.
      next = previous_open ? previous : (mode == 0 || mode == 1 ? 7 : 1);
      choice->all_attribute_0 = choice->all_attribute_1 = false;
    } else {
      next = 0;
      choice->compression_allowed = true;
      (attribute == 0 ? choice->all_attribute_1 : choice->all_attribute_0) = false;
      choice->all_attribute_2 = false;
    }
  }
  choice->format_class = next;
}
