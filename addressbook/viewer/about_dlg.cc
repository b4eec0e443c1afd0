#include "addressbook/viewer/about_dlg.h"

#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_output.h"

namespace mfd::bookview {
namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 0);

// Draws `bitmap` at (x, y) of `target` with its pure red pixels left out:
// a mask of the red pixels, the red blacked out of the image, the target
// ANDed with the mask and the image ORed on.
void DrawTransparent(HDC target, int x, int y, HBITMAP bitmap) {
  BITMAP info{};
  if (GetObject(bitmap, sizeof info, &info) == 0) return;
  HDC screen = GetDC(nullptr);
  HDC image_dc = CreateCompatibleDC(screen);
  HDC mask_dc = CreateCompatibleDC(screen);
  HBITMAP mask = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
  HGDIOBJ old_image = SelectObject(image_dc, bitmap);
  HGDIOBJ old_mask = SelectObject(mask_dc, mask);
  SetBkColor(image_dc, kTransparent);
  BitBlt(mask_dc, 0, 0, info.bmWidth, info.bmHeight, image_dc, 0, 0, SRCCOPY);
  SetBkColor(image_dc, RGB(0, 0, 0));
  SetTextColor(image_dc, RGB(255, 255, 255));
  BitBlt(image_dc, 0, 0, info.bmWidth, info.bmHeight, mask_dc, 0, 0, SRCAND);
  COLORREF old_back = SetBkColor(target, RGB(255, 255, 255));
  COLORREF old_text = SetTextColor(target, RGB(0, 0, 0));
  BitBlt(target, x, y, info.bmWidth, info.bmHeight, mask_dc, 0, 0, SRCAND);
  BitBlt(target, x, y, info.bmWidth, info.bmHeight, image_dc, 0, 0, SRCPAINT);
  SetBkColor(target, old_back);
  SetTextColor(target, old_text);
  SelectObject(image_dc, old_image);
  SelectObject(mask_dc, old_mask);
  DeleteObject(mask);
  DeleteDC(image_dc);
  DeleteDC(mask_dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace

CViewerAboutDlg::CViewerAboutDlg(CWnd* parent) : CDialog(kAboutTemplate, parent) {}

BOOL CViewerAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return TRUE;
  HMODULE texts = language.get();
  SetWindowText(LanguageText(texts, 352));
  SetDlgItemText(kIdAboutProduct, LanguageText(texts, 326));
  SetDlgItemText(kIdAboutVersion, LanguageText(texts, 327));
  SetDlgItemText(kIdAboutCopyright, LanguageText(texts, 328));
  SetDlgItemText(kIdAboutVendor, LanguageText(texts, 469));
  SetDlgItemText(kIdAboutRights, LanguageText(texts, 329));
  SetDlgItemText(IDOK, LanguageText(texts, 356));
  SetDlgItemText(kIdAboutNotice, LanguageText(texts, 332) + LanguageText(texts, 360));
  return TRUE;
}

void CViewerAboutDlg::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return;
  EndPaint(m_hWnd, &paint);
  CWnd* frame = GetDlgItem(kIdAboutPicture);
  if (frame == nullptr) return;
  RECT frame_rect;
  frame->GetWindowRect(&frame_rect);
  HBITMAP picture = LoadBitmap(nullptr, kAboutPictureBitmap);
  HBITMAP banner = LoadBitmap(nullptr, kAboutBannerBitmap);
  if (picture != nullptr) {
    BITMAP info{};
    GetObject(picture, sizeof info, &info);
    RECT client;
    frame->GetClientRect(&client);
    HDC frame_dc = GetDC(frame->GetSafeHwnd());
    if (frame_dc != nullptr) {
      DrawTransparent(frame_dc, (client.right - info.bmWidth) / 2,
                      (client.bottom - info.bmHeight) / 2, picture);
      ReleaseDC(frame->GetSafeHwnd(), frame_dc);
    }
    DeleteObject(picture);
  }
  if (banner != nullptr) {
    BITMAP info{};
    GetObject(banner, sizeof info, &info);
    HDC own_dc = GetDC(m_hWnd);
    if (own_dc != nullptr) {
      DrawTransparent(own_dc, frame_rect.left, frame_rect.top - info.bmHeight, banner);
      ReleaseDC(m_hWnd, own_dc);
    }
    DeleteObject(banner);
  }
}

const MessageMap* CViewerAboutDlg::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CViewerAboutDlg>(CDialog::GetMessageMap())
                                    .OnMessage(WM_PAINT, &CViewerAboutDlg::OnPaint);
  return &map;
}

}  // namespace mfd::bookview
