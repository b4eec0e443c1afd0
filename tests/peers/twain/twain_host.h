// An application of TWAIN for the tests (and the program twainhost): it
// loads the manager TWAIN_32 by name as applications do, opens it, opens a
// source from its file, sends triplets, reads the manager's notification
// queue and decodes capability containers, freeing each block it is given.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/twain/twain.h"
#include "platform/win32/module.h"

namespace mfd::test {

// A capability container as read back from the source.
struct CapabilityReply {
  TW_UINT16 con_type = 0;
  TW_UINT16 item_type = 0;
  std::size_t block_size = 0;
  // The items as numbers (TWTY_FIX32 as Whole + Frac / 65536), in order: a
  // one value's item; an array's or enumeration's list; a range's minimum,
  // maximum, step, default and current.
  std::vector<double> items;
  std::vector<std::string> texts;  // the string types' items
  TW_UINT32 current_index = 0;     // enumerations
  TW_UINT32 default_index = 0;
  TW_FIX32 first_fix32{};  // the first TWTY_FIX32 item as sent
};

// How the host transfers the pages of one enabling.
struct TransferOptions {
  bool show_ui = true;
  // 0: native transfers; else memory transfers in buffers of this size.
  std::size_t memory_buffer = 0;
  // Memory transfers in buffers the source gives and owns (TWMF_APPOWNS
  // not set).
  bool source_buffers = false;
  // CAP_XFERCOUNT set before enabling (0: left as it is).
  int transfer_count = 0;
  // Resets the pending transfers after this many pages (0: ends each
  // transfer until none is pending).
  int reset_after = 0;
  // Where the pages go, as page1.pnm, page2.pnm, ...
  std::filesystem::path folder;
  // How long MSG_XFERREADY may take after MSG_ENABLEDS answered.
  std::chrono::milliseconds ready_limit = std::chrono::seconds(30);
};

// What one enabling and its transfers gave.
struct TransferRun {
  TW_UINT16 enabled = 0xffff;  // MSG_ENABLEDS's answer
  bool ready = false;          // MSG_XFERREADY arrived
  std::vector<std::filesystem::path> pages;
  TW_UINT16 last = 0xffff;     // the transfer triplet's last answer
  TW_UINT16 pending = 0xffff;  // the last pending count
  std::string error;           // empty when every page was written
};

class TwainHost {
 public:
  // Loads the manager and opens it for an application of protocol
  // `major`.`minor`.
  explicit TwainHost(TW_UINT16 major = 1, TW_UINT16 minor = 9);
  ~TwainHost();
  TwainHost(const TwainHost&) = delete;
  TwainHost& operator=(const TwainHost&) = delete;

  bool manager_open() const { return manager_open_; }
  const TW_IDENTITY& application() const { return application_; }
  const TW_IDENTITY& source() const { return source_; }

  // Opens the source library at `path`; TWRC_SUCCESS or the manager's
  // failure (ManagerCondition says why).
  TW_UINT16 OpenSource(const std::string& path);
  // MSG_CLOSEDS through the manager.
  TW_UINT16 CloseSource();
  // A triplet to the opened source (or to `destination`).
  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 CallTo(const TW_IDENTITY& destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data);
  // The source's DAT_STATUS, and the manager's own.
  TW_UINT16 Condition();
  TW_UINT16 ManagerCondition();
  // The oldest notification for this application, if one waits.
  std::optional<TW_UINT16> NextNotification();
  // Sends MSG_PROCESSEVENT until the source or the manager's queue reports
  // `message`, or `limit` passes.
  bool WaitForMessage(TW_UINT16 message, std::chrono::milliseconds limit);

  // A capability message; a container the source gives is decoded into
  // `reply` (when given) and freed. `cap` is left as the source left it.
  TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap, CapabilityReply* reply = nullptr);
  TW_UINT16 Capability(TW_UINT16 msg, TW_UINT16 id, CapabilityReply* reply = nullptr);
  // How many containers the source handed over that GlobalFree refused
  // (blocks not from GlobalAlloc, or freed already).
  int blocks_refused() const { return blocks_refused_; }
  // MSG_SET with a one-value container (16-bit items in the low half).
  TW_UINT16 SetOneValue(TW_UINT16 id, TW_UINT16 item_type, TW_UINT32 item);
  TW_UINT16 SetFix32(TW_UINT16 id, double value);
  // MSG_SET with an enumeration of `items` (16-bit) choosing `current`.
  TW_UINT16 SetEnumeration(TW_UINT16 id, TW_UINT16 item_type, const std::vector<TW_UINT16>& items,
                           TW_UINT32 current);
  // MSG_ENABLEDS with ShowUI.
  TW_UINT16 Enable(bool show_ui);
  // MSG_DISABLEDS: back from state 5 to 4, where the source may be closed.
  TW_UINT16 Disable();
  // Enables the source, waits for MSG_XFERREADY and transfers every page,
  // writing each as a PNM file; ends each transfer, or resets the pending
  // ones as `options` say. Every block the source hands over is freed.
  TransferRun EnableAndTransfer(const TransferOptions& options);

 private:
  // One page into `image`; the answer of the transfer triplet.
  TW_UINT16 TransferPage(const TransferOptions& options, std::string* image, std::string* error);
  TW_UINT16 SetContainer(TW_UINT16 id, TW_UINT16 con_type, const std::vector<std::uint8_t>& bytes);

  mfd::win32::Library manager_;
  DSMENTRYPROC entry_ = nullptr;
  DSMOPENSOURCEFILEPROC open_source_ = nullptr;
  DSMNEXTNOTIFICATIONPROC next_notification_ = nullptr;
  TW_IDENTITY application_{};
  TW_IDENTITY source_{};
  bool manager_open_ = false;
  bool source_open_ = false;
  int blocks_refused_ = 0;
};

// Decodes a container block of `con_type`; false when it is too short for
// what it says it holds.
bool DecodeContainer(TW_UINT16 con_type, HANDLE block, CapabilityReply* reply);

}  // namespace mfd::test
