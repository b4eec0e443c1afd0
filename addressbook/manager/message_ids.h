// Language texts of the manager's messages and captions.
#pragma once

#include "platform/ui/ui_types.h"

namespace mfd::bookmgr {

// Names the numbers under which the manager's titles and messages are found among the language
// texts, so that code can ask for a text without holding its wording. There is no logic here, and
// the constants are inline, so all source files that include the header share one definition. A
// number has to agree with the language texts: a changed one still compiles but brings up a
// different text.
inline constexpr UINT kTitleNewContact = 53;
inline constexpr UINT kTitleStored = 54;
inline constexpr UINT kTitleNewGroup = 56;
inline constexpr UINT kMsgNoMemory = 101;
inline constexpr UINT kMsgBadArgument = 102;
inline constexpr UINT kMsgBookFull = 209;
inline constexpr UINT kMsgGroupsFull = 210;
inline constexpr UINT kMsgNoDeviceChosen = 211;
inline constexpr UINT kMsgBridgeNotConfigured = 214;
inline constexpr UINT kMsgBridgeFileNotWritten = 215;
inline constexpr UINT kMsgWabFailed = 313;
inline constexpr UINT kMsgBridgeSourceUnreadable = 333;
inline constexpr UINT kMsgMapiBridgeMissing = 336;
inline constexpr UINT kMsgWabBridgeMissing = 337;
// The list does not run in numeric order, as 224 follows 337 here. Search the whole list for a
// value before adding it, since the compiler accepts two names for one number.
inline constexpr UINT kMsgNoAddressText = 224;
inline constexpr UINT kMsgNoDeviceAddress = 225;
inline constexpr UINT kMsgSnmpUnavailable = 226;
inline constexpr UINT kMsgDeviceBusy = 325;
inline constexpr UINT kMsgReaderMissing = 339;
inline constexpr UINT kMsgSettingsNotWritten = 342;
inline constexpr UINT kMsgExchangeFileNotWritten = 343;
inline constexpr UINT kMsgOtherDeviceLine = 470;
inline constexpr UINT kTitleNetworkDiscovery = 289;
inline constexpr UINT kMsgDiscoveryOpen = 290;
inline constexpr UINT kMsgServerUnavailable = 292;
// A server the discovery dialog loads is not registered (%s: its library).
inline constexpr UINT kMsgServerNotRegistered = 923;
inline constexpr UINT kTitleLocalDiscovery = 295;
inline constexpr UINT kMsgNoContactDb = 334;
inline constexpr UINT kMsgFileNotOpened = 344;
inline constexpr UINT kMsgContactNotStored = 345;
inline constexpr UINT kMsgGroupNotStored = 346;
inline constexpr UINT kMsgContactNotRead = 348;
inline constexpr UINT kMsgMembersNotRead = 349;
inline constexpr UINT kMsgExportNotStarted = 404;
inline constexpr UINT kMsgExportNotReady = 405;
inline constexpr UINT kMsgFtpPasswordRefused = 406;
inline constexpr UINT kMsgFtpNoLogin = 407;
inline constexpr UINT kMsgFtpFailed = 408;
inline constexpr UINT kMsgFtpUnreachable = 409;

}  // namespace mfd::bookmgr
