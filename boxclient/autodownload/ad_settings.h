// What the automatic download watches and how it writes its output: the
// settings record ADSettings that the wizard fills and every run copies at
// its start, the process-wide values read with it, and the registry key
// where the wizard keeps its answers for its next pass.
//
// Threads: the record belongs to the browser's thread (the first that
// reaches it), where the wizard fills it and a run copies it before its
// thread starts; a check catches any other. The process-wide values are
// written on the browser's thread and read on the run thread, hence
// atomics.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/win32/memory.h"
#include "platform/win32/types.h"

// The registry key (HKEY_CURRENT_USER) and its values.
inline constexpr char kAutoDownloadKey[] =
    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Automatic DownLoad";
inline constexpr char kLastSelectedBoxIdValue[] = "Last Selected Box ID";  // DWORD: box row
inline constexpr char kBoxPasswordValue[] = "Box Password";                // SZ
inline constexpr char kTargetFolderValue[] = "Target Folder";    // SZ, with its trailing "/"
inline constexpr char kFileFormatValue[] = "File Format";        // DWORD: fileFormat - 1
inline constexpr char kCompressionValue[] = "Compression";       // DWORD: 0 to 2
inline constexpr char kPollingIntervalValue[] = "Polling Interval";  // SZ: the digits as typed
inline constexpr char kDeleteAfterDownloadValue[] = "Delete after download";  // DWORD: 0 or 1

// fileFormat: what a run writes.
enum ADFileFormat : int {
  kSinglePageTiff = 1,  // one single-page TIFF per page
  kMultiPageTiff = 2,   // one multi-page TIFF per document (attribute 10: per page)
  kPdf = 3,             // one multi-page PDF per document
  kJpegOrTiff = 4,      // one file per page: JPEG for colour pages, else TIFF
};

struct ADSettingsRecord {
  ADSettingsRecord() = default;
  ADSettingsRecord(const ADSettingsRecord&) = delete;
  ADSettingsRecord& operator=(const ADSettingsRecord&) = delete;

  int pollMinutes = -1;             // 1 to 9999
  DWORD boxNumber = 0xFFFFFFFFu;    // the watched box's number (-1: none yet)
  std::string boxLabel;             // "%.3d %s" of the box's number and name
  std::string targetFolder;         // ends with exactly one "/"
  int fileFormat = -1;              // ADFileFormat
  int compression = -1;             // 0 to 2
  int folderCount = 0;
  HGLOBAL folderNumbers = nullptr;  // int[folderCount], GMEM_FIXED
  HGLOBAL folderKinds = nullptr;    // int[folderCount], same order
  std::vector<std::string> folderNames;  // "%.3d %s" of each, shown by the summaries
  int deleteAfterDownload = 0;
  int useFolderSelection = 0;  // 1: only folders in the two arrays are walked
};

// The record of the loaded library (built right after the back end, torn
// down before it).
ADSettingsRecord& ADSettings();

// Frees the folder selection of the record (either array that is set),
// forgets the folders' names and sets folderCount to 0.
void ReleaseFolderSelection(ADSettingsRecord& settings);

// Process-wide values of the automatic download.
struct ADProcessValues {
  // 1 when the device reports its time: every run lists by time.
  std::atomic<int> DeviceTimeAvailable{0};
  // 1 after the wizard's Finish: the next run lists everything.
  std::atomic<int> ListAllOnNextRun{0};
  // The device's time as the last run found it: the next run's time bound.
  std::atomic<DWORD> LastDeviceTime{0};
};
ADProcessValues& ADValues();

// Language texts the log and the summary dialogs share.
inline constexpr UINT kADSeparatorText = 408;  // between a label and its value
inline constexpr UINT kADMinutesText = 118;
inline constexpr UINT kADOneMinuteText = 529;
// The word after a polling interval of `minutes`.
inline UINT ADMinutesTextFor(int minutes) {
  return minutes == 1 ? kADOneMinuteText : kADMinutesText;
}
inline constexpr UINT kADCompressionLabel = 394;
inline constexpr UINT kADOnText = 142, kADOffText = 143;
inline constexpr UINT kADYesText = 511, kADNoText = 517;
inline constexpr UINT kADFoldersText = 508;

// Language texts naming a fileFormat (433 to 436) and a compression (332,
// 331, 333, in the order 0, 1, 2); 0 for a value outside its range.
UINT FileFormatTextId(int file_format);
UINT CompressionTextId(int compression);
