/*
 * Fills a dialog's captions from a language module and paints two bitmaps on it. OnInitDialog
 * loads the module into language_module_ and sets the texts from it; WM_PAINT reaches OnPaint
 * through the message map, and DrawPictures loads the bitmaps afresh for each paint. The module is
 * let go in PostNcDestroy and once more in the destructor.
 */
#include "boxclient/about_box.h"

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "common/qxlang/language_library.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_output.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"

namespace {

using namespace mfd::boxlib;  // NOLINT: the About box's resource ids

// Each assembled text holds at most 255 bytes, cut between characters.
constexpr std::size_t kMaxText = 255;
// The main picture sits this far left of the group box's centre.
constexpr int kPictureLeftShift = 25;

std::string Text(HMODULE module, UINT id) {
  std::string text;
  CSHLIBBackEndData::LoadLangString(&text, id, module);
  return text;
}

// CutUtf8 only supplies the length to keep. Callers join their texts first, so the limit applies
// to the whole line and not to each part.
std::string Capped(std::string text) {
  text.resize(mfd::win32::CutUtf8(text, kMaxText).size());
  return text;
}

// A loaded bitmap resource deleted with its owner.
class LoadedBitmap {
 public:
  // If the load fails, info_ stays zeroed and get() returns null, so callers test get() before
  // they draw.
  explicit LoadedBitmap(UINT id) : bitmap_(LoadBitmap(nullptr, id)) {
    if (bitmap_ != nullptr) GetObject(bitmap_, sizeof info_, &info_);
  }
  ~LoadedBitmap() {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
  }
  // A copy would delete the same bitmap handle a second time.
  LoadedBitmap(const LoadedBitmap&) = delete;
  LoadedBitmap& operator=(const LoadedBitmap&) = delete;

  HBITMAP get() const { return bitmap_; }
  int width() const { return info_.bmWidth; }
  int height() const { return info_.bmHeight; }

 private:
  HBITMAP bitmap_;
  BITMAP info_{};
};

}  // namespace

CSHLIBAboutBox::CSHLIBAboutBox(int mode, CWnd* parent)
    : CDialog(kAboutTemplate, parent), mode_(mode) {}

// Also covers a box that never got as far as PostNcDestroy.
CSHLIBAboutBox::~CSHLIBAboutBox() { ReleaseLanguage(); }

BOOL CSHLIBAboutBox::OnInitDialog() {
  CDialog::OnInitDialog();
  language_module_ = mfd::qxlang::LoadOrSay(m_hWnd, mfd::qxlang::kErrorNotice);
  // Leaves before any text is set, so the controls keep what the template gave them.
  if (!language_module_) return FALSE;
  const HMODULE texts = language_module_.get();
  SetWindowText(Capped(Text(texts, mode_ == 1 ? 35 : 6)));
  SetDlgItemText(kIdAboutProduct, Capped(Text(texts, 124)));
  SetDlgItemText(kIdAboutTitle, Capped(Text(texts, 357) + Text(texts, 363)));
  SetDlgItemText(kIdAboutVersion, Capped(Text(texts, 125) + "   " + Text(texts, 126)));
  SetDlgItemText(kIdAboutCopyright,
                 Capped(Text(texts, 358) + " " + Text(texts, 500) + "  " + Text(texts, 126)));
  SetDlgItemText(kIdAboutRights, Capped(Text(texts, 521)));
  SetDlgItemText(IDOK, Capped(Text(texts, 10)));
  return TRUE;
}

void CSHLIBAboutBox::PostNcDestroy() {
  ReleaseLanguage();
  CDialog::PostNcDestroy();
}

void CSHLIBAboutBox::ReleaseLanguage() { language_module_.reset(); }

// Both pictures go onto the paint DC in the dialog's client coordinates
// while painting, so that what the paint shows is what is drawn.
void CSHLIBAboutBox::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  // Without a DC there was no successful BeginPaint, so EndPaint must not be called either.
  if (dc == nullptr) return;
  DrawPictures(dc);
  EndPaint(m_hWnd, &paint);
}

// With a frame from (10, 60) to (210, 160) and an 80 by 50 picture, x is 10 + 100 - 40 - 25 = 45
// and y is 60 + (100 - 50) / 2 = 85. A banner 40 high goes to y = (60 - 40) / 2 = 10, midway
// between the client area's top and the frame.
void CSHLIBAboutBox::DrawPictures(HDC dc) {
  CWnd* area = GetDlgItem(kIdAboutPictureArea);
  if (area == nullptr) return;
  RECT frame;  // the group box in the dialog's client area
  area->GetWindowRect(&frame);
  // GetWindowRect gives screen coordinates, while the paint DC counts from the client area's
  // corner.
  ScreenToClient(&frame);
  const LoadedBitmap picture(mode_ == 1 ? kAboutTwainBitmap : kAboutStandAloneBitmap);
  // A main picture that does not load ends the drawing here, before the banner.
  if (picture.get() == nullptr) return;
  const int area_width = frame.right - frame.left;
  const int area_height = frame.bottom - frame.top;
  mfd::ui::DrawTransparentBitmap(
      dc, frame.left + area_width / 2 - picture.width() / 2 - kPictureLeftShift,
      frame.top + (area_height - picture.height()) / 2, picture.get(), kAboutTransparent);
  const LoadedBitmap banner(kAboutBannerBitmap);
  if (banner.get() == nullptr) return;
  mfd::ui::DrawTransparentBitmap(dc, frame.left, (frame.top - banner.height()) / 2, banner.get(),
                                 kAboutTransparent);
}

const MessageMap* CSHLIBAboutBox::GetMessageMap() const {
  // Built on the first call and shared by all boxes; starting from CDialog's map keeps the base
  // class's handlers.
  static const MessageMap map = MessageMapBuilder<CSHLIBAboutBox>(CDialog::GetMessageMap())
                                    .OnMessage(WM_PAINT, &CSHLIBAboutBox::OnPaint);
  return &map;
}
