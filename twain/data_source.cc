/*
 * Takes each TWAIN triplet an application sends, finds its row in a table and runs the row's
 * handler on the object for the current state. The handlers share one DataSourceState: the session
 * number (4 open, 5 enabled, 6 transfer ready), the two identities, the layouts, the capability
 * table and the condition code. A handler returns a TWRC code and leaves the reason in the
 * condition, which a later DAT_STATUS call reads. Normal order is OpenDS, then EnableDS, which
 * runs the user's choice and prepares the transfer within the same call, then the transfer, and at
 * last CloseDS.
 */
#include "twain/data_source.h"

#include <algorithm>
#include <array>

#include "boxclient/boxlib.h"
#include "platform/win32/module.h"

namespace {

// fnExportSharedLibrary's answers that mean the user chose nothing.
constexpr int kClosedWithoutChoice = 0;
constexpr int kCancelled = 2;
// The user chose to transfer and then delete.
constexpr int kTransferAndDelete = 6;

constexpr TW_IMAGELAYOUT kLayoutAtLoad = {{{0, 0}, {33, 0}, {0, 0}, {0, 33}}, 1, 1, 0};

using Base = CDataSourceBase;
constexpr auto kControl = DG_CONTROL;
constexpr auto kImage = DG_IMAGE;
constexpr auto kAudio = DG_AUDIO;

// The array size must equal the number of rows: more rows do not compile, while fewer would leave
// zeroed rows with a null handler at the end. A row that names FailProtocol gives the application
// the same answer as a missing row, TWRC_FAILURE with TWCC_BADPROTOCOL.
constexpr std::array<TripletRow, 46> kTriplets = {{
    {kControl, DAT_IDENTITY, MSG_GET, &Base::IdentityGet},
    {kControl, DAT_IDENTITY, MSG_OPENDS, &Base::OpenDS},
    {kControl, DAT_IDENTITY, MSG_CLOSEDS, &Base::CloseDS},
    {kControl, DAT_EVENT, MSG_PROCESSEVENT, &Base::ProcessEvent},
    {kControl, DAT_CAPABILITY, MSG_SET, &Base::CapSet},
    {kControl, DAT_CAPABILITY, MSG_GET, &Base::CapGet},
    {kControl, DAT_CAPABILITY, MSG_RESET, &Base::CapReset},
    {kControl, DAT_CAPABILITY, MSG_GETCURRENT, &Base::CapGetCurrent},
    {kControl, DAT_CAPABILITY, MSG_GETDEFAULT, &Base::CapGetDefault},
    {kControl, DAT_CAPABILITY, MSG_QUERYSUPPORT, &Base::CapQuerySupport},
    {kControl, DAT_PENDINGXFERS, MSG_ENDXFER, &Base::EndXfer},
    {kControl, DAT_PENDINGXFERS, MSG_GET, &Base::PendingXfersGet},
    {kControl, DAT_PENDINGXFERS, MSG_RESET, &Base::PendingXfersReset},
    {kControl, DAT_SETUPFILEXFER, MSG_GET, &Base::SucceedNoOp},
    {kControl, DAT_SETUPFILEXFER, MSG_SET, &Base::SucceedNoOp},
    {kControl, DAT_SETUPFILEXFER, MSG_RESET, &Base::SucceedNoOp},
    {kControl, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &Base::SucceedNoOp},
    {kControl, DAT_SETUPMEMXFER, MSG_GET, &Base::SetupMemXferGet},
    {kControl, DAT_STATUS, MSG_GET, &Base::StatusGet},
    {kControl, DAT_USERINTERFACE, MSG_ENABLEDS, &Base::EnableDS},
    {kControl, DAT_USERINTERFACE, MSG_DISABLEDS, &Base::DisableDS},
    {kControl, DAT_XFERGROUP, MSG_GET, &Base::XferGroupGet},
    {kImage, DAT_CIECOLOR, MSG_GET, &Base::FailProtocol},
    {kImage, DAT_GRAYRESPONSE, MSG_SET, &Base::FailProtocol},
    {kImage, DAT_GRAYRESPONSE, MSG_RESET, &Base::FailProtocol},
    {kImage, DAT_IMAGEFILEXFER, MSG_GET, &Base::ImageFileXferGet},
    {kImage, DAT_IMAGEINFO, MSG_GET, &Base::ImageInfoGet},
    {kImage, DAT_IMAGELAYOUT, MSG_GET, &Base::ImageLayoutGet},
    {kImage, DAT_IMAGELAYOUT, MSG_GETDEFAULT, &Base::ImageLayoutGetDefault},
    {kImage, DAT_IMAGELAYOUT, MSG_SET, &Base::ImageLayoutSet},
    {kImage, DAT_IMAGELAYOUT, MSG_RESET, &Base::ImageLayoutReset},
    {kImage, DAT_IMAGEMEMXFER, MSG_GET, &Base::ImageMemXferGet},
    {kImage, DAT_IMAGENATIVEXFER, MSG_GET, &Base::ImageNativeXferGet},
    {kImage, DAT_JPEGCOMPRESSION, MSG_GET, &Base::FailProtocol},
    {kImage, DAT_JPEGCOMPRESSION, MSG_GETDEFAULT, &Base::FailProtocol},
    {kImage, DAT_JPEGCOMPRESSION, MSG_SET, &Base::FailProtocol},
    {kImage, DAT_JPEGCOMPRESSION, MSG_RESET, &Base::FailProtocol},
    {kImage, DAT_PALETTE8, MSG_GET, &Base::FailProtocol},
    {kImage, DAT_PALETTE8, MSG_GETDEFAULT, &Base::FailProtocol},
    {kImage, DAT_PALETTE8, MSG_SET, &Base::FailProtocol},
    {kImage, DAT_PALETTE8, MSG_RESET, &Base::FailProtocol},
    {kImage, DAT_RGBRESPONSE, MSG_GET, &Base::FailProtocol},
    {kImage, DAT_RGBRESPONSE, MSG_RESET, &Base::FailProtocol},
    {kAudio, DAT_AUDIOFILEXFER, MSG_GET, &Base::FailProtocol},
    {kAudio, DAT_AUDIOINFO, MSG_GET, &Base::FailProtocol},
    {kAudio, DAT_AUDIONATIVEXFER, MSG_GET, &Base::FailProtocol},
}};

// The two triplets that report and so must not clear the condition code.
bool KeepsCondition(TW_UINT16 dat, TW_UINT16 msg) {
  return (dat == DAT_EVENT && msg == MSG_PROCESSEVENT) || (dat == DAT_STATUS && msg == MSG_GET);
}

}  // namespace

// Both layouts start equal. MSG_SET changes only current_layout, so default_layout stays available
// for MSG_RESET.
DataSourceState::DataSourceState() : default_layout(kLayoutAtLoad), current_layout(kLayoutAtLoad) {
  capabilities.InitCapabilities();
  // The order of the two objects is fixed: EnableDS and CloseDS static_cast objects[1] to
  // CDataSourceTransfer without a check, so another type in that slot would be undefined
  // behaviour. Each object keeps a pointer to this state.
  objects[0] = std::make_unique<CDataSourceOpenState>(this);
  objects[1] = std::make_unique<CDataSourceTransfer>(this);
}

DataSourceState::~DataSourceState() { capabilities.FreeCapabilities(); }

// Linear search on all three keys. The pointer returned leads into the constant table, so it stays
// valid for as long as the module is loaded; nullptr means the triplet is not supported.
const TripletRow* FindTriplet(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
  auto row = std::find_if(kTriplets.begin(), kTriplets.end(), [&](const TripletRow& r) {
    return r.dg == dg && r.dat == dat && r.msg == msg;
  });
  return row == kTriplets.end() ? nullptr : &*row;
}

// Checks the caller first, then the triplet, and only then touches the session. Each early failure
// sets its own condition, since no handler runs to do so.
TW_UINT16 DispatchTriplet(DataSourceState& state, pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                          TW_UINT16 msg, TW_MEMREF data) {
  if (origin == nullptr) {
    state.condition = TWCC_BADPROTOCOL;
    return TWRC_FAILURE;
  }
  // Id 0 means that no application holds the source, so any origin may pass. Once application 7
  // has opened it, a call from origin 9 ends here with TWCC_MAXCONNECTIONS.
  if (state.application.Id != 0 && origin->Id != state.application.Id) {
    state.condition = TWCC_MAXCONNECTIONS;
    return TWRC_FAILURE;
  }
  const TripletRow* row = FindTriplet(dg, dat, msg);
  if (row == nullptr) {
    state.condition = TWCC_BADPROTOCOL;
    return TWRC_FAILURE;
  }
  CDataSourceBase& object = state.Current();
  // The application's identity has to be kept here because handlers receive only `data`, not the
  // origin. Notify later uses it as the destination, and the capability table uses it to choose
  // condition codes.
  if (state.application.Id == 0 && dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_OPENDS) {
    state.application = *origin;
  }
  // Cleared before the handler runs, so a handler sets the condition only when it fails.
  // DAT_STATUS must still find the code of the call before it, which is why it is exempt.
  if (!KeepsCondition(dat, msg)) state.condition = TWCC_SUCCESS;
  return (object.*(row->handler))(data);
}

TW_UINT16 CDataSourceBase::Fail(TW_UINT16 condition) {
  state_.condition = condition;
  return TWRC_FAILURE;
}

TW_UINT16 CDataSourceBase::FailProtocol(TW_MEMREF) { return Fail(TWCC_BADPROTOCOL); }
TW_UINT16 CDataSourceBase::FailSequence(TW_MEMREF) { return Fail(TWCC_SEQERROR); }

// The table writes straight into the shared condition, so its failures reach DAT_STATUS without a
// call to Fail.
TW_UINT16 CDataSourceBase::AnswerCapability(CapMessage message, TW_MEMREF data) {
  return state_.capabilities.Answer(message, static_cast<TW_CAPABILITY*>(data), state_.application,
                                    &state_.condition);
}

TW_UINT16 CDataSourceBase::CapGet(TW_MEMREF data) {
  return AnswerCapability(CapMessage::kGet, data);
}
TW_UINT16 CDataSourceBase::CapGetCurrent(TW_MEMREF data) {
  return AnswerCapability(CapMessage::kGetCurrent, data);
}
TW_UINT16 CDataSourceBase::CapGetDefault(TW_MEMREF data) {
  return AnswerCapability(CapMessage::kGetDefault, data);
}
TW_UINT16 CDataSourceBase::CapQuerySupport(TW_MEMREF data) {
  return AnswerCapability(CapMessage::kQuerySupport, data);
}
// Changing a capability is defined on the open-state object, unlike the four reading messages,
// which the base class answers.
TW_UINT16 CDataSourceOpenState::CapSet(TW_MEMREF data) {
  return AnswerCapability(CapMessage::kSet, data);
}
TW_UINT16 CDataSourceOpenState::CapReset(TW_MEMREF data) {
  return AnswerCapability(CapMessage::kReset, data);
}

TW_UINT16 CDataSourceBase::IdentityGet(TW_MEMREF data) {
  return AnswerGet<TW_IDENTITY>(data, [this](TW_IDENTITY& identity) { identity = state_.source; });
}

// A second open fails even when it comes from the application that already holds the source. The
// identity in `data` is copied because IdentityGet returns it and Notify sends it as the origin.
TW_UINT16 CDataSourceBase::OpenDS(TW_MEMREF data) {
  if (state_.open) return Fail(TWCC_MAXCONNECTIONS);
  if (data == nullptr) return Fail(TWCC_BADVALUE);
  state_.open = true;
  state_.source = *static_cast<pTW_IDENTITY>(data);
  return TWRC_SUCCESS;
}

// Back to state 4 with the application forgotten, so that the source can be
// opened again, by any application, without being reloaded.
TW_UINT16 CDataSourceBase::CloseDS(TW_MEMREF) {
  // An enabled source has to be disabled before it can be closed, and a source that was never
  // opened cannot be closed.
  if (state_.state == 5 || (state_.state == 4 && !state_.open)) return Fail(TWCC_SEQERROR);
  // The abort comes before the resets below, while the state and the application still describe
  // the running transfer.
  if (state_.state == 6) {
    static_cast<CDataSourceTransfer&>(*state_.objects[1]).AbortTransfer();
  }
  state_.state = 4;
  state_.open = false;
  state_.application = TW_IDENTITY{};
  state_.condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

// Reports a pending close request once: the flag is cleared as MSG_CLOSEDSREQ is handed over, so
// the next event gets MSG_NULL. TWRC_NOTDSEVENT tells the application to process the event itself.
TW_UINT16 CDataSourceBase::ProcessEvent(TW_MEMREF data) {
  auto* event = static_cast<TW_EVENT*>(data);
  if (state_.close_pending) {
    state_.close_pending = false;
    if (event != nullptr) event->TWMessage = MSG_CLOSEDSREQ;
    return TWRC_DSEVENT;
  }
  if (event != nullptr) event->TWMessage = MSG_NULL;
  return TWRC_NOTDSEVENT;
}

TW_UINT16 CDataSourceBase::PendingXfersGet(TW_MEMREF data) {
  return AnswerGet<TW_PENDINGXFERS>(data, [this](TW_PENDINGXFERS& pending) {
    // The count -1, for as many as there are, becomes 65535 in the unsigned field, the value TWAIN
    // uses for an unknown number.
    pending.Count = static_cast<TW_UINT16>(state_.capabilities.TransferCount());
  });
}

TW_UINT16 CDataSourceBase::SetupMemXferGet(TW_MEMREF data) {
  return AnswerGet<TW_SETUPMEMXFER>(data,
                                    [this](TW_SETUPMEMXFER& setup) { setup = state_.memory_setup; });
}

TW_UINT16 CDataSourceBase::StatusGet(TW_MEMREF data) {
  return AnswerGet<TW_STATUS>(data, [this](TW_STATUS& status) {
    status.ConditionCode = state_.condition;
    status.Reserved = 0;
  });
}

// Runs the whole user session inside one call, from state 4 to 6 on success or back to 4
// otherwise. The user is asked whatever ShowUI says; when ShowUI is zero, success is reported as
// TWRC_CHECKSTATUS to show that the wish was not fully met.
TW_UINT16 CDataSourceBase::EnableDS(TW_MEMREF data) {
  if (state_.state != 4) return Fail(TWCC_SEQERROR);
  if (data == nullptr) return Fail(TWCC_BADVALUE);
  state_.state = 5;
  state_.show_ui = static_cast<TW_USERINTERFACE*>(data)->ShowUI != 0;
  const int chosen = fnExportSharedLibrary(1);
  // Answer 6 still goes on to the transfer below and only adds the deletion mark; answers 0 and 2
  // stop before it.
  state_.delete_after = chosen == kTransferAndDelete;
  const bool nothing_chosen = chosen == kClosedWithoutChoice || chosen == kCancelled;
  auto& transfer = static_cast<CDataSourceTransfer&>(*state_.objects[1]);
  // The order matters: short-circuiting means nothing is prepared after a cancel, and
  // BeginTransfer runs only when PrepareTransfer succeeded.
  if (!nothing_chosen && transfer.PrepareTransfer() && transfer.BeginTransfer()) {
    // Set before the notification, so that an application reacting to it at once finds the source
    // ready to transfer.
    state_.state = 6;
    NotifyXferReady();
    return state_.show_ui ? TWRC_SUCCESS : TWRC_CHECKSTATUS;
  }
  // A cancel and a failed preparation share this path and this condition; only the return code
  // tells them apart.
  state_.condition = TWCC_OPERATIONERROR;
  NotifyCloseDSReq();
  state_.state = 4;
  return nothing_chosen ? TWRC_CANCEL : TWRC_FAILURE;
}

// Accepted in state 5 only. Dropping close_pending keeps an old close request from being reported
// after the source is enabled again.
TW_UINT16 CDataSourceBase::DisableDS(TW_MEMREF) {
  if (state_.state != 5) return Fail(TWCC_SEQERROR);
  state_.state = 4;
  state_.close_pending = false;
  return TWRC_SUCCESS;
}

TW_UINT16 CDataSourceBase::XferGroupGet(TW_MEMREF data) {
  return AnswerGet<TW_UINT32>(data, [](TW_UINT32& group) { group = DG_IMAGE; });
}

TW_UINT16 CDataSourceBase::ImageLayoutGet(TW_MEMREF data) {
  return AnswerGet<TW_IMAGELAYOUT>(data,
                                   [this](TW_IMAGELAYOUT& layout) { layout = state_.current_layout; });
}

TW_UINT16 CDataSourceBase::ImageLayoutGetDefault(TW_MEMREF data) {
  return AnswerGet<TW_IMAGELAYOUT>(data,
                                   [this](TW_IMAGELAYOUT& layout) { layout = state_.default_layout; });
}

// The layout can change only in state 4, before the source is enabled. The structure is stored
// whole, and ImageLayoutGet gives it back as it was set.
TW_UINT16 CDataSourceBase::ImageLayoutSet(TW_MEMREF data) {
  if (state_.state != 4) return Fail(TWCC_SEQERROR);
  if (data == nullptr) return Fail(TWCC_BADVALUE);
  state_.current_layout = *static_cast<TW_IMAGELAYOUT*>(data);
  return TWRC_SUCCESS;
}

TW_UINT16 CDataSourceBase::ImageLayoutReset(TW_MEMREF) {
  if (state_.state != 4) return Fail(TWCC_SEQERROR);
  state_.current_layout = state_.default_layout;
  return TWRC_SUCCESS;
}

void CDataSourceBase::NotifyXferReady() { Notify(MSG_XFERREADY); }
void CDataSourceBase::NotifyCloseDSReq() { Notify(MSG_CLOSEDSREQ); }

// Sends a DAT_NULL message through the source manager's DSM_Entry, with the source as origin and
// the application as destination, so both identities must already be stored. When the entry point
// is not found the message is dropped, and the caller is not told.
void CDataSourceBase::Notify(TW_UINT16 message) {
  mfd::win32::Library manager("TWAIN_32.DLL");
  auto entry = manager.Get<DSMENTRYPROC>("DSM_Entry");
  if (entry == nullptr) return;
  entry(&state_.source, &state_.application, DG_CONTROL, DAT_NULL, message, nullptr);
}
