// The discovery dialogs in real windows (the rendering backend on a virtual
// display, under a window manager), typed into and clicked as a person
// does: the IP address controls draw themselves and take the keys, the IPX
// entries keep their limits, devices move between the lists with clicks
// on buttons showing their texts and arrows, the search animation turns,
// the device-kind list reads and its button shows its picture, and the
// caller gets what was typed and chosen.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mgmthost/dialogs/check_list.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmthost/dialogs/discovery_settings_dlg.h"
#include "mgmthost/dialogs/local_discovery_dlg.h"
#include "mgmthost/dialogs/manual_selection.h"
#include "mgmthost/dialogs/network_discovery_dlg.h"
#include "mgmtshared/discoveryui/tests/address_clicks_on_screen.h"
#include "platform/com/activation.h"
#include "platform/net/local_interfaces.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/wx/tests/on_screen_test.h"
#include "platform/ui/wx/tests/self_drawn_on_screen.h"
#include "tests/peers/xvfb/window_facts.h"
#include "tests/support/focus_wait.h"
#include "tests/support/server_registration.h"
#include "tests/support/ui_test_support.h"

namespace mfd::mgmthost {
namespace {

using namespace ui::wx::on_screen;  // NOLINT: the on-screen tests' vocabulary

using DiscoveryDialogsOnScreen = OnScreenTest;

using mfd::test::WaitForFocus;

// Clicks the middle of control `id` of `dialog`.
void ClickControl(HWND dialog, int id) { ClickAt(Shown(Controls(dialog, {id})[id].first)); }

// Clicks the check box of a list view's row, at the row's left end, and
// waits until the row shows `checked`.
void ClickRowCheck(HWND list, int row, bool checked) {
  const POINT at = ScreenPointOfRow(list, row);
  ASSERT_GE(at.x, 0) << "the list shows no rows";
  const WidgetView v = Shown(list);
  ASSERT_TRUE(mfd::test::ClickAt(v.x + 10, at.y));
  ASSERT_TRUE(WaitForWidget(list, [&](const WidgetView& w) {
    return static_cast<std::size_t>(row) < w.checks.size() && (w.checks[row] != 0) == checked;
  }, std::chrono::seconds(20))) << "row " << row << " was not " << (checked ? "checked" : "cleared");
}

// Waits until a list view shows these rows' first columns.
void ExpectRows(HWND list, const std::vector<std::string>& names) {
  EXPECT_TRUE(WaitForWidget(list, [&](const WidgetView& w) { return w.items == names; }, std::chrono::seconds(20)))
      << "the list shows " << ::testing::PrintToString(ui::wx::ViewWidget(list).value_or(WidgetView{}).items);
}

// A widget's pixels on the screen.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  explicit Shot(const WidgetView& v) : Shot(v.x, v.y, v.width, v.height) {}
  Shot(int x, int y, int w, int h) : width(w), height(h), pixels(ScreenPixels(x, y, w, h)) {
    if (pixels.empty()) width = height = 0;
  }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Whether `picture` shows whole at (x, y).
  bool ShowsAt(const Bitmap& picture, int x, int y) const {
    if (x < 0 || y < 0 || x + picture.width > width || y + picture.height > height) return false;
    for (int py = 0; py < picture.height; ++py) {
      for (int px = 0; px < picture.width; ++px) {
        if (at(x + px, y + py) != (picture.pixels[static_cast<std::size_t>(py) * picture.width + px] & 0xFFFFFF)) {
          return false;
        }
      }
    }
    return true;
  }
  bool Shows(const Bitmap& picture) const {
    for (int y = 0; y + picture.height <= height; ++y) {
      for (int x = 0; x + picture.width <= width; ++x) {
        if (ShowsAt(picture, x, y)) return true;
      }
    }
    return false;
  }
};

// The contrast of two colours (0xRRGGBB), 1 (none) to 21 (black on white).
double Contrast(std::uint32_t a, std::uint32_t b) {
  auto luminance = [](std::uint32_t c) {
    auto channel = [](std::uint32_t v) {
      const double x = v / 255.0;
      return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c >> 16 & 0xFF) + 0.7152 * channel(c >> 8 & 0xFF) + 0.0722 * channel(c & 0xFF);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether an arrow picture (black ink) points up: more of its ink lies
// above its widest row (the head's wide end) than below it.
bool PointsUp(const Bitmap& picture) {
  int widest = -1, widest_ink = 0, first = -1, last = -1;
  for (int y = 0; y < picture.height; ++y) {
    int ink = 0;
    for (int x = 0; x < picture.width; ++x) ink += picture.pixels[static_cast<std::size_t>(y) * picture.width + x] == 0;
    if (ink == 0) continue;
    if (first < 0) first = y;
    last = y;
    if (ink > widest_ink) widest = y, widest_ink = ink;
  }
  return widest - first > last - widest;
}

// The enabled button shows its picture whole, after its text's ink. Both
// are read from one shot: the screen follows the enabling a moment later,
// and until then the text is drawn grey.
void ExpectTextThenPicture(HWND button, const Bitmap& picture, const std::string& text) {
  ASSERT_TRUE(WaitForWidget(button, [](const WidgetView& v) { return v.enabled; }, std::chrono::seconds(20)));
  const WidgetView v = Shown(button);
  std::string label = v.text;  // read without its Alt-key mark
  std::erase(label, '&');
  EXPECT_NE(label.find(text), std::string::npos) << "the button's label is \"" << v.text << "\"";
  int picture_x = -1, inked = 0;
  EXPECT_TRUE(Eventually([&] {
    const Shot shot(v);
    picture_x = -1;
    for (int y = 0; y + picture.height <= shot.height && picture_x < 0; ++y) {
      for (int x = 0; x + picture.width <= shot.width && picture_x < 0; ++x) {
        if (shot.ShowsAt(picture, x, y)) picture_x = x;
      }
    }
    inked = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < std::min(picture_x, shot.width); ++x) inked += Contrast(shot.at(x, y), 0xFFFFFF) >= 4.5;
    }
    return picture_x >= 0 && inked > 15;
  })) << (picture_x < 0 ? "the button shows its picture whole" : "the text shows before the picture");
}

struct Results {
  INT_PTR answer = 0;
  std::string address, name;
};

// Runs the dialog with both address kinds allowed; `driver` gets it once it
// is the active window.
Results RunOnScreen(const std::function<void(HWND)>& driver) {
  Results results;
  ui::test::RunUi<int>(
      [&] {
        CManualSelection dlg;
        dlg.m_bIPAllowed = 1;
        dlg.m_bIPXAllowed = 1;
        results.answer = dlg.DoModal();
        results.address = dlg.m_Address;
        results.name = dlg.m_Name;
        return 0;
      },
      [&] {
        auto dialog = automation::WaitForDialog(kManualSelectionDialog);
        ASSERT_TRUE(dialog);
        const WidgetView top = Shown(*dialog);
        ASSERT_TRUE(WaitUntilActive(top.text)) << top.text;
        driver(*dialog);
      },
      std::chrono::seconds(20));
  return results;
}

TEST_F(DiscoveryDialogsOnScreen, TypedIpAddressIsStored) {
  const Results r = RunOnScreen([](HWND dialog) {
    const HWND ip = Controls(dialog, {kIdIpAddress})[kIdIpAddress].first;
    // The address the program set (255.255.255.255) shows.
    ExpectDrawnOnScreen(dialog, kIdIpAddress);
    ASSERT_TRUE(WaitForWidget(ip, [](const WidgetView& v) { return v.focused; })) << "the address has no focus";
    ASSERT_TRUE(TypeText("10.1.2.3"));
    // Past the IPX entries to the name, looking where each Tab went.
    const auto controls = Controls(dialog, {kIdIpxNetwork, kIdIpxNode, kIdName});
    for (int next : {kIdIpxNetwork, kIdIpxNode, kIdName}) {
      ASSERT_TRUE(PressKeys({"Tab"}));
      ASSERT_TRUE(WaitForWidget(controls.at(next).first, [](const WidgetView& v) { return v.focused; }))
          << "Tab did not reach control " << next;
    }
    const HWND name = controls.at(kIdName).first;
    ASSERT_TRUE(TypeText("Front desk"));
    ASSERT_TRUE(WaitForWidget(name, [](const WidgetView& v) { return v.text == "Front desk"; }))
        << "the name shows " << ui::wx::ViewWidget(name)->text;
    ExpectDrawnOnScreen(dialog, kIdIpAddress);
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.address, "10.1.2.3");
  EXPECT_EQ(r.name, "Front desk");
}

// Tabs typed faster than the model answers, and typing straight after
// them: each key goes where the keys before it left the focus.
TEST_F(DiscoveryDialogsOnScreen, FastTabsAfterTheAddressReachTheName) {
  const Results r = RunOnScreen([](HWND dialog) {
    const auto controls = Controls(dialog, {kIdIpAddress, kIdIpxNetwork, kIdIpxNode, kIdName});
    ASSERT_TRUE(WaitForWidget(controls.at(kIdIpAddress).first, [](const WidgetView& v) { return v.focused; }));
    ASSERT_TRUE(TypeText("10.1.2.3"));
    ASSERT_TRUE(PressKeys({"Tab", "Tab", "Tab"}));
    ASSERT_TRUE(TypeText("Front desk"));
    const HWND name = controls.at(kIdName).first;
    ASSERT_TRUE(WaitForWidget(name, [](const WidgetView& v) { return v.focused && v.text == "Front desk"; }))
        << "the name shows " << ui::wx::ViewWidget(name)->text;
    for (int skipped : {kIdIpxNetwork, kIdIpxNode}) {
      EXPECT_EQ(ui::wx::ViewWidget(controls.at(skipped).first)->text, "") << "control " << skipped;
    }
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.address, "10.1.2.3");
  EXPECT_EQ(r.name, "Front desk");
}

TEST_F(DiscoveryDialogsOnScreen, IpxEntriesKeepTheirLimits) {
  const Results r = RunOnScreen([](HWND dialog) {
    auto controls = Controls(dialog, {kIdIpAddress, kIdIpxNetwork, kIdIpxNode, kIdName});
    ASSERT_TRUE(WaitForWidget(controls[kIdIpAddress].first, [](const WidgetView& v) { return v.focused; }));
    // One character past each limit: refused where the caret is.
    const struct {
      int id;
      const char* typed;
      const char* kept;
    } entries[] = {{kIdIpxNetwork, "0000ABCD9", "0000ABCD"},
                   {kIdIpxNode, "00112233AABBC", "00112233AABB"},
                   {kIdName, "Front desk", "Front desk"}};
    for (const auto& e : entries) {
      SCOPED_TRACE(e.id);
      ASSERT_TRUE(PressKeys({"Tab"}));
      const HWND edit = controls[e.id].first;
      ASSERT_TRUE(WaitForWidget(edit, [](const WidgetView& v) { return v.focused; }));
      ASSERT_TRUE(TypeText(e.typed));
      EXPECT_TRUE(WaitForWidget(edit, [&](const WidgetView& v) { return v.text == e.kept; }))
          << "the box shows " << ui::wx::ViewWidget(edit)->text;
    }
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.address, "0000ABCD:00112233AABB");
  EXPECT_EQ(r.name, "Front desk");
}

// One click into a full field and typing "127.0.9.1" gives that address,
// wherever the click put the caret (a digit into a full field was dropped:
// 198.0.9.1 or 198.27.0.91).
TEST_F(DiscoveryDialogsOnScreen, ManualAddressIsTypedOverAfterAClick) {
  using discoveryui::test::ClickIntoFirstFieldAndType;
  const Results r = RunOnScreen([](HWND dialog) {
    for (auto spot : discoveryui::test::kFieldSpots) {
      SCOPED_TRACE(discoveryui::test::SpotName(spot));
      EXPECT_TRUE(ClickIntoFirstFieldAndType(dialog, kIdIpAddress, kIdIpLabel, spot, "198.51.100.7",
                                             "127.0.9.1", "127.0.9.1"));
    }
    ASSERT_TRUE(PressKeys({"Tab", "Tab", "Tab"}));
    ASSERT_TRUE(TypeText("Front desk"));
    const HWND name = Controls(dialog, {kIdName})[kIdName].first;
    ASSERT_TRUE(WaitForWidget(name, [](const WidgetView& v) { return v.focused && v.text == "Front desk"; }));
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.address, "127.0.9.1");
}

struct Range {
  INT_PTR answer = 0;
  std::string from, to;
};

TEST_F(DiscoveryDialogsOnScreen, RangeAddressesAreTypedOverAfterAClick) {
  using discoveryui::test::ClickIntoFirstFieldAndType;
  for (const UINT id : {kDiscoveryCfgDialog, kLocalDiscoveryCfgDialog}) {
    SCOPED_TRACE(id);
    Range r;
    ui::test::RunUi<int>(
        [&] {
          auto keep = [&](CDiscoverySettingsDlg& dlg) {
            r.answer = dlg.DoModal();
            r.from = dlg.m_From;
            r.to = dlg.m_To;
          };
          if (id == kDiscoveryCfgDialog) {
            CMvxDiscoveryCfgDlg dlg(1, 0, 1, 1, 7, 0, "255.255.255.0", "198.51.100.3", "198.51.100.0",
                                    "198.51.100.255");
            keep(dlg);
          } else {
            CLocalDiscoveryCfgDlg dlg(1, 0, 1, 1, 0, 1, 0, "255.255.255.0", "198.51.100.3", "198.51.100.0",
                                      "198.51.100.255", 16);
            keep(dlg);
          }
          return 0;
        },
        [&] {
          auto dialog = automation::WaitForDialog(id);
          ASSERT_TRUE(dialog);
          ASSERT_TRUE(WaitUntilActive(Shown(*dialog).text));
          for (int control : {kIdFrom, kIdTo}) {
            for (auto spot : discoveryui::test::kFieldSpots) {
              SCOPED_TRACE(::testing::Message() << control << " " << discoveryui::test::SpotName(spot));
              EXPECT_TRUE(ClickIntoFirstFieldAndType(*dialog, control, kIdFromLabel, spot, "198.51.100.0",
                                                     "127.0.9.1", "127.0.9.1"));
            }
          }
          ASSERT_TRUE(PressKeys({"Return"}));
        },
        std::chrono::seconds(60));
    EXPECT_EQ(r.answer, IDOK);
    EXPECT_EQ(r.from, "127.0.9.1");
    EXPECT_EQ(r.to, "127.0.9.1");
  }
}

TEST_F(DiscoveryDialogsOnScreen, TypedRangeIsTheSearchRange) {
  for (const UINT id : {kDiscoveryCfgDialog, kLocalDiscoveryCfgDialog}) {
    SCOPED_TRACE(id);
    Range r;
    ui::test::RunUi<int>(
        [&] {
          // A range given before (10.1.2.1 - 10.1.2.9), not the local subnet.
          auto keep = [&](CDiscoverySettingsDlg& dlg) {
            r.answer = dlg.DoModal();
            r.from = dlg.m_From;
            r.to = dlg.m_To;
          };
          if (id == kDiscoveryCfgDialog) {
            CMvxDiscoveryCfgDlg dlg(1, 0, 1, 1, 7, 0, "255.255.255.0", "10.1.2.3", "10.1.2.1", "10.1.2.9");
            keep(dlg);
          } else {
            CLocalDiscoveryCfgDlg dlg(1, 0, 1, 1, 0, 1, 0, "255.255.255.0", "10.1.2.3", "10.1.2.1", "10.1.2.9", 16);
            keep(dlg);
          }
          return 0;
        },
        [&] {
          auto dialog = automation::WaitForDialog(id);
          ASSERT_TRUE(dialog);
          ASSERT_TRUE(WaitUntilActive(Shown(*dialog).text));
          // The range the program set shows.
          for (int control : {kIdFrom, kIdTo}) ExpectDrawnOnScreen(*dialog, control);
          auto controls = Controls(*dialog, {kIdFrom, kIdTo});
          TypeAddressAt(controls[kIdFrom].first, "192.168.7.10");
          TypeAddressAt(controls[kIdTo].first, "192.168.7.90");
          ASSERT_TRUE(PressKeys({"Return"}));
        },
        std::chrono::seconds(20));
    EXPECT_EQ(r.answer, IDOK);
    EXPECT_EQ(r.from, "192.168.7.10");
    EXPECT_EQ(r.to, "192.168.7.90");
  }
}

TEST_F(DiscoveryDialogsOnScreen, LocalSettingsKeepAToggledSearch) {
  INT_PTR answer = 0;
  int ipx = -1, tcpip = -1, kind_931 = -1;
  ui::test::RunUi<int>(
      [&] {
        // A caller whose devices are reached over IPX too.
        CLocalDiscoveryCfgDlg dlg(1, 0, 1, 1, 0, 1, 0, "255.255.255.0", "10.1.2.3", "10.1.2.1", "10.1.2.9", 15);
        answer = dlg.DoModal();
        ipx = dlg.m_bIpxSearch;
        tcpip = dlg.m_bTcpIpSearch;
        kind_931 = dlg.Kind(931);
        return 0;
      },
      [&] {
        auto dialog = automation::WaitForDialog(kLocalDiscoveryCfgDialog, std::chrono::seconds(20));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitUntilActive(Shown(*dialog).text, std::chrono::seconds(20)));
        const HWND box = Controls(*dialog, {kIdIpxSearch})[kIdIpxSearch].first;
        ClickAt(Shown(box), 8);
        ASSERT_TRUE(WaitForWidget(box, [](const WidgetView& v) { return v.value == 1 && v.focused; },
                                  std::chrono::seconds(20)))
            << "the click did not check the IPX search";
        ASSERT_TRUE(PressKeys({"Return"}));
      },
      std::chrono::seconds(40));
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(ipx, 1);
  EXPECT_EQ(tcpip, 1);
  EXPECT_EQ(kind_931, 1) << "the kind the caller gave";
}

// The discovery dialogs host the registered management-interface control.
class HostedDiscoveryOnScreen : public DiscoveryDialogsOnScreen {
 protected:
  void SetUp() override {
    DiscoveryDialogsOnScreen::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(mfd::test::RegisterHostedServers());
  }
};

constexpr char kLookUp[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\Discovery\\LastLookUp";

// Runs the network discovery dialog (family 3); `driver` gets it and its
// view once it is the active window. Answers what DoModal answered.
INT_PTR RunNetworkDiscovery(const std::function<void(HWND, const WidgetView&)>& driver) {
  return ui::test::RunUi<INT_PTR>(
      [&] {
        CoInitialize(nullptr);
        INT_PTR result;
        {
          CMvxDiscoveryDlg dlg;
          dlg.m_nFamily = 3;
          result = dlg.DoModal();
        }
        CoUninitialize();
        return result;
      },
      [&] {
        auto dialog = automation::WaitForDialog(discovery::kNetworkDiscoveryDialog, std::chrono::seconds(20));
        ASSERT_TRUE(dialog);
        const WidgetView top = Shown(*dialog);
        ASSERT_TRUE(WaitUntilActive(top.text, std::chrono::seconds(20)));
        driver(*dialog, top);
      },
      std::chrono::seconds(60));
}

TEST_F(HostedDiscoveryOnScreen, NetworkDiscoveryAddAndRemoveWithClicks) {
  namespace ids = discovery;
  registry::Key kept = registry::Key::Create(HKEY_CURRENT_USER, kLookUp);
  const char* const devices[][2] = {{"10.9.0.1", "Kept A"}, {"10.9.0.2", "Kept B"}};
  for (int k = 0; k < 2; ++k) {
    const std::string n = std::to_string(k);
    kept.SetString("Address" + n, devices[k][0]);
    kept.SetString("Name" + n, devices[k][1]);
    kept.SetString("Location" + n, "");
    kept.SetString("Model" + n, "");
  }
  // The pictures say which way the devices go: Add up into the monitored
  // list, Remove down out of it.
  RegisterDiscoveryDialogResources();
  const std::optional<Bitmap> pictures[] = {::LoadBitmapResource(ids::kBitmapAdd),
                                            ::LoadBitmapResource(ids::kBitmapRemove)};
  ASSERT_TRUE(pictures[0] && pictures[1]);
  EXPECT_TRUE(PointsUp(*pictures[0]));
  EXPECT_FALSE(PointsUp(*pictures[1]));
  const INT_PTR answer = RunNetworkDiscovery([&](HWND dialog, const WidgetView&) {
    auto lists = Controls(dialog, {ids::kIdMonitoredList, ids::kIdDiscoveredList});
    const HWND monitored = lists[ids::kIdMonitoredList].first;
    const HWND discovered = lists[ids::kIdDiscoveredList].first;
    ExpectRows(monitored, {"Kept A", "Kept B"});
    auto buttons = Controls(dialog, {ids::kIdAdd, ids::kIdRemove});
    // Both kept devices out to the discovered list, then B back in.
    ClickRowCheck(monitored, 0, true);
    ClickRowCheck(monitored, 1, true);
    {
      SCOPED_TRACE("Remove");
      ExpectTextThenPicture(buttons[ids::kIdRemove].first, *pictures[1], "Remove");
    }
    ClickControl(dialog, ids::kIdRemove);
    ExpectRows(monitored, {});
    ExpectRows(discovered, {"Kept A", "Kept B"});
    ClickRowCheck(discovered, 1, true);
    {
      SCOPED_TRACE("Add");
      ExpectTextThenPicture(buttons[ids::kIdAdd].first, *pictures[0], "Add");
    }
    ClickControl(dialog, ids::kIdAdd);
    ExpectRows(monitored, {"Kept B"});
    ClickControl(dialog, IDOK);
  });
  EXPECT_EQ(answer, IDOK);
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kLookUp);
  EXPECT_EQ(key.GetString("Address0"), "10.9.0.2");
  EXPECT_EQ(key.GetString("Name0"), "Kept B");
  EXPECT_EQ(key.GetString("Address1"), std::nullopt);
}

// The frames of the search animation (bitmap 139, 31 x 31 each, on
// magenta) as the dialogs draw them.
std::vector<Bitmap> AnimationFrames() {
  RegisterDiscoveryDialogResources();
  std::vector<Bitmap> frames;
  const std::optional<Bitmap> strip = ::LoadBitmapResource(discovery::kBitmapAnimation);
  if (!strip) return frames;
  constexpr int kSize = 31;
  for (int left = 0; left + kSize <= strip->width; left += kSize) {
    Bitmap frame{kSize, kSize, {}};
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) frame.pixels.push_back(strip->pixels[static_cast<std::size_t>(y) * strip->width + left + x]);
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// The frame showing at the shot's top left (its pixels other than the mask
// colour all there; the most inked one when several match), -1 for none.
int FrameShown(const Shot& shot, const std::vector<Bitmap>& frames) {
  constexpr std::uint32_t kMask = 0xFF00FF;
  int shown = -1, most_ink = -1;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Bitmap& frame = frames[i];
    int ink = 0;
    bool matches = shot.width >= frame.width && shot.height >= frame.height;
    for (int y = 0; matches && y < frame.height; ++y) {
      for (int x = 0; matches && x < frame.width; ++x) {
        const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(y) * frame.width + x] & 0xFFFFFF;
        if (pixel == kMask) continue;
        ++ink;
        matches = shot.at(x, y) == pixel;
      }
    }
    if (matches && ink > most_ink) shown = static_cast<int>(i), most_ink = ink;
  }
  return shown;
}

TEST_F(HostedDiscoveryOnScreen, NetworkDiscoverySearchAnimationTurnsWhileSearching) {
  namespace ids = discovery;
  const std::vector<Bitmap> frames = AnimationFrames();
  ASSERT_EQ(frames.size(), 7u);
  std::set<int> seen;
  RunNetworkDiscovery([&](HWND dialog, const WidgetView& top) {
    // The animation's place: control 307's top left, in the client area.
    const RECT place = Controls(dialog, {ids::kIdAnimationFrame})[ids::kIdAnimationFrame].second;
    auto shown = [&] { return FrameShown(Shot(top.client_x + place.left, top.client_y + place.top, 32, 32), frames); };
    EXPECT_TRUE(Eventually([&] { return shown() == 0; })) << "the idle picture before a search";
    // No search settings are stored: the search sends nothing and
    // collects after three seconds.
    ClickControl(dialog, ids::kIdStart);
    ASSERT_TRUE(WaitForWidget(Controls(dialog, {IDCANCEL})[IDCANCEL].first,
                              [](const WidgetView& v) { return !v.enabled; }, std::chrono::seconds(20)))
        << "the search did not begin";
    auto searching = [&] {
      auto enabled = automation::IsEnabled(dialog, IDCANCEL);
      return enabled.ok() && !*enabled;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.size() < 5 && std::chrono::steady_clock::now() < limit && searching()) {
      seen.insert(shown());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(Eventually([&] { return shown() == 0; })) << "the idle picture after the search";
    ClickControl(dialog, IDCANCEL);
  });
  seen.erase(-1);
  seen.erase(0);
  EXPECT_GE(seen.size(), 2u) << "moving frames shown during the search";
}

TEST_F(HostedDiscoveryOnScreen, LocalDiscoveryTypedDeviceIsChosen) {
  namespace ids = discovery;
  if (!mfd::net::PrimaryIpv4Interface()) GTEST_SKIP() << "no network interface: TCP/IP counts as not installed";
  std::string address, name;
  const INT_PTR answer = ui::test::RunUi<INT_PTR>(
      [&] {
        CoInitialize(nullptr);
        INT_PTR result;
        {
          CDiscoveryLocal dlg;
          dlg.m_nCaller = 16;
          result = dlg.DoModal();
          address = dlg.m_strAddress;
          name = dlg.m_strName;
        }
        CoUninitialize();
        return result;
      },
      [&] {
        auto dialog = automation::WaitForDialog(ids::kLocalDiscoveryDialog, std::chrono::seconds(20));
        ASSERT_TRUE(dialog);
        const std::string title = Shown(*dialog).text;
        ASSERT_TRUE(WaitUntilActive(title, std::chrono::seconds(20)));
        // A device typed into Manual Selection: the address, Tab to the
        // name, Return.
        const HWND manual_button = Controls(*dialog, {ids::kIdManual})[ids::kIdManual].first;
        ClickAt(Shown(manual_button));
        auto manual = automation::WaitForDialog(kManualSelectionDialog, std::chrono::seconds(20));
        ASSERT_TRUE(manual);
        ASSERT_TRUE(WaitUntilActive(Shown(*manual).text, std::chrono::seconds(20)));
        auto fields = Controls(*manual, {kIdIpAddress, kIdIpxNetwork, kIdIpxNode, kIdName});
        ASSERT_TRUE(WaitForFocus(fields[kIdIpAddress].first)) << "the address has no focus";
        ASSERT_TRUE(TypeText("127.0.27.9"));
        // The IPX entries take part only where IPX is installed.
        for (int next : {kIdIpxNetwork, kIdIpxNode, kIdName}) {
          if (auto enabled = automation::IsEnabled(*manual, next); !enabled || !*enabled) continue;
          ASSERT_TRUE(PressKeys({"Tab"}));
          ASSERT_TRUE(WaitForFocus(fields[next].first)) << "Tab did not reach control " << next;
        }
        ASSERT_TRUE(TypeText("Front desk"));
        ASSERT_TRUE(WaitForWidget(
            fields[kIdName].first, [](const WidgetView& v) { return v.text == "Front desk"; }, std::chrono::seconds(20)));
        ASSERT_TRUE(PressKeys({"Return"}));
        // Back in the dialog, the focus where it was; the new row picked
        // with the mouse, Return.
        ASSERT_TRUE(WaitUntilActive(title, std::chrono::seconds(20)));
        EXPECT_TRUE(WaitForFocus(manual_button)) << "no focus after Manual Selection";
        const HWND list = Controls(*dialog, {ids::kIdDiscoveredList})[ids::kIdDiscoveredList].first;
        ExpectRows(list, {"Front desk"});
        const POINT row = ScreenPointOfRow(list, 0);
        ASSERT_TRUE(mfd::test::ClickAt(row.x, row.y));
        ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& v) { return v.selection == 0; }, std::chrono::seconds(20)));
        const HWND ok = Controls(*dialog, {IDOK})[IDOK].first;
        ASSERT_TRUE(WaitForWidget(ok, [](const WidgetView& v) { return v.enabled; }, std::chrono::seconds(20)));
        ASSERT_TRUE(PressKeys({"Return"}));
      },
      std::chrono::seconds(60));
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(address, "127.0.27.9");
  EXPECT_EQ(name, "Front desk");
}

// What the model's list and button hold now.
struct KindList {
  HWND rows_window = nullptr;
  int indent = 0, row_height = 0;
  bool dialog_font = false;
  std::vector<Bitmap> boxes;  // each row's check box
  HWND button = nullptr;
  std::optional<Bitmap> button_picture;
};

KindList ReadKindList(HWND dialog, CLocalDiscoveryCfgDlg& dlg) {
  KindList k;
  EXPECT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
    CCheckList* list = dlg.kind_list();
    k.rows_window = list->control()->m_hWnd;
    k.indent = list->indent();
    k.row_height = list->row_height();
    k.dialog_font = list->font() == mfd::ui::GetWindowFont(w.m_hWnd);
    for (int i = 0; i < list->item_count(); ++i) {
      if (auto box = mfd::ui::ReadBitmapPixels(list->BitmapFor(list->GetCheck(i)))) k.boxes.push_back(*box);
    }
    auto* button = static_cast<CButton*>(w.GetDlgItem(kIdDevicesButton));
    k.button = button->m_hWnd;
    k.button_picture = mfd::ui::ReadBitmapPixels(button->GetBitmap());
  }).ok());
  return k;
}

// Every row of the list shows its check box whole and its text in a colour
// that reads on the list's ground; the button shows its picture whole.
void ExpectKindListReads(HWND dialog, CLocalDiscoveryCfgDlg& dlg) {
  const KindList k = ReadKindList(dialog, dlg);
  ASSERT_FALSE(k.boxes.empty());
  ASSERT_TRUE(k.button_picture);
  EXPECT_TRUE(k.dialog_font) << "the list is drawn in the dialog's font";
  const WidgetView rows = Shown(k.rows_window);
  const std::uint32_t ground = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
  constexpr int kBoxLeft = 5;
  std::vector<int> box_tops;
  Eventually([&] {
    const Shot shot(rows);
    box_tops.clear();
    for (int y = 0; y < shot.height && box_tops.size() < k.boxes.size(); ++y) {
      if (shot.ShowsAt(k.boxes[box_tops.size()], kBoxLeft, y)) box_tops.push_back(y);
    }
    return box_tops.size() == k.boxes.size();
  });
  ASSERT_EQ(box_tops.size(), k.boxes.size()) << "rows whose check box shows whole";
  const Shot shot(rows);
  for (std::size_t row = 0; row < box_tops.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // The text band beside the box, the height of a row around it.
    const int top = std::max(0, box_tops[row] + k.boxes[row].height / 2 - k.row_height / 2);
    const int bottom = std::min(shot.height, top + k.row_height);
    double best = 1;
    int inked = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = kBoxLeft + k.indent; x < shot.width; ++x) {
        if (shot.at(x, y) == ground) continue;
        ++inked;
        best = std::max(best, Contrast(shot.at(x, y), ground));
      }
    }
    EXPECT_GT(inked, 20) << "the row shows text";
    EXPECT_GE(best, 4.5) << "the text's colour reads on the list's ground";
  }
  const WidgetView button = Shown(k.button);
  EXPECT_TRUE(Eventually([&] { return Shot(button).Shows(*k.button_picture); }))
      << "the button shows its picture whole";
}

TEST_F(DiscoveryDialogsOnScreen, DeviceKindListReadsCollapsedAndExpanded) {
  std::atomic<CLocalDiscoveryCfgDlg*> shown{nullptr};
  ui::test::RunUi<int>(
      [&] {
        // Caller code 11: one summary entry, four when expanded.
        CLocalDiscoveryCfgDlg dlg(1, 0, 1, 1, 1, 1, 0, "255.255.255.0", "10.1.2.3", "10.1.2.1", "10.1.2.9", 11);
        shown = &dlg;
        dlg.DoModal();
        return 0;
      },
      [&] {
        auto dialog = automation::WaitForDialog(kLocalDiscoveryCfgDialog, std::chrono::seconds(20));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitUntilActive(Shown(*dialog).text, std::chrono::seconds(20)));
        {
          SCOPED_TRACE("collapsed");
          ExpectKindListReads(*dialog, *shown.load());
        }
        // The person expands the list with the button.
        const HWND first_rows = ReadKindList(*dialog, *shown.load()).rows_window;
        ClickAt(Shown(Controls(*dialog, {kIdDevicesButton})[kIdDevicesButton].first));
        ASSERT_TRUE(Eventually([&] {
          const KindList k = ReadKindList(*dialog, *shown.load());
          return k.rows_window != first_rows && k.boxes.size() == 4;
        })) << "the click did not expand the list";
        {
          SCOPED_TRACE("expanded");
          ExpectKindListReads(*dialog, *shown.load());
        }
        ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
      },
      std::chrono::seconds(60));
}

// The printer-address look-up's settings (caller codes 0 to 2) refused OK
// with 932 whatever was ticked: every entry shown, ticked with the mouse,
// is read back and OK is taken.
TEST_F(DiscoveryDialogsOnScreen, PrinterAddressKindsTickedWithTheMouseAreTaken) {
  std::atomic<CLocalDiscoveryCfgDlg*> shown{nullptr};
  INT_PTR answer = 0;
  int kind_831 = -1, kind_109 = -1;
  ui::test::RunUi<int>(
      [&] {
        CLocalDiscoveryCfgDlg dlg(1, 0, 1, 1, 0, 0, 0, "255.255.255.0", "10.1.2.3", "10.1.2.1", "10.1.2.9", 2);
        shown = &dlg;
        answer = dlg.DoModal();
        kind_831 = dlg.Kind(831);
        kind_109 = dlg.Kind(109);
        return 0;
      },
      [&] {
        auto dialog = automation::WaitForDialog(kLocalDiscoveryCfgDialog, std::chrono::seconds(20));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitUntilActive(Shown(*dialog).text, std::chrono::seconds(20)));
        const HWND first_rows = ReadKindList(*dialog, *shown.load()).rows_window;
        ClickAt(Shown(Controls(*dialog, {kIdDevicesButton})[kIdDevicesButton].first));
        KindList k;
        ASSERT_TRUE(Eventually([&] {
          k = ReadKindList(*dialog, *shown.load());
          return k.rows_window != first_rows && k.boxes.size() == 2;
        })) << "the click did not expand the list";
        const WidgetView rows = Shown(k.rows_window);
        for (int row = 0; row < 2; ++row) {
          const int box_x = rows.x + 5 + k.boxes[static_cast<std::size_t>(row)].width / 2;
          ASSERT_TRUE(mfd::test::ClickAt(box_x, rows.y + row * k.row_height + k.row_height / 2));
          ASSERT_TRUE(Eventually([&] {
            int state = -1;
            (void)automation::OnWindowThread(*dialog, [&](CWnd&) { state = shown.load()->kind_list()->GetCheck(row); });
            return state == 1;
          })) << "row " << row << " was not ticked";
          // Far from the boxes, so the next click is no double-click.
          ClickAt(Shown(Controls(*dialog, {kIdNetworkGroup})[kIdNetworkGroup].first), 5, 5);
        }
        ClickAt(Shown(Controls(*dialog, {IDOK})[IDOK].first));
      },
      std::chrono::seconds(60));
  EXPECT_EQ(answer, IDOK) << "OK was refused";
  EXPECT_EQ(kind_831, 1);
  EXPECT_EQ(kind_109, 1);
}

// Where a person sees the window titled `title`, once mapped; its X window
// in *window.
std::optional<mfd::test::ScreenPlace> ScreenPlaceOf(const std::string& title, unsigned long* window) {
  *window = mfd::test::FindXWindow(title, std::chrono::seconds(20));
  return *window != 0 ? mfd::test::PlaceOnScreen(*window) : std::nullopt;
}

// Kept above `owner` (WM_TRANSIENT_FOR) and centred on it.
void ExpectStandsOver(const std::string& title, const std::string& owner_title) {
  unsigned long window = 0, owner = 0;
  const auto place = ScreenPlaceOf(title, &window);
  const auto owner_place = ScreenPlaceOf(owner_title, &owner);
  ASSERT_TRUE(place && owner_place) << title << " over " << owner_title;
  EXPECT_EQ(mfd::test::TransientFor(window), owner) << title << " is not kept above " << owner_title;
  EXPECT_NEAR(place->x + place->width / 2, owner_place->x + owner_place->width / 2, 1) << title;
  EXPECT_NEAR(place->y + place->height / 2, owner_place->y + owner_place->height / 2, 1) << title;
}

// Manual Selection and the duplicate's message box come over the network
// discovery dialog that opened them, never behind it or in a corner.
TEST_F(HostedDiscoveryOnScreen, ManualSelectionAndItsMessageBoxStandOverTheDialog) {
  namespace ids = discovery;
  if (!mfd::net::PrimaryIpv4Interface()) GTEST_SKIP() << "no network interface: TCP/IP counts as not installed";
  registry::Key kept = registry::Key::Create(HKEY_CURRENT_USER, kLookUp);
  kept.SetString("Address0", "10.9.0.1");
  kept.SetString("Name0", "Kept A");
  kept.SetString("Location0", "");
  kept.SetString("Model0", "");
  const INT_PTR answer = RunNetworkDiscovery([&](HWND dialog, const WidgetView& top) {
    const std::string& title = top.text;
    ClickControl(dialog, ids::kIdManual);
    auto manual = automation::WaitForDialog(kManualSelectionDialog, std::chrono::seconds(20));
    ASSERT_TRUE(manual);
    const std::string manual_title = Shown(*manual).text;
    ASSERT_TRUE(WaitUntilActive(manual_title, std::chrono::seconds(20)));
    ExpectStandsOver(manual_title, title);
    // The device the list already holds, typed again.
    auto fields = Controls(*manual, {kIdIpAddress, kIdIpxNetwork, kIdIpxNode, kIdName});
    ASSERT_TRUE(WaitForFocus(fields[kIdIpAddress].first)) << "the address has no focus";
    ASSERT_TRUE(TypeText("10.9.0.1"));
    for (int next : {kIdIpxNetwork, kIdIpxNode, kIdName}) {
      if (auto enabled = automation::IsEnabled(*manual, next); !enabled || !*enabled) continue;
      ASSERT_TRUE(PressKeys({"Tab"}));
      ASSERT_TRUE(WaitForFocus(fields[next].first)) << "Tab did not reach control " << next;
    }
    ASSERT_TRUE(TypeText("Kept A"));
    ASSERT_TRUE(WaitForWidget(
        fields[kIdName].first, [](const WidgetView& v) { return v.text == "Kept A"; }, std::chrono::seconds(20)));
    ASSERT_TRUE(PressKeys({"Return"}));
    auto box = automation::WaitForMessageBox(std::chrono::seconds(20));
    ASSERT_TRUE(box);
    ASSERT_FALSE(box->caption.empty());
    Shown(box->hwnd);
    ASSERT_TRUE(WaitUntilActive(box->caption, std::chrono::seconds(20)));
    ExpectStandsOver(box->caption, title);
    ASSERT_TRUE(PressKeys({"Return"}));
    ASSERT_TRUE(automation::WaitForWindowGone(box->hwnd, std::chrono::seconds(20)));
    ASSERT_TRUE(WaitUntilActive(title, std::chrono::seconds(20)));
    ASSERT_TRUE(PressKeys({"Escape"}));
  });
  EXPECT_EQ(answer, IDCANCEL);
}

}  // namespace
}  // namespace mfd::mgmthost
