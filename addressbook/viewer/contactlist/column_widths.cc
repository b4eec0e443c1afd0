/*
 * Measures how many pixels each list column needs and divides the client width among the columns.
 * FitListColumns drives it: for each column it measures the heading and a sample of the cell texts
 * in the list's own font, then adds the cell margin. Those needs are raised to the initial widths
 * if the room allows, and FitColumnWidths turns them into final widths. That last step is plain
 * arithmetic on vectors, while the helpers before it read the list control.
 */
#include "addressbook/viewer/contactlist/column_widths.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"

namespace mfd::bookview {
namespace {

// Room a cell's text leaves on its sides, as the view draws it.
constexpr int kCellMargin = 12;

// Holds the window's device context, with the window's font selected, for as long as the object
// lives. Copying is deleted because two owners would release the same context twice.
class TextMeasure {
 public:
  explicit TextMeasure(HWND window) : window_(window), dc_(GetDC(window)) {
    // Without this the context would measure in its default font and the widths would not match
    // the drawn text.
    if (dc_ != nullptr) old_font_ = SelectObject(dc_, ui::GetWindowFont(window));
  }
  ~TextMeasure() {
    if (dc_ == nullptr) return;
    SelectObject(dc_, old_font_);
    ReleaseDC(window_, dc_);
  }
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  int Width(const std::string& text) const {
    SIZE extent{};
    // Without a device context the extent stays zero, so a column falls back on its margin and
    // initial width.
    if (dc_ != nullptr) GetTextExtentPoint32(dc_, text.c_str(), static_cast<int>(text.size()), &extent);
    return extent.cx;
  }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ old_font_ = nullptr;
};

std::string Heading(const CListCtrl& list, int column) {
  char text[256] = {};
  LVCOLUMN info;
  info.mask = LVCF_TEXT;
  info.pszText = text;
  info.cchTextMax = sizeof text;
  return list.GetColumn(column, &info) ? std::string(text) : std::string();
}

int SmallImageWidth(const CListCtrl& list) {
  const CImageList* images = list.GetImageList(LVSIL_SMALL);
  if (images == nullptr) return 0;
  int cx = 0, cy = 0;
  images->GetSize(&cx, &cy);
  return cx;
}

// The column's longest texts by bytes: the widest is among them, and a
// book of thousands of rows is not measured row by row.
std::vector<std::string> LongestTexts(const CListCtrl& list, int column) {
  constexpr std::size_t kMeasured = 16;
  std::vector<std::string> texts;
  for (int row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, column));
  const auto longer = [](const std::string& a, const std::string& b) { return a.size() > b.size(); };
  if (texts.size() > kMeasured) {
    // Only splits the 16 longest texts from the rest, in no particular order, which is cheaper
    // than a full sort.
    std::nth_element(texts.begin(), texts.begin() + kMeasured, texts.end(), longer);
    texts.resize(kMeasured);
  }
  return texts;
}

// The needs raised to the columns' initial widths, where the room holds
// those: a short list keeps the columns a person first saw.
std::vector<int> AtLeastInitial(std::vector<int> needs, int room) {
  std::vector<int> raised = needs;
  for (std::size_t i = 0; i < raised.size() && i < kInitialColumnWidths.size(); ++i) {
    raised[i] = std::max(raised[i], kInitialColumnWidths[i]);
  }
  // All or nothing: four needs of 60 rise to 153, 107, 130 and 100, 490 together. A room of 500
  // takes those, a room of 400 gets the plain needs back.
  return std::accumulate(raised.begin(), raised.end(), 0) <= room ? raised : needs;
}

}  // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& needs, int room) {
  std::vector<int> widths = needs;
  if (needs.empty()) return widths;
  const int total = std::accumulate(needs.begin(), needs.end(), 0);
  if (total <= room) {
    widths.back() += room - total;
    return widths;
  }
  std::vector<bool> settled(needs.size(), false);
  int left = std::max(room, 0);
  int open = static_cast<int>(needs.size());
  // Settling a narrow column can raise the share of the others, so passes repeat until none
  // settles. With needs 50, 200, 300 and room 400 the share is 133 and 50 settles; then 350 / 2 =
  // 175 settles nobody, and both wide columns get 175.
  for (bool changed = true; changed && open > 0;) {
    changed = false;
    const int share = left / open;
    for (std::size_t i = 0; i < needs.size(); ++i) {
      if (settled[i] || needs[i] > share) continue;
      settled[i] = true;
      left -= needs[i];
      --open;
      changed = true;
    }
  }
  for (std::size_t i = 0; i < needs.size(); ++i) {
    if (!settled[i]) widths[i] = open > 0 ? left / open : 0;
  }
  return widths;
}

void FitListColumns(CListCtrl& list) {
  const int columns = list.GetColumnCount();
  if (columns <= 0 || list.m_hWnd == nullptr) return;
  const TextMeasure measure(list.m_hWnd);
  std::vector<int> needs;
  for (int column = 0; column < columns; ++column) {
    int widest = measure.Width(Heading(list, column));
    for (const std::string& text : LongestTexts(list, column)) widest = std::max(widest, measure.Width(text));
    // The row picture is drawn in column 0, so that column alone needs room for it.
    needs.push_back(widest + kCellMargin + (column == 0 ? SmallImageWidth(list) : 0));
  }
  RECT client{};
  list.GetClientRect(&client);
  const int room = client.right - client.left;
  const std::vector<int> widths = FitColumnWidths(AtLeastInitial(needs, room), room);
  for (int column = 0; column < columns; ++column) list.SetColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}

}  // namespace mfd::bookview
