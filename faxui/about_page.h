// The About page (template 110): the only page of the device sheet and the
// last of the document sheet. Fixed texts and two pictures of the resource
// library, drawn with pure red left transparent.
#pragma once

#include "faxui/sheet_context.h"
#include "platform/ui/message_map.h"

namespace mfd::faxui {

inline constexpr COLORREF kAboutTransparent = RGB(255, 0, 0);

class CFaxAboutPage : public CFaxPageObject {
 public:
  // The eight texts into their statics.
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnPaint();
  void DrawPictures(HMODULE resources);
};

}  // namespace mfd::faxui
