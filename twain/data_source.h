// The data source's module state and the two objects that answer its
// triplets: the open-state object in states 4 and 5, the transfer object in
// state 6 (the source never enters state 7: pages are transferred in state
// 6). DS_Entry picks objects[state / 6] and calls the triplet's operation on
// it; an operation the object does not take answers TWCC_SEQERROR.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/twain/twain.h"
#include "boxclient/boxlib.h"
#include "twain/capabilities.h"
#include "twain/progress_dialog.h"

class CDataSourceBase;

// One per loaded source; touched only on the application's thread.
struct DataSourceState {
  DataSourceState();
  ~DataSourceState();
  DataSourceState(const DataSourceState&) = delete;
  DataSourceState& operator=(const DataSourceState&) = delete;

  int state = 4;
  TW_UINT16 condition = TWCC_SUCCESS;
  // The source's own identity, replaced by the manager's copy at MSG_OPENDS.
  TW_IDENTITY source{};
  // The application that opened the source; Id 0 while none has.
  TW_IDENTITY application{};
  bool open = false;
  // The next MSG_PROCESSEVENT answers MSG_CLOSEDSREQ.
  bool close_pending = false;
  // The user chose to transfer and then delete in the browser.
  bool delete_after = false;
  bool show_ui = true;
  TW_SETUPMEMXFER memory_setup{3000, 7000, 5000};
  TW_IMAGELAYOUT default_layout{};
  TW_IMAGELAYOUT current_layout{};
  CapabilityTable capabilities;
  // [0] the open-state object, [1] the transfer object.
  std::array<std::unique_ptr<CDataSourceBase>, 2> objects;

  CDataSourceBase& Current() { return *objects[static_cast<std::size_t>(state / 6)]; }
};

class CDataSourceBase {
 public:
  explicit CDataSourceBase(DataSourceState* state) : state_(*state) {}
  virtual ~CDataSourceBase() = default;
  CDataSourceBase(const CDataSourceBase&) = delete;
  CDataSourceBase& operator=(const CDataSourceBase&) = delete;

  virtual TW_UINT16 CapGetDefault(TW_MEMREF data);
  virtual TW_UINT16 CapQuerySupport(TW_MEMREF data);
  virtual TW_UINT16 IdentityGet(TW_MEMREF data);
  virtual TW_UINT16 OpenDS(TW_MEMREF data);
  virtual TW_UINT16 CloseDS(TW_MEMREF data);
  virtual TW_UINT16 ProcessEvent(TW_MEMREF data);
  virtual TW_UINT16 EndXfer(TW_MEMREF data) { return FailSequence(data); }
  virtual TW_UINT16 PendingXfersGet(TW_MEMREF data);
  virtual TW_UINT16 PendingXfersReset(TW_MEMREF data) { return FailSequence(data); }
  virtual TW_UINT16 CapSet(TW_MEMREF data) { return FailSequence(data); }
  virtual TW_UINT16 CapGet(TW_MEMREF data);
  virtual TW_UINT16 CapReset(TW_MEMREF data) { return FailSequence(data); }
  virtual TW_UINT16 CapGetCurrent(TW_MEMREF data);
  virtual TW_UINT16 SucceedNoOp(TW_MEMREF) { return TWRC_SUCCESS; }
  virtual TW_UINT16 SetupMemXferGet(TW_MEMREF data);
  virtual TW_UINT16 StatusGet(TW_MEMREF data);
  virtual TW_UINT16 EnableDS(TW_MEMREF data);
  virtual TW_UINT16 DisableDS(TW_MEMREF data);
  virtual TW_UINT16 XferGroupGet(TW_MEMREF data);
  virtual TW_UINT16 ImageFileXferGet(TW_MEMREF data) { return FailProtocol(data); }
  virtual TW_UINT16 ImageInfoGet(TW_MEMREF data) { return FailSequence(data); }
  virtual TW_UINT16 ImageLayoutGet(TW_MEMREF data);
  virtual TW_UINT16 ImageLayoutGetDefault(TW_MEMREF data);
  virtual TW_UINT16 ImageLayoutSet(TW_MEMREF data);
  virtual TW_UINT16 ImageLayoutReset(TW_MEMREF data);
  virtual TW_UINT16 ImageMemXferGet(TW_MEMREF data) { return FailSequence(data); }
  virtual TW_UINT16 ImageNativeXferGet(TW_MEMREF data) { return FailSequence(data); }

  // TWCC_BADPROTOCOL / TWCC_SEQERROR with TWRC_FAILURE.
  TW_UINT16 FailProtocol(TW_MEMREF data);
  TW_UINT16 FailSequence(TW_MEMREF data);

  // DAT_NULL to the manager (TWAIN_32.DLL, loaded anew each time); a
  // missing manager or entry point is ignored.
  void NotifyXferReady();
  void NotifyCloseDSReq();

 protected:
  TW_UINT16 Fail(TW_UINT16 condition);
  // The one form of a get: `fill` writes the answer into the caller's
  // `Record`; without one the call fails with TWCC_BADVALUE.
  template <typename Record, typename Fill>
  TW_UINT16 AnswerGet(TW_MEMREF data, Fill fill) {
    if (data == nullptr) return Fail(TWCC_BADVALUE);
    fill(*static_cast<Record*>(data));
    return TWRC_SUCCESS;
  }
  TW_UINT16 AnswerCapability(CapMessage message, TW_MEMREF data);
  DataSourceState& state_;

 private:
  void Notify(TW_UINT16 message);
};

// States 4 and 5: the only object that takes capability settings.
class CDataSourceOpenState : public CDataSourceBase {
 public:
  using CDataSourceBase::CDataSourceBase;
  TW_UINT16 CapSet(TW_MEMREF data) override;
  TW_UINT16 CapReset(TW_MEMREF data) override;
};

// State 6: the pages the user chose, one transfer each. For each page it
// fetches the page's bitmap from boxlib on a page thread while the progress
// window and the application's messages are served, describes it, and hands
// it over natively (the bitmap) or in memory buffers (rows top first).
// After the last page it may delete what was transferred; it always unlocks
// the document and closes the device connection.
class CDataSourceTransfer : public CDataSourceBase {
 public:
  explicit CDataSourceTransfer(DataSourceState* state);
  // Closes the events and unlocks a document still locked.
  ~CDataSourceTransfer() override;

  TW_UINT16 ProcessEvent(TW_MEMREF data) override;
  TW_UINT16 EndXfer(TW_MEMREF data) override;
  TW_UINT16 PendingXfersReset(TW_MEMREF data) override;
  TW_UINT16 ImageFileXferGet(TW_MEMREF) override { return TWRC_FAILURE; }
  TW_UINT16 ImageInfoGet(TW_MEMREF data) override;
  TW_UINT16 ImageMemXferGet(TW_MEMREF data) override;
  TW_UINT16 ImageNativeXferGet(TW_MEMREF data) override;

  // Forgets the last run's page, window and flags; state 5. True.
  virtual bool PrepareTransfer();
  // Fetches the current page (with the window made at the first) and makes
  // it ready; false after a cancel or when the page could not be fetched,
  // and then the window and the connection are closed.
  virtual bool BeginTransfer();
  // MSG_CLOSEDS in state 6: unlocks, closes, frees; state 5.
  virtual void AbortTransfer();
  // Fetches and describes the current page; false when no bitmap came.
  virtual bool SetupPage();

  // The progress window's Cancel and a reset of pending transfers: the
  // running fetch is told to give up, and a close is requested.
  void CancelTransfer();

  // The progress window while the transfers run (null otherwise).
  CTransferProgressDlg* progress_window() const { return window_.get(); }

 private:
  // Runs the page thread for `node` and serves messages until it ends; the
  // bitmap, or NULL when it failed or was cancelled.
  HGLOBAL FetchPage(SHLIB_PAGE_NODE* node);
  bool CreateProgressDialog();
  void CloseProgressAndConnection();
  void UnlockDocument(int changed);
  void FreeBitmap();
  void FreeSourceBuffer();
  // The delete the user asked for, when every chosen page was delivered.
  void DeleteTransferred();
  // MSG_ENDXFER's end of the transfers.
  void EndTransfers();
  void ShowFailure();

  HANDLE cancel_event_ = nullptr;
  HANDLE page_thread_ = nullptr;
  bool done_ = false;
  bool cancelled_ = false;
  bool locked_ = false;
  bool ready_ = false;
  bool handed_over_ = false;
  std::size_t rows_sent_ = 0;
  int page_number_ = 0;
  SHLIB_PAGE_NODE* node_ = nullptr;
  HGLOBAL bitmap_ = nullptr;
  std::unique_ptr<CTransferProgressDlg> window_;
  TW_IMAGEINFO info_{};
  std::size_t row_size_ = 0;
  std::size_t image_size_ = 0;
  // The buffer of a memory transfer whose application does not own one;
  // kept for the page and freed at its end.
  std::unique_ptr<std::uint8_t[]> source_buffer_;
  std::size_t source_buffer_size_ = 0;
};

// The table row of a triplet: DG, DAT, MSG and the operation it calls.
struct TripletRow {
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_UINT16 (CDataSourceBase::*handler)(TW_MEMREF);
};

// The 46 rows in table order; null when no row has the triplet.
const TripletRow* FindTriplet(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg);

// DS_Entry's work on `state`: the connection check, the row, the object,
// the condition code, the handler.
TW_UINT16 DispatchTriplet(DataSourceState& state, pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                          TW_UINT16 msg, TW_MEMREF data);
