// twainhost on a virtual display with a window manager, run as a person
// runs it against the simulated box device: the browser the source shows
// is worked with the keyboard and the mouse (a box in the tree, a document
// of it in the list, Transfer, No at the question), the pages arrive in
// the --out folder as image files an image reader opens, and twainhost
// ends with 0, having said nothing on standard error.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/peers/xvfb/desktop_input.h"
#include "tests/peers/xvfb/window_facts.h"
#include "tests/peers/xvfb/window_manager.h"
#include "tests/peers/xvfb/xvfb_display.h"
#include "tests/support/page_files.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"
#include "twain/tests/twain_fixture.h"

namespace host_screen_test {

using std::chrono::seconds;

constexpr UINT kTwainBrowserTitle = 35;  // QXLang's title of the browser in TWAIN mode

// The browser's Transfer button, where the window's layout puts it: 325
// pixels in from the right and 65 up from the bottom of the client area,
// 95 x 25.
struct Button {
  int x, y, width, height;
};
Button TransferButton(const mfd::test::ScreenPlace& client) {
  return {client.x + client.width - 325, client.y + client.height - 65, 95, 25};
}

// How the button shows: not drawn yet (nothing light where its face
// goes), offered (its label dark) or greyed.
enum class Shown { kNotDrawn, kOffered, kGreyed };
Shown ButtonShown(const Button& button) {
  const std::vector<std::uint32_t> pixels =
      mfd::test::ReadScreen(button.x + 20, button.y + 7, button.width - 40, button.height - 14);
  auto all_channels = [](std::uint32_t p, auto holds) {
    return holds((p >> 16) & 0xFF) && holds((p >> 8) & 0xFF) && holds(p & 0xFF);
  };
  const bool face = std::any_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) {
    return all_channels(p, [](std::uint32_t c) { return c >= 0xD0; });
  });
  const bool dark = std::any_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) {
    return all_channels(p, [](std::uint32_t c) { return c < 0x80; });
  });
  if (!face) return Shown::kNotDrawn;
  return dark ? Shown::kOffered : Shown::kGreyed;
}

unsigned long ActiveXWindow() {
  const mfd::test::ToolRun run = mfd::test::RunTool({"xdotool", "getactivewindow"});
  return run.exit_code == 0 ? std::strtoul(run.output.c_str(), nullptr, 10) : 0;
}

// The "page FILE" lines of twainhost's output.
std::vector<std::filesystem::path> PagesPrinted(const std::string& output) {
  std::vector<std::filesystem::path> pages;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("page ", 0) == 0) pages.emplace_back(line.substr(5));
  }
  return pages;
}

// The office box 1's "Mixed" document: ten pages of black and white, grey
// and colour, as the device holds them.
TEST(TwainHostScreen, AChosenDocumentArrivesAsImagesAndTheHostEndsWithZero) {
  mfd::test::XvfbDisplay display;
  mfd::test::WindowManager manager;
  ASSERT_TRUE(display.Start() && manager.Start());
  mfd::test::BoxDevicePeer peer(std::vector<mfd::test::BoxDevicePeer::Device>{{"127.0.0.1", "office"}});
  ASSERT_TRUE(peer.running());
  twain_fixture::ListOffice(peer);
  const std::string source = twain_fixture::SourcePath();
  const std::filesystem::path pages = mfd::test::SandboxDir() / "pages";
  std::filesystem::create_directories(pages);

  auto host = std::async(std::launch::async, [&] {
    return mfd::test::RunProgram(std::filesystem::path(source).parent_path() / "twainhost",
                                 {source, "--out", pages.string()}, seconds(150));
  });
  const std::string title = twain_fixture::Text(kTwainBrowserTitle);
  [&] {
    const unsigned long browser = mfd::test::FindXWindow(title, seconds(60));
    ASSERT_NE(browser, 0u) << "the browser did not show";
    ASSERT_TRUE(mfd::test::WaitUntilActive(title, seconds(30)));
    const auto client = mfd::test::PlaceOnScreen(browser);
    ASSERT_TRUE(client);
    const Button transfer = TransferButton(*client);
    ASSERT_TRUE(mfd::test::WaitUntil([&] { return ButtonShown(transfer) != Shown::kNotDrawn; }, seconds(20)));
    ASSERT_EQ(ButtonShown(transfer), Shown::kGreyed) << "Transfer is offered before a choice";
    // The tree has the keyboard, on the device: box 1 is the next node.
    // In the list the document is typed (until the box's rows are in, the
    // typing finds none and the person types again) and Transfer clicked
    // until the question comes (a loaded display may miss a click).
    ASSERT_TRUE(mfd::test::PressKeys({"Down", "Tab"}));
    auto offered = [&] { return ButtonShown(transfer) == Shown::kOffered; };
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] {
          if (!offered()) {
            (void)mfd::test::TypeText("m");
            (void)mfd::test::WaitUntil(offered, seconds(5), std::chrono::milliseconds(100));
            return false;
          }
          (void)mfd::test::ClickAt(transfer.x + transfer.width / 2, transfer.y + transfer.height / 2);
          return mfd::test::WaitUntil([&] { return ActiveXWindow() != browser && ActiveXWindow() != 0; },
                                      seconds(8), std::chrono::milliseconds(100));
        },
        seconds(60), std::chrono::milliseconds(100)))
        << "no question after the document and Transfer were chosen";
    EXPECT_EQ(mfd::test::ActiveWindowTitle(), title);
    // No, the default: the pages are transferred and stay in the box.
    ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
  }();
  // A browser left without a choice is closed, as its close box does.
  if (testing::Test::HasFailure()) (void)mfd::test::SendCloseRequest(mfd::test::FindXWindow(title, seconds(5)));

  const mfd::test::ProgramRun run = host.get();
  ASSERT_TRUE(run.ended) << run.output << run.errors;
  if (testing::Test::HasFailure()) return;
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "") << "nothing is said on standard error, by the toolkit either";
  EXPECT_NE(run.output.find("\nenabled TWRC_SUCCESS (done)\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\npending 0\n"), std::string::npos) << run.output;
  const std::vector<std::filesystem::path> printed = PagesPrinted(run.output);
  const std::vector<std::string> formats = {"PBM", "PGM", "PPM", "PGM", "PPM",
                                            "PBM", "PGM", "PPM", "PGM", "PBM"};
  ASSERT_EQ(printed.size(), formats.size()) << run.output;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    SCOPED_TRACE(printed[i].string());
    EXPECT_EQ(printed[i], pages / ("page" + std::to_string(i + 1) + ".pnm"));
    EXPECT_EQ(mfd::test::ImageFormat(printed[i]), formats[i]);
  }
}

}  // namespace host_screen_test
