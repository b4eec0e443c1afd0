// Progress bars, in place of "msctls_progress32" and the framework's
// CProgressCtrl. Positions are kept inside the range (default 0..100).
#pragma once

#include <memory>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

class CProgressCtrl : public CWnd {
 public:
  void SetRange(short lower, short upper) { SetRange32(lower, upper); }
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  // Answers the previous position.
  int SetPos(int position);
  int GetPos() const;
  int OffsetPos(int delta);
  int SetStep(int step);
  // Advances by the step, wrapping to the lower bound past the upper one.
  int StepIt();

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
