#include "tests/peers/xvfb/desktop_input.h"


#include "tests/peers/xvfb/xvfb_display.h"
#include "tests/support/wait.h"

namespace mfd::test {
namespace {

// Between keys: the toolkit handles each before the next comes, as with a
// person's typing.
constexpr char kKeyDelayMs[] = "40";

}  // namespace

bool PressKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> argv{"xdotool", "key", "--delay", kKeyDelayMs};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return RunTool(argv).exit_code == 0;
}

bool TypeText(std::string_view text) {
  // xdotool reads the text in its locale's encoding, and ours is UTF-8
  // whatever locale the test runs under.
  return RunTool({"env", "LC_ALL=C.UTF-8", "xdotool", "type", "--delay", kKeyDelayMs,
                  std::string(text)})
             .exit_code == 0;
}

bool ClickAt(int x, int y, int button) {
  // By the screen's corner: a synchronous move to where the pointer already
  // is would wait for ever.
  return RunTool({"xdotool", "mousemove", "0", "0", "mousemove", "--sync", std::to_string(x),
                  std::to_string(y), "click", std::to_string(button)})
             .exit_code == 0;
}

bool DoubleClickAt(int x, int y) {
  return RunTool({"xdotool", "mousemove", "0", "0", "mousemove", "--sync", std::to_string(x),
                  std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"})
             .exit_code == 0;
}

std::string ActiveWindowTitle() {
  ToolRun run = RunTool({"xdotool", "getactivewindow", "getwindowname"});
  if (run.exit_code != 0) return {};
  while (!run.output.empty() && (run.output.back() == '\n' || run.output.back() == '\r')) run.output.pop_back();
  return run.output;
}

bool WaitUntilActive(const std::string& title, std::chrono::milliseconds limit) {
  return WaitUntil([&] { return ActiveWindowTitle() == title; }, limit, std::chrono::milliseconds(20));
}

}  // namespace mfd::test
