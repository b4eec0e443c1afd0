#include "addressbook/sources/faxbooksnmp/book_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "addressbook/sources/faxbooksnmp/device_family.h"
#include "addressbook/sources/faxbooksnmp/device_rows.h"
#include "addressbook/sources/faxbooksnmp/exchange_files.h"
#include "addressbook/sources/faxbooksnmp/reader_settings.h"
#include "common/abfiles/device_book_files.h"
#include "common/abfiles/fax_snmp_log.h"
#include "common/ansitext/ansi_text.h"
#include "common/devicemib/device_oids.h"
#include "platform/snmp/snmp.h"
#include "platform/win32/trace.h"

namespace mfd::faxbooksnmp {
namespace {

using abfiles::FaxSnmpLog;

constexpr const char kBookTables[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22";
constexpr const char kContactCount[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.2.1.1";
constexpr const char kGroupCount[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.2.1.11.1.1";

std::string CellOid(const char* table, int column, int row) {
  char oid[128];
  std::snprintf(oid, sizeof oid, "%s.%s.%d.%d.%d", kBookTables, table, column, 1, row);
  return oid;
}

// A count request's outcome: the count, the list absent, or a result that
// ends the walk.
struct Count {
  bool present = false;
  int rows = 0;
  int failure = 0;
};

enum class Cell {
  kAnswered,
  kNoSuchName,   // the device lacks the column
  kFailed,       // another error at the first request
  kRetryFailed,  // another error while asking again after a time-out
  kBusy,         // still timing out after the last retry
  kCancelled,    // the user's Cancel gave up the request in flight
};

class BookWalk {
 public:
  BookWalk(Snmp& snmp, CTarget& target, FaxSnmpLog& log, const RequestSettings& settings,
           WalkObserver& observer, UINT code_page)
      : snmp_(snmp),
        target_(target),
        log_(log),
        settings_(settings),
        observer_(observer),
        code_page_(code_page) {}

  Count RequestCount(const char* oid) {
    Vb vb;
    int status = Get(oid, vb);
    Count count;
    if (status == SNMP_CLASS_SUCCESS) {
      int rows = 0;
      vb.get_value(rows);
      count.present = true;
      count.rows = std::max(rows, 0);
      if (count.rows > kMaxRows) count.failure = kOutOfResources;
      return count;
    }
    // A cancel before the lists are counted ends the call as a device that
    // did not answer: without the counts no file can be written.
    if (status == SNMP_CLASS_CANCELLED) {
      count.failure = kDeviceBusy;
      return count;
    }
    log_.Write("snmp.get", oid, status);
    if (status == SNMP_CLASS_TIMEOUT) {
      count.failure = kDeviceBusy;
    } else if (status != SNMP_ERROR_NO_SUCH_NAME) {
      count.failure = kSnmpFailed;
    }
    return count;
  }

  DeviceFamily Family() {
    Vb vb;
    if (Get(devicemib::kControllerModel, vb) == SNMP_CLASS_SUCCESS) return kFamilyOtherLine;
    if (Get(devicemib::kSysObjectId, vb) != SNMP_CLASS_SUCCESS) {
      return FamilyOfObjectId(std::nullopt);
    }
    return FamilyOfObjectId(std::string_view(vb.get_printable_value()));
  }

  // Stops at the first row begun after a cancel, at a column the device
  // lacks, and (so that a device that stopped answering cannot hold the
  // walk for every remaining cell) at a cell still busy after its retries.
  // A cancel while a cell is awaited ends the walk at once; the row it
  // interrupted is left as a row not read.
  void WalkContacts(std::vector<DeviceContactRow>& rows) {
    for (std::size_t r = 0; r < rows.size() && !observer_.Cancelled(); ++r) {
      for (const ColumnSpec& spec : ContactColumns()) {
        Cell cell = ReadCell(CellOid("1.1", spec.column, static_cast<int>(r) + 1), spec,
                             &rows[r], /*no_such_name_ends=*/true);
        if (cell == Cell::kNoSuchName) return;
        if (cell == Cell::kCancelled) {
          rows[r] = DeviceContactRow{};
          return;
        }
        if (cell == Cell::kBusy) {
          device_gone_ = true;
          return;
        }
      }
      rows[r].row_read = 1;
      observer_.SetPosition(++rows_done_);
    }
  }

  void WalkGroups(std::vector<DeviceGroupRow>& rows) {
    if (device_gone_) return;
    for (std::size_t r = 0; r < rows.size() && !observer_.Cancelled(); ++r) {
      for (const ColumnSpec& spec : GroupColumns()) {
        Cell cell = ReadCell(CellOid("2.1", spec.column, static_cast<int>(r) + 1), spec,
                             &rows[r], /*no_such_name_ends=*/false);
        if (cell == Cell::kCancelled) rows[r] = DeviceGroupRow{};
        if (cell == Cell::kBusy || cell == Cell::kRetryFailed || cell == Cell::kCancelled) return;
      }
      observer_.SetPosition(++rows_done_);
    }
  }

  // True once a request was given up for the user's Cancel.
  bool cancelled() const { return cancelled_; }

 private:
  // A request the user's Cancel ends at once (SNMP_CLASS_CANCELLED) rather
  // than after the device's time-out and retries.
  int Get(const char* oid, Vb& vb) {
    Pdu pdu;
    pdu += Vb(Oid(oid));
    int status = snmp_.get(pdu, target_, [this] { return observer_.Cancelled(); });
    if (status == SNMP_CLASS_CANCELLED) cancelled_ = true;
    if (status == SNMP_CLASS_SUCCESS && !pdu.get_vb(vb, 0)) status = SNMP_CLASS_INVALID_PDU;
    return status;
  }

  // The cell rule: one GET, asked again while it times out, up to `retry`
  // times after a pause each; every failed request is logged except a
  // contact column the device lacks.
  Cell ReadCell(const std::string& oid, const ColumnSpec& spec, void* row,
                bool no_such_name_ends) {
    for (DWORD attempt = 0;; ++attempt) {
      Vb vb;
      int status = Get(oid.c_str(), vb);
      if (status == SNMP_CLASS_SUCCESS) {
        Store(vb, spec, row);
        return Cell::kAnswered;
      }
      if (status == SNMP_CLASS_CANCELLED) return Cell::kCancelled;
      if (status == SNMP_ERROR_NO_SUCH_NAME && no_such_name_ends) return Cell::kNoSuchName;
      log_.Write("snmp.get", oid.c_str(), status);
      if (status != SNMP_CLASS_TIMEOUT) return attempt == 0 ? Cell::kFailed : Cell::kRetryFailed;
      if (attempt >= settings_.retry || !PauseBeforeRetry()) return Cell::kBusy;
    }
  }

  void Store(const Vb& vb, const ColumnSpec& spec, void* row) {
    if (spec.kind == CellKind::kInteger || spec.kind == CellKind::kOneTouch) {
      int value = 0;
      if (vb.get_value(value) == SNMP_CLASS_SUCCESS) StoreIntegerCell(spec, value, row);
      return;
    }
    unsigned char bytes[kCellBytes];
    unsigned long length = 0;
    if (vb.get_value(bytes, length, kCellBytes) == SNMP_CLASS_SUCCESS) {
      StoreTextCell(spec, std::span<const std::uint8_t>(bytes, length), code_page_, row);
    }
  }

  // False when the user cancelled meanwhile: a cancel must not wait out the
  // retries of a device that no longer answers.
  bool PauseBeforeRetry() {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(settings_.retry_interval_ms);
    while (!observer_.Cancelled()) {
      auto left = end - Clock::now();
      if (left <= Clock::duration::zero()) return true;
      std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(50)));
    }
    return false;
  }

  Snmp& snmp_;
  CTarget& target_;
  FaxSnmpLog& log_;
  const RequestSettings& settings_;
  WalkObserver& observer_;
  UINT code_page_;
  int rows_done_ = 0;
  bool device_gone_ = false;
  bool cancelled_ = false;
};

// The target's address: an IP address for up to 15 characters, an IPX
// address for 16 to 21. The same text names the exchange files, so it must
// also be one that may name them.
bool SetTargetAddress(std::string_view address, CTarget& target) {
  if (address.size() > 21 || !abfiles::IsDeviceFileAddress(address)) return false;
  std::string text(address);
  if (address.size() <= 15) return target.set_address(IpAddress(text.c_str()));
  return target.set_address(IpxAddress(text.c_str()));
}

int Walk(std::string_view address, WalkObserver& observer) {
  FaxSnmpLog log(LogEnabled());
  const UINT code_page = ansitext::ProcessCodePage();

  int status = SNMP_CLASS_SUCCESS;
  auto snmp = std::make_unique<Snmp>(status);
  if (status != SNMP_CLASS_SUCCESS) {
    log.Write("snmp", " ", status);
    return kSnmpFailed;
  }
  CTarget target;
  if (!SetTargetAddress(address, target)) return kNoAddress;
  const RequestSettings settings = ReadRequestSettings();
  target.set_timeout(settings.timeout);

  BookWalk walk(*snmp, target, log, settings, observer, code_page);
  Count contacts = walk.RequestCount(kContactCount);
  if (contacts.failure != 0) return contacts.failure;
  std::vector<DeviceContactRow> contact_rows(static_cast<std::size_t>(contacts.rows));

  DeviceFamily family = walk.Family();
  if (walk.cancelled()) return kDeviceBusy;
  if (family == kFamilyUnknown) contacts.present = false;
  if (!ClearXj3030()) return kOutOfResources;
  if (family == kFamilyOtherLine) return kOtherLine;
  if (family == kFamilyUnknown) return kNoLists;

  Count groups = walk.RequestCount(kGroupCount);
  if (groups.failure != 0) return groups.failure;
  std::vector<DeviceGroupRow> group_rows(static_cast<std::size_t>(groups.rows));

  observer.SetRange(contacts.rows + groups.rows);
  observer.SetPosition(0);
  if (contacts.present) {
    walk.WalkContacts(contact_rows);
    if (WriteDeviceContactFile(address, contact_rows, code_page) != kFileWritten) {
      return kCannotCreateFile;
    }
  }
  if (groups.present) {
    walk.WalkGroups(group_rows);
    if (WriteDeviceGroupFile(address, group_rows, code_page) != kFileWritten) {
      return kCannotCreateFile;
    }
  }
  if (!contacts.present && !groups.present) return kNoLists;
  if (!contacts.present) return kNoContactList;
  if (!groups.present) return kNoGroupList;
  return kBookRead;
}

}  // namespace

int ReadDeviceAddressBook(std::string_view address, WalkObserver& observer) {
  try {
    return Walk(address, observer);
  } catch (const std::bad_alloc&) {
    return kOutOfResources;
  } catch (const std::exception& error) {
    Trace("ReadDeviceAddressBook: %s", error.what());
    return kOutOfResources;
  }
}

}  // namespace mfd::faxbooksnmp
