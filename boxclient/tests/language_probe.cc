// Run from a folder of the build's libraries, with or without QXLang.dll:
// writes whether the back end loaded the language library, the texts it
// gives, and every message box they showed (answered here with OK), one
// line each, then "end". Exit code 0 when it ran to its end.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "boxclient/backend_data.h"
#include "platform/ui/automation.h"

namespace {

std::vector<std::string> BackEndTexts() {
  CSHLIBBackEndData back_end;
  BOX_COLLECTION_ENTRY document{};
  document.size = 1;
  return {
      std::string("module ") + (back_end.GetLangModule() == nullptr ? "none" : "loaded"),
      "colour [" + back_end.GetColorModeText(0) + "]",
      "paper [" + back_end.GetPaperSizeText(1) + "]",
      "caption [" + back_end.GetPageCaption(3) + "]",
      "size [" + back_end.FormatDocumentSize(&document) + "]",
  };
}

}  // namespace

int main() {
  std::vector<std::string> lines;
  std::atomic<bool> done{false};
  std::thread texts([&] {
    lines = BackEndTexts();
    done = true;
  });
  std::vector<std::string> boxes;
  while (!done) {
    auto box = mfd::ui::automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(100));
    if (box.ok()) boxes.push_back("box " + box->caption + ": " + box->text);
  }
  texts.join();
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  for (const std::string& box : boxes) std::printf("%s\n", box.c_str());
  std::printf("end\n");
  return 0;
}
