// The data source's module state and the two objects that answer its
// triplets: the open-state object in states 4 and 5, the transfer object in
// state 6 (the source never enters state 7: pages are transferred in state
// 6). DS_Entry picks objects[state / 6] and calls the triplet's operation on
// it; an operation the object does not take answers TWCC_SEQERROR.
#pragma once

#include <array>
#include <memory>

#include "platform/twain/twain.h"
#include "twain/capabilities.h"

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

// State 6: the pages the user chose, one transfer each.
class CDataSourceTransfer : public CDataSourceBase {
 public:
  using CDataSourceBase::CDataSourceBase;
  TW_UINT16 ImageFileXferGet(TW_MEMREF) override { return TWRC_FAILURE; }

  // Readies the chosen pages for transfer and fetches the first. Not built
  // yet: the page transfer fails, so enabling ends as a failed transfer.
  virtual bool PrepareTransfer() { return false; }
  virtual bool BeginTransfer() { return false; }
  virtual void AbortTransfer() {}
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
