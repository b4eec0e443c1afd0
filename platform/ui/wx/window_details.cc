/*
 * Turns a live window into a plain WindowDetails value that can be compared later without touching
 * the window. ReadDetails picks at most one reader by the window's class, or reads the extras of a
 * top-level window, and then takes pixels, font, caret and capture whatever the class. Pictures
 * from bitmaps, icons, clips and window surfaces all become ImageStrip values, and a strip without
 * images means there is nothing to show. Index lists such as the row and button images keep one
 * entry per item, with -1 for no image, so a position in the list names the item.
 */
#include "platform/ui/wx/window_details.h"

#include <algorithm>
#include <functional>

#include "platform/ui/caret.h"
#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/internal/gdi_table.h"
#include "platform/ui/internal/window_background.h"
#include "platform/ui/internal/window_core.h"
#include "platform/ui/internal/window_placement.h"
#include "platform/ui/menu.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/controls.h"

namespace mfd::ui::wx {
namespace {

// Images are matched by position: entry i is compared with entry i of `earlier`. An image inserted
// at the front shifts the rest, so those are then copied again unless their neighbours happen to
// look the same.
ImageStrip ReadImages(const CImageList* list, const ImageStrip* earlier) {
  ImageStrip strip;
  if (list == nullptr) return strip;
  list->GetSize(&strip.width, &strip.height);
  strip.mask = list->mask();
  const auto& images = list->images();
  strip.images.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // A match pushes the earlier ImagePixels, which shares its buffer. A later comparison of the
    // two strips then ends at the pointer test and skips the pixels.
    const bool kept = earlier != nullptr && i < earlier->images.size() && earlier->images[i].SameAs(images[i]);
    strip.images.push_back(kept ? earlier->images[i] : ImagePixels(images[i]));
  }
  return strip;
}

void ReadListView(CListCtrl& view, const ImageStrip* earlier, WindowDetails* d) {
  for (int col = 0; col < view.GetColumnCount(); ++col) {
    LVCOLUMN column;
    column.mask = LVCF_FMT | LVCF_IMAGE;
    view.GetColumn(col, &column);
    // iImage counts only when the format carries HDF_IMAGE, so a column without the flag gets -1
    // whatever index it holds.
    d->columns.push_back({view.GetColumnText(col), view.GetColumnWidth(col), column.fmt,
                          (column.fmt & HDF_IMAGE) != 0 ? column.iImage : -1});
  }
  // Only a header that exists has images; asking for it would make one.
  for (CWnd* child : view.GetChildren()) {
    if (auto* header = dynamic_cast<CHeaderCtrl*>(child)) d->header_images = ReadImages(header->GetImageList(), nullptr);
  }
  d->ex_style = view.GetExtendedStyle();
  d->focused_row = view.GetNextItem(-1, LVNI_FOCUSED);
  d->background = view.GetBkImage();
  // Only the Icon view draws its rows with the large images.
  const bool small = (view.GetStyle() & LVS_TYPEMASK) != LVS_ICON;
  // The list the current view draws with is asked for first and the other one is the fallback: a
  // report view given only a normal image list still gets its pictures from there.
  const CImageList* images = view.GetImageList(small ? LVSIL_SMALL : LVSIL_NORMAL);
  if (images == nullptr) images = view.GetImageList(small ? LVSIL_NORMAL : LVSIL_SMALL);
  d->image_list = ReadImages(images, earlier);
  // Without pictures the row indexes would point at nothing, so the walk over the rows is skipped
  // and d->images stays empty.
  if (d->image_list.images.empty()) return;
  for (int row = 0; row < view.GetItemCount(); ++row) {
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    // A row that cannot be read still adds -1, which keeps images[row] in step with the row
    // number.
    d->images.push_back(view.GetItem(&item) ? item.iImage : -1);
  }
}

// A tool bar's images, cut from the bitmaps added in the bar's bitmap size;
// light grey, the face tool bar bitmaps are drawn on, is transparent, and
// so is magenta, the key colour of the pictures drawn for tool bars here.
void ReadToolBar(CToolBarCtrl& bar, WindowDetails* d) {
  constexpr std::uint32_t kFace = 0xC0C0C0, kKey = 0xFF00FF;
  d->button_tips = bar.GetToolTips();
  const SIZE size = bar.GetBitmapSize();
  ImageStrip& strip = d->image_list;
  // The images of all added bitmaps run on in one strip: after a bitmap with 3 images, the next
  // one's first image has index 3. A bitmap that fails to load still adds its `count` blank
  // images, so the later indexes do not shift.
  for (const CToolBarCtrl::AddedBitmap& added : bar.GetAddedBitmaps()) {
    const auto bitmap = LoadBitmapResource(added.bitmap_id);
    for (int i = 0; i < added.count; ++i) {
      // The image starts as plain face colour, so whatever part the bitmap does not cover ends up
      // transparent.
      std::vector<std::uint32_t> image(static_cast<std::size_t>(size.cx) * size.cy, kFace);
      for (int y = 0; bitmap && y < std::min<int>(size.cy, bitmap->height); ++y) {
        // Image i starts at source column i * size.cx: with 16-pixel images, image 2 takes columns
        // 32 to 47. The test against the bitmap's width keeps a narrow bitmap from running on into
        // its next row.
        for (int x = 0; x < size.cx && i * size.cx + x < bitmap->width; ++x) {
          const std::uint32_t pixel = bitmap->pixels[static_cast<std::size_t>(y) * bitmap->width + i * size.cx + x];
          // The top byte is left out of the comparison. Turning magenta into the face colour lets
          // the strip's single mask cover both transparent colours.
          image[static_cast<std::size_t>(y) * size.cx + x] = (pixel & 0xFFFFFF) == kKey ? kFace : pixel;
        }
      }
      strip.images.emplace_back(std::move(image));
    }
  }
  if (strip.images.empty()) return;
  strip.width = size.cx;
  strip.height = size.cy;
  // A COLORREF holds red in its low byte while the pixels hold blue there; for this grey the two
  // orders give the same value.
  strip.mask = RGB(0xC0, 0xC0, 0xC0);  // kFace
  // A separator's iBitmap is no image index, so it gets -1 and the list keeps one entry per
  // button.
  for (int i = 0; i < bar.GetButtonCount(); ++i) {
    TBBUTTON b;
    bar.GetButton(i, &b);
    d->images.push_back((b.fsStyle & TBSTYLE_SEP) != 0 ? -1 : b.iBitmap);
  }
}

// The frames of the open clip, one image each.
void ReadAnimation(const CAnimateCtrl& control, WindowDetails* d) {
  const AnimationClip* clip = control.open_clip();
  if (clip == nullptr) return;
  // Widened before the multiplication so that large clips do not overflow int. Frame i starts at
  // frame * i: in a 10 by 4 clip, frame 2 starts at pixel 80. The clip must hold frame_count whole
  // frames.
  const auto frame = static_cast<std::ptrdiff_t>(clip->width) * clip->height;
  d->image_list.width = clip->width;
  d->image_list.height = clip->height;
  for (int i = 0; i < clip->frame_count; ++i) {
    const auto first = clip->pixels.begin() + frame * i;
    d->image_list.images.emplace_back(std::vector<std::uint32_t>(first, first + frame));
  }
  d->frame_ms = clip->frame_ms;
}

void ReadStatusBar(CStatusBarCtrl& bar, WindowDetails* d) {
  // Asked for 0 parts with no array, GetParts only answers how many panes there are.
  const int panes = bar.GetParts(0, nullptr);
  bool any = false;
  for (int i = 0; i < panes; ++i) {
    StatusPaneInfo pane;
    bar.GetPaneInfoEx(i, &pane);
    auto pixels = pane.bitmap != nullptr ? ReadBitmapPixels(pane.bitmap) : std::nullopt;
    // A pane without a readable bitmap adds an empty strip, so the index stays the pane number.
    d->pane_bitmaps.push_back(pixels ? ImageStrip{pixels->width, pixels->height, 0xFFFFFFFF,
                                                  {ImagePixels(std::move(pixels->pixels))}}
                                     : ImageStrip{});
    // has_value() still holds here although the pixels were moved out above: the move empties the
    // vector, not the optional.
    any = any || pixels.has_value();
  }
  // A bar with no bitmap in any pane ends with an empty list rather than a row of empty strips.
  if (!any) d->pane_bitmaps.clear();
}

// A node is added before its children, to both lists at once: A with child B, followed by sibling
// C, gives A, B, C. The recursion is as deep as the tree.
void ReadTree(CTreeCtrl& tree, HTREEITEM parent, WindowDetails* d) {
  for (HTREEITEM h = tree.GetChildItem(parent); h != nullptr; h = tree.GetNextSiblingItem(h)) {
    int image = -1, selected = -1;
    tree.GetItemImage(h, image, selected);
    d->images.push_back(image);
    d->selected_images.push_back(selected);
    ReadTree(tree, h, d);
  }
}

// The tool tips of the controls under `top`, from its tool tip controls.
void ReadToolTips(CWnd& top, WindowDetails* d) {
  // Both lists are filled over the whole subtree before any text is asked for, since a tool tip
  // control may come before or after the controls it serves.
  std::vector<CToolTipCtrl*> tips;
  std::vector<CWnd*> controls;
  std::function<void(CWnd&)> walk = [&](CWnd& w) {
    for (CWnd* child : w.GetChildren()) {
      if (auto* tip = dynamic_cast<CToolTipCtrl*>(child)) {
        tips.push_back(tip);
      } else {
        controls.push_back(child);
      }
      walk(*child);
    }
  };
  walk(top);
  // Each tool tip control is asked about each control. A control with text in two of them gets two
  // entries, in the order the tool tip controls were found.
  for (CToolTipCtrl* tip : tips) {
    for (CWnd* control : controls) {
      std::string text = tip->GetText(control);
      if (!text.empty()) d->tool_tips.emplace_back(control->m_hWnd, std::move(text));
    }
  }
}

ImageStrip OneImage(const Bitmap& picture, COLORREF mask = 0xFFFFFFFF) {
  ImageStrip strip;
  strip.width = picture.width;
  strip.height = picture.height;
  strip.mask = mask;
  strip.images.emplace_back(picture.pixels);
  return strip;
}

ImageStrip BitmapImage(HBITMAP bitmap) {
  auto pixels = bitmap != nullptr ? ReadBitmapPixels(bitmap) : std::nullopt;
  return pixels ? OneImage(*pixels) : ImageStrip{};
}

// An icon has no pixels of its own to read: it is drawn over a key colour
// that then stands for its transparent parts.
ImageStrip IconImage(HICON icon) {
  constexpr int kIconSize = 32;
  constexpr COLORREF kKey = RGB(0xFF, 0x00, 0xFF);
  if (icon == nullptr) return {};
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateBitmap(kIconSize, kIconSize, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, canvas);
  HBRUSH key = CreateSolidBrush(kKey);
  const RECT all{0, 0, kIconSize, kIconSize};
  // The key colour has to be down before the icon is drawn: pixels the icon leaves alone keep it
  // and so count as transparent.
  FillRect(dc, &all, key);
  const bool drawn = DrawIcon(dc, 0, 0, icon) != FALSE;
  // The canvas leaves the DC before it is read and deleted, as GDI does not delete a bitmap that
  // is still selected.
  SelectObject(dc, old);
  DeleteObject(key);
  DeleteDC(dc);
  auto pixels = ReadBitmapPixels(canvas);
  DeleteObject(canvas);
  // After a failed draw the canvas would hold little but key colour, so no image is given.
  return drawn && pixels ? OneImage(*pixels, kKey) : ImageStrip{};
}

// The order of the tests matters: a CBitmapButton is also a CButton and must be tried first. If
// its first bitmap is missing or does not load, it goes on as an ordinary button. Windows that are
// neither button nor static give their own drawn surface.
ImageStrip ReadPixels(CWnd& window) {
  if (auto* button = dynamic_cast<CBitmapButton*>(&window)) {
    auto up = button->bitmap_id(0) != 0 ? LoadBitmapResource(button->bitmap_id(0)) : std::nullopt;
    if (up) return OneImage(*up);
  }
  if (auto* button = dynamic_cast<CButton*>(&window)) {
    // What a program drew into a group box's own DC lies over its ground,
    // which stands for the parts left undrawn.
    if ((window.GetStyle() & BS_TYPEMASK) == BS_GROUPBOX) {
      auto drawn = ReadWindowPixels(window.m_hWnd);
      return drawn ? OneImage(*drawn, internal::WindowBackground(window)) : ImageStrip{};
    }
    return BitmapImage(button->GetBitmap());
  }
  if (auto* picture = dynamic_cast<CStatic*>(&window)) {
    // Statics of other types return here with no image and never reach the surface read below.
    switch (window.GetStyle() & SS_TYPEMASK) {
      case SS_ICON: return IconImage(reinterpret_cast<HICON>(picture->SendMessage(STM_GETIMAGE)));
      case SS_BITMAP: return BitmapImage(picture->GetBitmap());
      default: return {};
    }
  }
  auto surface = ReadWindowPixels(window.m_hWnd);
  return surface ? OneImage(*surface) : ImageStrip{};
}

FontDetail ReadFont(HWND hwnd) {
  FontDetail f;
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRIC metrics;
  SIZE sample{};
  // The chain stops at the first failure and leaves em_pixels at 0. The sample's size less 1 drops
  // the closing NUL, leaving 52 letters.
  if (SelectObject(dc, GetWindowFont(hwnd)) != nullptr && GetTextMetrics(dc, &metrics) &&
      GetTextExtentPoint32A(dc, kFontSample, sizeof kFontSample - 1, &sample)) {
    // The em size is the cell height without its internal leading: a height of 16 with a leading
    // of 3 gives 13.
    f.em_pixels = metrics.tmHeight - metrics.tmInternalLeading;
    f.weight = metrics.tmWeight;
    f.italic = metrics.tmItalic != 0;
    f.underline = metrics.tmUnderlined != 0;
    f.sample_width = sample.cx;
    // The font object is looked up and used under the GDI lock, and only its name is copied out.
    // The lock ends with this block, before DeleteDC.
    auto lock = internal::LockGdi();
    auto* object = internal::Find<internal::DcObject>(dc);
    if (mfd::fonts::GdiFont* font = object != nullptr ? internal::DcFont(*object) : nullptr) {
      f.family = font->family_name();
    }
  }
  DeleteDC(dc);
  return f;
}

// A submenu's items follow their entry directly, one level deeper: File 0, Open 1, Exit 1, Edit 0.
// Order and depth are enough to rebuild the tree.
void ReadMenuItems(const CMenu& menu, int depth, std::vector<MenuEntry>* out) {
  for (const CMenu::Item& item : menu.items()) {
    out->push_back({depth, item.id, item.text, item.flags});
    if (item.submenu != nullptr) ReadMenuItems(*item.submenu, depth + 1, out);
  }
}

// What a chooser would show of control `id` of a file dialog.
AddedControl ReadAdded(CWnd& dialog, int id) {
  // The kind starts as kOther and changes only for styles matched below. An id without a control
  // returns just that, so the caller still gets one entry per id.
  AddedControl added;
  added.id = id;
  CWnd* control = dialog.GetDlgItem(id);
  if (control == nullptr) return added;
  added.text = control->GetWindowText();
  added.enabled = control->IsWindowEnabled() != FALSE;
  added.shown = control->IsWindowVisible() != FALSE;
  const DWORD style = control->GetStyle();
  if (auto* button = dynamic_cast<CButton*>(control)) {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX: added.kind = AddedControl::Kind::kCheckBox; break;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: added.kind = AddedControl::Kind::kRadioButton; break;
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON: added.kind = AddedControl::Kind::kButton; break;
      default: break;
    }
    added.value = button->GetCheck();
  } else if (auto* combo = dynamic_cast<CComboBox*>(control)) {
    // A combo box with an edit field stays kOther, though its rows and selection are read all the
    // same.
    if (combo->IsDropDownList()) added.kind = AddedControl::Kind::kChoice;
    for (int row = 0; row < combo->GetCount(); ++row) added.items.push_back(combo->GetLBText(row));
    added.value = combo->GetCurSel();
  } else if (dynamic_cast<CStatic*>(control) != nullptr) {
    const DWORD type = style & SS_TYPEMASK;
    // SS_LEFT is 0, so the type is masked out and compared whole; a bit test could not find it.
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) added.kind = AddedControl::Kind::kLabel;
  } else if (dynamic_cast<CEdit*>(control) != nullptr) {
    if ((style & ES_MULTILINE) == 0) added.kind = AddedControl::Kind::kText;
  }
  return added;
}

}  // namespace

std::vector<MenuEntry> ReadMenu(const CMenu& menu) {
  std::vector<MenuEntry> out;
  ReadMenuItems(menu, 0, &out);
  return out;
}

// The first matching class wins, and the classes are tried before WS_CHILD: a list view without
// that style gets none of the top-level fields. A child of any other class passes through the
// chain with nothing added.
WindowDetails ReadDetails(CWnd& window, const ImageStrip* earlier) {
  WindowDetails d;
  if (auto* view = dynamic_cast<CListCtrl*>(&window)) {
    ReadListView(*view, earlier, &d);
  } else if (auto* bar = dynamic_cast<CToolBarCtrl*>(&window)) {
    ReadToolBar(*bar, &d);
  } else if (auto* tree = dynamic_cast<CTreeCtrl*>(&window)) {
    d.image_list = ReadImages(tree->GetImageList(TVSIL_NORMAL), earlier);
    if (!d.image_list.images.empty()) ReadTree(*tree, TVI_ROOT, &d);
  } else if (auto* clip = dynamic_cast<CAnimateCtrl*>(&window)) {
    ReadAnimation(*clip, &d);
  } else if (auto* status = dynamic_cast<CStatusBarCtrl*>(&window)) {
    ReadStatusBar(*status, &d);
  } else if ((window.GetStyle() & WS_CHILD) == 0) {
    ReadToolTips(window, &d);
    if (const CMenu* menu = window.GetMenu()) d.menu = ReadMenu(*menu);
    if ((window.GetStyle() & WS_THICKFRAME) != 0) {
      const MINMAXINFO limits = internal::TrackLimits(window);
      d.least_width = static_cast<int>(limits.ptMinTrackSize.x);
      d.least_height = static_cast<int>(limits.ptMinTrackSize.y);
    }
    if (auto* file = dynamic_cast<CFileDialog*>(&window)) {
      d.added_controls = file->has_child_template();
      for (int id : file->added_control_ids()) d.added.push_back(ReadAdded(*file, id));
      d.file_open = file->is_open_dialog();
      d.file_types = file->filters();
      // The filter index counts from 1, and 0 means none was set: 0 and 1 both give 0, and 3 gives
      // 2.
      d.file_type = std::max(file->filter_index(), 1) - 1;
      d.file_name = file->GetDlgItemText(kFileNameEditId);
      d.file_folder = file->initial_dir();
    }
    d.raises = window.core()->raises;
    d.focus_moves_taken = FocusMovesTaken();
    // A window is not its own child, so `focus` stays null when the top-level window itself has
    // the focus.
    if (CWnd* focus = CWnd::GetFocus(); focus != nullptr && window.IsChild(focus)) d.focus = focus->m_hWnd;
  }
  d.pixels = ReadPixels(window);
  d.font = ReadFont(window.m_hWnd);
  if (auto* combo = dynamic_cast<CComboBox*>(&window)) d.closed_height = combo->GetClosedHeight();
  if (auto* list = dynamic_cast<CListBox*>(&window)) d.horizontal_extent = list->GetHorizontalExtent();
  // A hidden caret, or one owned by another window, leaves d.caret empty, which differs from a
  // caret with a zero rectangle.
  if (auto caret = CurrentCaret(); caret && caret->owner == window.m_hWnd && caret->visible) {
    d.caret = {caret->rect.left, caret->rect.top, caret->rect.right, caret->rect.bottom};
  }
  d.captured = GetCapture() == window.m_hWnd;
  return d;
}

}  // namespace mfd::ui::wx
