// ReadDeviceAddressBook: the walk of a device's fax address book over SNMP
// (counts, device family, contact and group rows, one GET per cell) and the
// writing of the two exchange files. It runs on the reader's worker thread;
// the progress dialog watches it through a WalkObserver.
#pragma once

#include <string_view>

namespace mfd::faxbooksnmp {

// Results of CreateEngineAB.
inline constexpr int kBookRead = 100;
inline constexpr int kOtherLine = 102;
inline constexpr int kNoAddress = -102;
inline constexpr int kSnmpFailed = -103;
inline constexpr int kCannotCreateFile = -104;
inline constexpr int kOutOfResources = -105;
inline constexpr int kDeviceBusy = -106;
inline constexpr int kNoLists = -107;
inline constexpr int kNoContactList = -108;
inline constexpr int kNoGroupList = -109;

// Row counts above this are taken as out of memory (kOutOfResources) rather
// than allocated: no device book comes near it.
inline constexpr int kMaxRows = 100000;

class WalkObserver {
 public:
  virtual ~WalkObserver() = default;
  // The walk's length in rows (contacts plus groups), then the rows done.
  virtual void SetRange(int rows) = 0;
  virtual void SetPosition(int rows_done) = 0;
  // True once the user asked to stop. Read before each row, during the
  // pauses between the retries of a cell that timed out, and while each
  // request waits for its answer (a Cancel ends the walk within a second).
  virtual bool Cancelled() = 0;
};

// Reads the book of the device at `address` (dotted IPv4 of up to 15
// characters or an IPX address of 16 to 21) and answers one of the results
// above. Never throws.
int ReadDeviceAddressBook(std::string_view address, WalkObserver& observer);

}  // namespace mfd::faxbooksnmp
