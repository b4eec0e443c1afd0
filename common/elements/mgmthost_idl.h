// The management server's type library (mgmthostLib) as C++: the three
// document-monitor interfaces (one per device family), the
// printer-configuration interface, their class ids and DISPIDs. Drivers'
// helpers, tools and tests include this header and create the classes by
// class id or ProgID; across processes they call through IDispatch with the
// DISPIDs below (only IDispatch crosses to a local server).
//
// Every interface is dual and marked for automation; DISPIDs follow the
// slot order. `long` parameters are 32-bit (LONG).
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

// Document monitor of family 1.
struct IMvxDocMonZELMARCH : IDispatch {
  // Object<> matches QueryInterface against kIid and then follows Base, so an implementing class
  // answers for IDispatch too without listing it. A client compiled with this value finds the
  // interface only while the value stays the same.
  static constexpr IID kIid = {0x40C5AAD3, 0xBEBA, 0x4F03,
                               {0xBE, 0xF4, 0xA8, 0x07, 0xAF, 0x99, 0xD7, 0xDB}};
  using Base = IDispatch;
  // IUnknown fills slots 0 to 2 and IDispatch 3 to 6, so this method sits in slot 7 with DISPID 1;
  // slot minus 6 gives the DISPID throughout. Inserting or reordering methods breaks that rule and
  // every caller built against the old table.
  virtual HRESULT SubmitDocument(BSTR bstrPrinterName, BSTR bstrSubmissionID,
                                 LONG PrinterFamily) = 0;
  virtual HRESULT GetPrinterAddress(BSTR bstrPrinterName, LONG PrinterFamily,
                                    VARIANT* address) = 0;
  // Takes one argument, whereas DISPID 3 of IMvxDocMon in mgmthost3 takes none, so a late-bound
  // caller must know which server it holds before it builds the argument list.
  virtual HRESULT DoNetworkDiscovery(INT nCaller) = 0;
  virtual HRESULT DoNetworkDiscoveryZELMARCH(INT* nCancel) = 0;

 protected:
  // Protected and non-virtual: `delete` through an interface pointer doesn't compile, which leaves
  // Release as the way to give an object up.
  ~IMvxDocMonZELMARCH() = default;
};

// Document monitor of family 2.
struct IMvxDocMonQuelt : IDispatch {
  static constexpr IID kIid = {0xF3DA41B0, 0x5415, 0x4693,
                               {0xB6, 0x7C, 0x17, 0x37, 0x2F, 0x2F, 0xF8, 0xDA}};
  using Base = IDispatch;
  // The method names differ from family 1's while slots and signatures match. A lookup by name
  // therefore needs the family's own spelling; a call by DISPID doesn't.
  virtual HRESULT SubmitDocumentQuelt(BSTR bstrPrinterName, BSTR bstrSubmissionID,
                                      LONG PrinterFamily) = 0;
  virtual HRESULT GetPrinterAddressQuelt(BSTR bstrPrinterName, LONG PrinterFamily,
                                         VARIANT* address) = 0;
  virtual HRESULT DoNetworkDiscoveryQuelt(INT nCaller) = 0;
  virtual HRESULT DoNetworkDiscoveryQlt(INT* nCancel) = 0;

 protected:
  ~IMvxDocMonQuelt() = default;
};

// Document monitor of family 3 (its fourth method shares family 2's name).
struct IMvxDocMonJyr : IDispatch {
  static constexpr IID kIid = {0x247A57D5, 0x2BE9, 0x48FF,
                               {0xB1, 0x57, 0x43, 0x6E, 0xA1, 0x0A, 0x69, 0x5F}};
  using Base = IDispatch;
  virtual HRESULT SubmitDocumentJyr(BSTR bstrPrinterName, BSTR bstrSubmissionID,
                                    LONG PrinterFamily) = 0;
  virtual HRESULT GetPrinterAddressJyr(BSTR bstrPrinterName, LONG PrinterFamily,
                                       VARIANT* address) = 0;
  virtual HRESULT DoNetworkDiscoveryJyr(INT nCaller) = 0;
  // Same name and signature as in IMvxDocMonQuelt, so in a class deriving from both interfaces a
  // single override would fill both slots.
  virtual HRESULT DoNetworkDiscoveryQlt(INT* nCancel) = 0;

 protected:
  ~IMvxDocMonJyr() = default;
};

// Printer configuration of families 1 to 3.
struct IMvxPrinterConfigZELMARCH : IDispatch {
  static constexpr IID kIid = {0x9FEA3137, 0x5A84, 0x4E5C,
                               {0xB0, 0xC7, 0xAB, 0xD9, 0x3B, 0xB9, 0x78, 0xCB}};
  using Base = IDispatch;
  // Seven arguments here, three in mgmthost3, under the same DISPID 1. IDispatch::Invoke takes
  // arguments last to first: dwAttribute goes in rgvarg[0] and bstrPrinterName in rgvarg[6].
  virtual HRESULT InitPrinter(BSTR bstrPrinterName, LONG instance, LONG PrinterFamily,
                              BSTR bstrEventName, BSTR bstrPortName, BSTR bstrServerName,
                              LONG dwAttribute) = 0;
  virtual HRESULT ExitPrinter() = 0;
  virtual HRESULT GetModel(VARIANT* model) = 0;
  virtual HRESULT GetModelS(VARIANT* model) = 0;
  virtual HRESULT GetPedestal(VARIANT* pedestal) = 0;
  virtual HRESULT GetPedestalS(VARIANT* pedestal) = 0;
  virtual HRESULT GetFinisherType(VARIANT* finisher) = 0;
  virtual HRESULT GetFinisherTypeS(VARIANT* finisher) = 0;
  virtual HRESULT GetPunchUnit(VARIANT* punch_unit) = 0;
  virtual HRESULT GetPunchUnitS(VARIANT* punch_unit) = 0;
  // Through Invoke the order is reversed: `media` is rgvarg[0] and `location` rgvarg[1]. The other
  // methods that take a location follow the same pattern.
  virtual HRESULT GetMediaType(LONG location, VARIANT* media) = 0;
  virtual HRESULT GetMediaTypeS(LONG location, VARIANT* media) = 0;
  virtual HRESULT GetPaperSize(LONG location, VARIANT* size) = 0;
  virtual HRESULT GetPaperSizeS(LONG location, VARIANT* size) = 0;
  virtual HRESULT GetUserNameS(VARIANT* name) = 0;
  virtual HRESULT GetComputerNameS(VARIANT* name) = 0;
  virtual HRESULT IsExternalLCF(VARIANT* bIsExtLCFPresent) = 0;
  virtual HRESULT IsInserterPresent(VARIANT* iInserterPresent) = 0;
  // From here on the methods have no counterpart in mgmthost3's IMvxPrinterConfig, which ends at
  // DISPID 18. New methods belong after the last one, so that the shared numbers 1 to 18 stay put.
  virtual HRESULT GetMemorySize(VARIANT* memSize) = 0;
  virtual HRESULT IsSNMPSuccess(VARIANT* bSNMP) = 0;
  virtual HRESULT GetADUState(VARIANT* aduState) = 0;
  virtual HRESULT GetInputMediaKind(LONG location, VARIANT* kind) = 0;

 protected:
  ~IMvxPrinterConfigZELMARCH() = default;
};

// These names are references to the kIid members, not second copies, so the two spellings can't
// drift apart.
inline constexpr const IID& IID_IMvxDocMonZELMARCH = IMvxDocMonZELMARCH::kIid;
inline constexpr const IID& IID_IMvxDocMonQuelt = IMvxDocMonQuelt::kIid;
inline constexpr const IID& IID_IMvxDocMonJyr = IMvxDocMonJyr::kIid;
inline constexpr const IID& IID_IMvxPrinterConfigZELMARCH = IMvxPrinterConfigZELMARCH::kIid;

// A class id selects the object to create; the interface wanted from it is named separately by one
// of the IIDs above.
inline constexpr CLSID CLSID_MvxDocMonZELMARCH = {
    0x5C299B85, 0x2DEF, 0x4240, {0x88, 0xE0, 0xF6, 0xED, 0xD9, 0x97, 0xB6, 0x74}};
inline constexpr CLSID CLSID_MvxPrinterConfigZELMARCH = {
    0x6AAD314F, 0xF7C4, 0x4C64, {0x82, 0x1F, 0x23, 0x2E, 0x59, 0xB6, 0x19, 0x17}};
inline constexpr CLSID CLSID_MvxDocMonQuelt = {
    0xF573CA23, 0xB38A, 0x4BF1, {0x81, 0xE4, 0x47, 0x7D, 0xC7, 0xBE, 0xBC, 0xB4}};
inline constexpr CLSID CLSID_MvxDocMonJyr = {
    0xBD327126, 0x4240, 0x42A5, {0x80, 0x92, 0x1C, 0x1B, 0x3E, 0xF9, 0x3A, 0xA8}};
inline constexpr GUID LIBID_mgmthostLib = {
    0x071775E4, 0x6FA9, 0x41DC, {0xBF, 0xEB, 0xF2, 0xFE, 0xB3, 0x6F, 0x8F, 0x47}};
inline constexpr GUID APPID_mgmthost = {
    0x350B98FE, 0xDFDD, 0x46DE, {0xBF, 0x99, 0x93, 0x11, 0xD5, 0xE6, 0x66, 0x42}};

// DISPIDs of the document-monitor interfaces (the same slots in all three).
namespace mvx_docmon_dispid {
// Carries family 1's method name but serves all three: sent to an IMvxDocMonQuelt object, 1
// reaches SubmitDocumentQuelt.
inline constexpr DISPID kSubmitDocument = 1;
inline constexpr DISPID kGetPrinterAddress = 2;
inline constexpr DISPID kDoNetworkDiscovery = 3;
// Matches no method name: it stands for DoNetworkDiscoveryZELMARCH in family 1 and
// DoNetworkDiscoveryQlt in families 2 and 3.
inline constexpr DISPID kDoNetworkDiscoveryDialog = 4;
}  // namespace mvx_docmon_dispid

// DISPIDs of IMvxPrinterConfigZELMARCH.
namespace mvx_config_dispid {
// Numbering starts at 1 because 0 is DISPID_VALUE, which Automation reserves for an object's
// default member.
inline constexpr DISPID kInitPrinter = 1;
inline constexpr DISPID kExitPrinter = 2;
inline constexpr DISPID kGetModel = 3;
inline constexpr DISPID kGetModelS = 4;
inline constexpr DISPID kGetPedestal = 5;
inline constexpr DISPID kGetPedestalS = 6;
inline constexpr DISPID kGetFinisherType = 7;
inline constexpr DISPID kGetFinisherTypeS = 8;
inline constexpr DISPID kGetPunchUnit = 9;
inline constexpr DISPID kGetPunchUnitS = 10;
inline constexpr DISPID kGetMediaType = 11;
inline constexpr DISPID kGetMediaTypeS = 12;
inline constexpr DISPID kGetPaperSize = 13;
inline constexpr DISPID kGetPaperSizeS = 14;
inline constexpr DISPID kGetUserNameS = 15;
inline constexpr DISPID kGetComputerNameS = 16;
inline constexpr DISPID kIsExternalLCF = 17;
// Last number shared with mgmthost3, whose clients use these constants as well; changing any value
// up to here affects both servers.
inline constexpr DISPID kIsInserterPresent = 18;
inline constexpr DISPID kGetMemorySize = 19;
inline constexpr DISPID kIsSNMPSuccess = 20;
inline constexpr DISPID kGetADUState = 21;
// Slot 28, the end of the table: 28 minus 6 gives 22.
inline constexpr DISPID kGetInputMediaKind = 22;
}  // namespace mvx_config_dispid
