// Headers of list views: their items are the list's columns.

#include "platform/ui/controls/header_ctrl.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/controls/list_view_state.h"

namespace mfd::ui::internal {
namespace {

// The columns of the list view a header belongs to; null for a header on
// its own.
ListViewState* ListOf(const CWnd& header) {
  // A parent that is not a list view fails the cast and answers null just as no parent does, so
  // callers need one check for both.
  CWnd* parent = header.GetParent();
  return parent == nullptr ? nullptr : dynamic_cast<ListViewState*>(parent->control_state());
}

// Answers a pointer into the list's own columns, not a copy, so a write through it changes the
// column itself. With three columns, indexes 0 to 2 answer a column; -1 and 3 answer null.
Column* ItemOf(const CWnd& header, int index) {
  ListViewState* list = ListOf(header);
  if (list == nullptr || index < 0 || index >= static_cast<int>(list->columns.size())) return nullptr;
  return &list->columns[static_cast<std::size_t>(index)];
}

// Holds no items of its own: each message looks up the list view's state again and works on its
// columns, so header and list cannot disagree and nothing has to be copied between them.
class HeaderState final : public ControlState {
 public:
  // The return value says whether the message was handled, and `*result` carries the answer. A
  // failed get or set is therefore still handled: it returns true with FALSE in `*result`.
  // `wparam` is read as an index up front, but only the item messages use it.
  bool DefaultProc(CWnd& self, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    const auto index = static_cast<int>(wparam);
    switch (message) {
      case HDM_GETITEMCOUNT: {
        ListViewState* list = ListOf(self);
        *result = list == nullptr ? 0 : static_cast<LRESULT>(list->columns.size());
        return true;
      }
      case HDM_GETITEMA:
        *result = Get(self, index, reinterpret_cast<HDITEM*>(lparam)) ? TRUE : FALSE;
        return true;
      case HDM_SETITEMA:
        *result = Set(self, index, reinterpret_cast<const HDITEM*>(lparam)) ? TRUE : FALSE;
        return true;
      case HDM_SETIMAGELIST: {
        ListViewState* list = ListOf(self);
        *result = list == nullptr ? 0 : reinterpret_cast<LRESULT>(list->header_images);
        // The previous list is already in `*result`, so the pointer can be replaced now. It is
        // kept in the list view's state, which is why the parent reports the change.
        if (list != nullptr) {
          list->header_images = reinterpret_cast<CImageList*>(lparam);
          if (CWnd* parent = self.GetParent()) parent->NotifyChanged(WindowChange::kPixels);
        }
        return true;
      }
      case HDM_GETIMAGELIST: {
        ListViewState* list = ListOf(self);
        *result = list == nullptr ? 0 : reinterpret_cast<LRESULT>(list->header_images);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // Fields the mask does not name keep what the caller had in them.
  static bool Get(const CWnd& self, int index, HDITEM* out) {
    const Column* c = ItemOf(self, index);
    if (c == nullptr || out == nullptr) return false;
    if ((out->mask & HDI_WIDTH) != 0) out->cxy = c->width;
    if ((out->mask & HDI_FORMAT) != 0) out->fmt = c->format | HDF_STRING;
    if ((out->mask & HDI_IMAGE) != 0) out->iImage = c->image;
    if ((out->mask & HDI_LPARAM) != 0) out->lParam = c->data;
    if ((out->mask & HDI_TEXT) != 0 && out->pszText != nullptr && out->cchTextMax > 0) {
      // One byte is kept for the terminator: a buffer of 8 takes 7 bytes of an 11-byte heading and
      // a zero at index 7. A size of 1 gives an empty string.
      const std::size_t n = std::min<std::size_t>(c->heading.size(), static_cast<std::size_t>(out->cchTextMax - 1));
      std::memcpy(out->pszText, c->heading.data(), n);
      out->pszText[n] = '\0';
    }
    return true;
  }

  static bool Set(CWnd& self, int index, const HDITEM* in) {
    Column* c = ItemOf(self, index);
    if (c == nullptr || in == nullptr) return false;
    if ((in->mask & HDI_WIDTH) != 0) c->width = in->cxy;
    // HDF_STRING is how every item shows its text here; it is not kept.
    if ((in->mask & HDI_FORMAT) != 0) c->format = in->fmt & ~HDF_STRING;
    if ((in->mask & HDI_IMAGE) != 0) c->image = in->iImage;
    if ((in->mask & HDI_LPARAM) != 0) c->data = in->lParam;
    if ((in->mask & HDI_TEXT) != 0 && in->pszText != nullptr) c->heading = in->pszText;
    // Reported once, after all named fields are written, so whoever reacts reads the finished
    // column.
    if (CWnd* list = self.GetParent()) ColumnsChanged(*list);
    return true;
  }
};

}  // namespace

// Tells both windows that show the columns. The header is made on demand, so a list without one
// stops after its own notification.
void ColumnsChanged(CWnd& list) {
  list.NotifyChanged(WindowChange::kItems);
  list.Invalidate();
  auto* s = dynamic_cast<ListViewState*>(list.control_state());
  if (s == nullptr || s->header == nullptr) return;
  if (CWnd* header = CWnd::FromHandle(s->header)) header->NotifyChanged(WindowChange::kItems);
}

}  // namespace mfd::ui::internal

std::unique_ptr<mfd::ui::internal::ControlState> CHeaderCtrl::NewState(DWORD) {
  return std::make_unique<mfd::ui::internal::HeaderState>();
}

int CHeaderCtrl::GetItemCount() const {
  // SendMessage is not const, hence the cast; the message itself only reads.
  return static_cast<int>(const_cast<CHeaderCtrl*>(this)->SendMessage(HDM_GETITEMCOUNT));
}

BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const {
  return static_cast<BOOL>(const_cast<CHeaderCtrl*>(this)->SendMessage(
      HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CHeaderCtrl::SetItem(int index, const HDITEM* item) {
  return static_cast<BOOL>(SendMessage(HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

CImageList* CHeaderCtrl::SetImageList(CImageList* list) {
  return reinterpret_cast<CImageList*>(SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
}

CImageList* CHeaderCtrl::GetImageList() const {
  return reinterpret_cast<CImageList*>(const_cast<CHeaderCtrl*>(this)->SendMessage(HDM_GETIMAGELIST));
}

// Passes a click on in two steps: HDN_ITEMCLICK to the list view's parent, then LVN_COLUMNCLICK
// from the list view. A header without a list view has an item count of 0, so any index is refused
// here.
BOOL CHeaderCtrl::UserClick(int index) {
  CWnd* list = GetParent();
  if (list == nullptr || index < 0 || index >= GetItemCount() || (list->GetStyle() & LVS_NOSORTHEADER) != 0) {
    return FALSE;
  }
  // Taken before the first notification, because afterwards neither `list` nor this header may
  // still exist. The code after it uses only this handle and `index`.
  const HWND list_hwnd = list->m_hWnd;
  if (CWnd* owner = list->GetParent()) {
    NMHEADER nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = HDN_ITEMCLICKA;
    nm.iItem = index;
    owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  }
  // The handler may have destroyed the list.
  auto* view = dynamic_cast<CListCtrl*>(CWnd::FromHandle(list_hwnd));
  // The click was delivered, so the answer is TRUE even though the second notification has no
  // sender left.
  if (view == nullptr) return TRUE;
  NMLISTVIEW nm;
  nm.iSubItem = index;
  view->NotifyParent(&nm.hdr, LVN_COLUMNCLICK);
  return TRUE;
}
