// Walks the dialog templates that every library beside the tests exports
// (language libraries and components alike) and checks each as data.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/ui/template_check.h"
#include "platform/win32/module.h"
#include "tests/support/test_env.h"

namespace {

using mfd::ui::CheckDialogTemplate;

// Compares the whole problem list of each case, so the wording and the order of the problems count
// as well.
TEST(TemplateCheck, FindsWhatWouldGoWrongOnScreen) {
  // Both Static controls carry -1 and no repeated id is expected. The edit control ends at 40 + 60
  // = 100, exactly the dialog's width, which still counts as inside, and its lower-case class name
  // is accepted.
  const ControlResource good[] = {
      {.id = -1, .class_name = "Static", .text = "&Name:", .cx = 30, .cy = 8},
      {.id = -1, .class_name = "Static", .text = "again", .y = 10, .cx = 30, .cy = 8},
      {.id = 10, .class_name = "edit", .x = 40, .cx = 60, .cy = 12},
      {.id = 11, .class_name = "ActiveX", .y = 20, .cx = 100, .cy = 20, .clsid = "{00000000-0000-0000-0000-000000000001}"},
  };
  const ControlResource twice[] = {{.id = 10, .class_name = "Edit", .cx = 10, .cy = 10},
                                   {.id = 10, .class_name = "Button", .cx = 10, .cy = 10}};
  const ControlResource unknown[] = {{.id = 10, .class_name = "RichEdit20A", .cx = 10, .cy = 10},
                                     {.id = 11, .class_name = "ActiveX", .cx = 10, .cy = 10}};
  // The first ends at 90 + 20 = 110, past the width of 100; the second starts one unit above the
  // top.
  const ControlResource outside[] = {{.id = 10, .class_name = "Edit", .x = 90, .cx = 20, .cy = 10},
                                     {.id = 11, .class_name = "Edit", .y = -1, .cx = 10, .cy = 10}};
  // The good template has control 10 but no 12, so one problem is expected.
  const int bound[] = {10, 12};
  struct Case {
    const char* what;
    std::span<const ControlResource> controls;
    std::span<const int> ddx_ids;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"a sound template", good, {}, {}},
      {"an id twice", twice, {}, {"dialog 7 control 10: id used twice"}},
      // Nothing answers to that class; an ActiveX slot needs its class id.
      {"unknown classes", unknown, {},
       {"dialog 7 control 10: unknown class RichEdit20A", "dialog 7 control 11: unknown class ActiveX"}},
      {"controls outside", outside, {},
       {"dialog 7 control 10: outside the dialog", "dialog 7 control 11: outside the dialog"}},
      {"data exchange with a missing control", good, bound,
       {"dialog 7: data exchange with missing control 12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The id 7 here is the "dialog 7" of the expected texts.
    const DialogResource dialog{.id = 7, .cx = 100, .cy = 40, .controls = c.controls.data(),
                                .control_count = c.controls.size()};
    EXPECT_EQ(CheckDialogTemplate(dialog, c.ddx_ids), c.problems);
  }
}

// A library that does not load ends the walk at once, while a faulty template is recorded and the
// walk goes on.
TEST(TemplateWalk, EveryExportedTemplateIsSound) {
  std::set<std::string> with_dialogs;
  for (const auto& entry : std::filesystem::directory_iterator(mfd::test::ProgramDir())) {
    const std::filesystem::path& path = entry.path();
    // Deliverables carry no "lib" prefix; the layers below them export no templates.
    if (path.extension() != ".so" || path.filename().string().rfind("lib", 0) == 0) continue;
    // The library stays loaded until the end of this pass, as the table it hands out is read
    // below.
    mfd::win32::Library library(path.string());
    ASSERT_TRUE(library) << path;
    // A library without the symbol has no dialogs to check and is skipped.
    auto table = library.Get<MfdDialogTableFn>(kMfdDialogTableSymbol);
    if (table == nullptr) continue;
    std::size_t count = 0;
    const DialogResource* dialogs = table(&count);
    with_dialogs.insert(path.stem().string());
    // Made anew for each library: ids must be unique within one, but two libraries may use the
    // same id.
    std::set<UINT> ids;
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(path.filename().string());
      EXPECT_TRUE(ids.insert(dialogs[i].id).second) << "template " << dialogs[i].id << " twice";
      EXPECT_EQ(CheckDialogTemplate(dialogs[i]), std::vector<std::string>{});
    }
  }
  // The walk reached the libraries known to carry templates.
  EXPECT_TRUE(with_dialogs.count("faxbooksnmp") != 0);
}

}  // namespace
