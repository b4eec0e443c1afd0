#include "faxui/about_page.h"

#include "faxui/kvqffxrc/resource_ids.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_output.h"

namespace mfd::faxui {
namespace {

struct AboutText {
  int control;
  UINT text;
};
constexpr AboutText kAboutTexts[] = {{17100, 1607}, {17101, 1605}, {17102, 1606}, {17103, 1608},
                                     {17104, 1517}, {17105, 1609}, {17106, 1610}, {17107, 1616}};
constexpr int kBannerTop = 40;     // in the group box
constexpr int kCornerOffset = 10;  // from the frame's top left

// A bitmap of the resource library, deleted when it goes.
class ResourceBitmap {
 public:
  ResourceBitmap(HMODULE module, UINT id) : bitmap_(LoadBitmap(module, id)) {
    if (bitmap_ != nullptr) GetObject(bitmap_, sizeof(info_), &info_);
  }
  ~ResourceBitmap() {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
  }
  ResourceBitmap(const ResourceBitmap&) = delete;
  ResourceBitmap& operator=(const ResourceBitmap&) = delete;
  HBITMAP get() const { return bitmap_; }
  int width() const { return info_.bmWidth; }

 private:
  HBITMAP bitmap_;
  BITMAP info_{};
};

// Draws into `window`'s own device context, released at once.
void DrawInto(HWND window, int x, int y, HBITMAP bitmap) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  ui::DrawTransparentBitmap(dc, x, y, bitmap, kAboutTransparent);
  ReleaseDC(window, dc);
}

}  // namespace

BOOL CFaxAboutPage::OnInitDialog() {
  FAXUICONTEXT* context = GetPageContext(m_hWnd);
  if (context == nullptr) return TRUE;
  for (const AboutText& text : kAboutTexts) {
    SetDlgItemString(context->resources.get(), m_hWnd, text.text, text.control);
  }
  return TRUE;
}

// The page's own painting first (its background), then the pictures over it.
void CFaxAboutPage::OnPaint() {
  PAINTSTRUCT paint;
  if (BeginPaint(m_hWnd, &paint) != nullptr) EndPaint(m_hWnd, &paint);
  if (FAXUICONTEXT* context = GetPageContext(m_hWnd)) DrawPictures(context->resources.get());
}

// The banner centred in the group box at y 40, in the group box's own
// device context; the corner picture on the page, 10 pixels into the frame.
void CFaxAboutPage::DrawPictures(HMODULE resources) {
  CWnd* group = GetDlgItem(res::kAboutGroup);
  CWnd* frame = GetDlgItem(res::kAboutFrame);
  if (group == nullptr || frame == nullptr) return;
  RECT group_rect;
  RECT frame_rect;
  group->GetWindowRect(&group_rect);
  frame->GetWindowRect(&frame_rect);
  const ResourceBitmap banner(resources, res::kAboutBannerBitmap);
  if (banner.get() != nullptr) {
    const int group_width = group_rect.right - group_rect.left;
    DrawInto(group->m_hWnd, group_width / 2 - banner.width() / 2, kBannerTop, banner.get());
  }
  const ResourceBitmap corner(resources, res::kAboutCornerBitmap);
  if (corner.get() != nullptr) {
    DrawInto(m_hWnd, frame_rect.left + kCornerOffset, frame_rect.top + kCornerOffset, corner.get());
  }
}

const MessageMap* CFaxAboutPage::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CFaxAboutPage>(CFaxPageObject::GetMessageMap())
                                    .OnMessage(WM_PAINT, &CFaxAboutPage::OnPaint);
  return &map;
}

}  // namespace mfd::faxui
