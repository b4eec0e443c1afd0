// Installs the recording backend before the first test of the program. Test
// programs whose process holds the dialog framework link this file unless
// they install a backend themselves (mfd_test's OWN_UI_BACKEND).

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/assert_ok.h"
#include "tests/support/recording_backend.h"

namespace mfd::ui::test {
namespace {

RecordingBackend* g_installed = nullptr;

class InstallRecordingBackend : public ::testing::Environment {
 public:
  void SetUp() override {
    auto backend = std::make_unique<RecordingBackend>();
    RecordingBackend* raw = backend.get();
    ASSERT_OK(SetUiBackend(std::move(backend)));
    g_installed = raw;
  }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new InstallRecordingBackend);

}  // namespace

RecordingBackend* RecordingBackend::Installed() { return g_installed; }

}  // namespace mfd::ui::test
