// The one checked reading of a printer's level-2 record and the owner of a
// printer handle, over a GetPrinter that answers what a table row says and
// over printers described in the registry.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/registry/registry.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_info.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/error.h"

namespace printer_info_test {
namespace {

using mfd::spooler::PrinterHandle;
using mfd::spooler::PrinterInfo2A;

constexpr DWORD kWhole = sizeof(PRINTER_INFO_2A) + 16;
constexpr char kName[] = "Office";

// What the GetPrinter of a row answers: to the size query, then to the fill.
struct Row {
  const char* why;
  BOOL query_result;
  DWORD query_needed;
  BOOL fill_result;
  DWORD fill_needed;
  bool read;
  DWORD error;  // GetLastError after a refusal
};

// A GetPrinter of a row's answers; the fill writes a record named kName.
class RowPrinter {
 public:
  explicit RowPrinter(const Row& row) : row_(row) {}
  BOOL operator()(HANDLE, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    EXPECT_EQ(level, 2u);
    if (buffer == nullptr) {
      *needed = row_.query_needed;
      if (!row_.query_result) SetLastError(row_.query_needed == 0 ? ERROR_INVALID_HANDLE
                                                                  : ERROR_INSUFFICIENT_BUFFER);
      return row_.query_result;
    }
    ++fills_;
    EXPECT_GE(size, row_.query_needed);
    *needed = row_.fill_needed;
    if (!row_.fill_result) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    std::memset(buffer, 0, size);
    if (size >= kWhole) {
      auto* record = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
      char* text = reinterpret_cast<char*>(buffer + sizeof(PRINTER_INFO_2A));
      std::memcpy(text, kName, sizeof kName);
      record->pPrinterName = text;
      record->Attributes = PRINTER_ATTRIBUTE_LOCAL;
    }
    return TRUE;
  }
  int fills() const { return fills_; }

 private:
  Row row_;
  int fills_ = 0;
};

TEST(PrinterInfo2, ARecordShorterThanItsFixedPartIsRefused) {
  constexpr DWORD kFixed = sizeof(PRINTER_INFO_2A);
  const Row rows[] = {
      // The handle is no printer's: nothing to size, nothing filled.
      {"no record", FALSE, 0, TRUE, 0, false, ERROR_INVALID_HANDLE},
      // A size that holds a few fields only: refused before the fill.
      {"8 bytes", FALSE, 8, TRUE, 8, false, ERROR_INVALID_DATA},
      {"one byte short", FALSE, kFixed - 1, TRUE, kFixed - 1, false, ERROR_INVALID_DATA},
      // The fill reports fewer bytes than the fixed part.
      {"short fill", FALSE, kWhole, TRUE, 8, false, ERROR_INVALID_DATA},
      // The printer went between the two calls.
      {"fill fails", FALSE, kWhole, FALSE, 0, false, ERROR_INVALID_PRINTER_NAME},
      {"whole record", FALSE, kWhole, TRUE, kWhole, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    RowPrinter printer(row);
    SetLastError(0);
    std::optional<PrinterInfo2A> info = mfd::spooler::ReadPrinterInfo2With<PRINTER_INFO_2A>(
        std::ref(printer), reinterpret_cast<HANDLE>(1));
    ASSERT_EQ(info.has_value(), row.read);
    const bool sized = row.query_needed >= kFixed;
    EXPECT_EQ(printer.fills(), sized ? 1 : 0);
    if (!row.read) {
      EXPECT_EQ(GetLastError(), row.error);
      continue;
    }
    EXPECT_STREQ((*info)->pPrinterName, kName);
    EXPECT_EQ((*info)->Attributes, PRINTER_ATTRIBUTE_LOCAL);
    // Moved, the record's texts still point into its own buffer.
    const PrinterInfo2A moved = std::move(*info);
    EXPECT_STREQ(moved->pPrinterName, kName);
  }
}

constexpr char kPrinters[] = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Fax]
"Port"="IP_10.1.2.3"
"Printer Driver"="Vandrix Fax"
)";

class RegistryPrinter : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_EQ(mfd::registry::ImportRegText(kPrinters, &error), ERROR_SUCCESS) << error;
  }
};

TEST_F(RegistryPrinter, BothFormsReadThroughTheOwnedHandle) {
  const PrinterHandle narrow("fax");
  ASSERT_TRUE(narrow);
  const std::optional<PrinterInfo2A> a = mfd::spooler::ReadPrinterInfo2A(narrow.get());
  ASSERT_TRUE(a);
  EXPECT_STREQ(a->get().pPortName, "IP_10.1.2.3");
  EXPECT_STREQ((*a)->pDriverName, "Vandrix Fax");

  const PrinterHandle wide(u"Fax");
  ASSERT_TRUE(wide);
  const std::optional<mfd::spooler::PrinterInfo2W> w = mfd::spooler::ReadPrinterInfo2W(wide.get());
  ASSERT_TRUE(w);
  EXPECT_EQ(std::u16string((*w)->pPrinterName), u"Fax");
}

TEST_F(RegistryPrinter, TheHandleIsClosedOnceWhenItsLastOwnerGoes) {
  HANDLE raw = nullptr;
  {
    PrinterHandle first("Fax");
    raw = first.get();
    ASSERT_NE(raw, nullptr);
    PrinterHandle second(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(second.get(), raw);
    EXPECT_TRUE(mfd::spooler::ReadPrinterInfo2A(raw));
  }
  SetLastError(0);
  EXPECT_FALSE(mfd::spooler::ReadPrinterInfo2A(raw));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  for (const PrinterHandle& none : {PrinterHandle("No such printer"),
                                    PrinterHandle(static_cast<const char*>(nullptr))}) {
    EXPECT_FALSE(none);
  }
}

}  // namespace
}  // namespace printer_info_test
