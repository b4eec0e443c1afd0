#include "addressbook/viewer/about_dlg.h"

#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_output.h"

namespace mfd::bookview {
namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 0);

// Draws bitmap resource `id` with pure red left out, its top left where
// `place` (given the bitmap's size) says; nothing when it cannot be loaded.
template <class Place>
void DrawPicture(HDC dc, UINT id, Place place) {
  HBITMAP bitmap = LoadBitmap(nullptr, id);
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  const POINT at = place(info.bmWidth, info.bmHeight);
  mfd::ui::DrawTransparentBitmap(dc, at.x, at.y, bitmap, kTransparent);
  DeleteObject(bitmap);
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

// Both pictures go onto the paint DC, in the dialog's client coordinates,
// before painting ends: the picture centred in the frame, the banner
// standing on the frame.
void CViewerAboutDlg::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return;
  DrawPictures(dc);
  EndPaint(m_hWnd, &paint);
}

void CViewerAboutDlg::DrawPictures(HDC dc) {
  CWnd* frame = GetDlgItem(kIdAboutPicture);
  if (frame == nullptr) return;
  RECT frame_rect;  // in the dialog's client area
  frame->GetWindowRect(&frame_rect);
  ScreenToClient(&frame_rect);
  DrawPicture(dc, kAboutPictureBitmap, [&](int width, int height) {
    return POINT{frame_rect.left + (frame_rect.right - frame_rect.left - width) / 2,
                 frame_rect.top + (frame_rect.bottom - frame_rect.top - height) / 2};
  });
  DrawPicture(dc, kAboutBannerBitmap, [&](int, int height) {
    return POINT{frame_rect.left, frame_rect.top - height};
  });
}

const MessageMap* CViewerAboutDlg::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CViewerAboutDlg>(CDialog::GetMessageMap())
                                    .OnMessage(WM_PAINT, &CViewerAboutDlg::OnPaint);
  return &map;
}

}  // namespace mfd::bookview
