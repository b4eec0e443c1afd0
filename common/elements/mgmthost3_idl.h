// The QV-3 management server's type library (mgmthost3Lib) as C++: its
// printer-configuration and document-monitor interfaces, class ids and
// DISPIDs, for the server and its clients (who call through IDispatch
// across processes). Both interfaces are dual, DISPIDs in slot order; the
// printer-configuration methods are the first 18 of mgmthost's, with a
// three-argument InitPrinter.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

struct IMvxPrinterConfig : IDispatch {
  static constexpr IID kIid = {0x01E5BE91, 0xE04C, 0x4E94,
                               {0xBD, 0x8A, 0x1F, 0x3E, 0x3B, 0xFA, 0x6B, 0xE3}};
  using Base = IDispatch;
  virtual HRESULT InitPrinter(BSTR bstrPrinterName, LONG instance, LONG PrinterFamily) = 0;
  virtual HRESULT ExitPrinter() = 0;
  virtual HRESULT GetModel(VARIANT* model) = 0;
  virtual HRESULT GetModelS(VARIANT* model) = 0;
  virtual HRESULT GetPedestal(VARIANT* pedestal) = 0;
  virtual HRESULT GetPedestalS(VARIANT* pedestal) = 0;
  virtual HRESULT GetFinisherType(VARIANT* finisher) = 0;
  virtual HRESULT GetFinisherTypeS(VARIANT* finisher) = 0;
  virtual HRESULT GetPunchUnit(VARIANT* punch_unit) = 0;
  virtual HRESULT GetPunchUnitS(VARIANT* punch_unit) = 0;
  virtual HRESULT GetMediaType(LONG location, VARIANT* media) = 0;
  virtual HRESULT GetMediaTypeS(LONG location, VARIANT* media) = 0;
  virtual HRESULT GetPaperSize(LONG location, VARIANT* size) = 0;
  virtual HRESULT GetPaperSizeS(LONG location, VARIANT* size) = 0;
  virtual HRESULT GetUserNameS(VARIANT* name) = 0;
  virtual HRESULT GetComputerNameS(VARIANT* name) = 0;
  virtual HRESULT IsExternalLCF(VARIANT* bIsExtLCFPresent) = 0;
  virtual HRESULT IsInserterPresent(VARIANT* iInserterPresent) = 0;

 protected:
  ~IMvxPrinterConfig() = default;
};

struct IMvxDocMon : IDispatch {
  static constexpr IID kIid = {0x409D840C, 0xDA7C, 0x476D,
                               {0x8E, 0x1E, 0x8F, 0x8C, 0xF0, 0xA4, 0x9D, 0xC5}};
  using Base = IDispatch;
  virtual HRESULT SubmitDocument(BSTR bstrPrinterName, BSTR bstrSubmissionID,
                                 LONG PrinterFamily) = 0;
  virtual HRESULT GetPrinterAddress(BSTR bstrPrinterName, LONG PrinterFamily,
                                    VARIANT* address) = 0;
  virtual HRESULT DoNetworkDiscovery() = 0;

 protected:
  ~IMvxDocMon() = default;
};

inline constexpr const IID& IID_IMvxPrinterConfig = IMvxPrinterConfig::kIid;
inline constexpr const IID& IID_IMvxDocMon = IMvxDocMon::kIid;

inline constexpr CLSID CLSID_MvxPrinterConfig = {
    0x4C1F2C11, 0xC939, 0x48B4, {0xA8, 0xE5, 0x9E, 0xB0, 0x8D, 0xA2, 0x48, 0xE8}};
inline constexpr CLSID CLSID_MvxDocMon = {
    0xD1D8E843, 0x5A9A, 0x4AD1, {0x8B, 0x85, 0x14, 0x89, 0x75, 0x59, 0xD7, 0x69}};
inline constexpr GUID LIBID_mgmthost3Lib = {
    0xBD20BBCC, 0x43BA, 0x4914, {0x82, 0xD6, 0xD4, 0xC3, 0x30, 0x7E, 0xDB, 0x95}};
inline constexpr GUID APPID_mgmthost3 = {
    0x66977A1D, 0x7F94, 0x11D4, {0xB8, 0x26, 0x00, 0x90, 0x27, 0x51, 0x13, 0x06}};

// DISPIDs of IMvxDocMon (IMvxPrinterConfig's are mgmthost's 1 to 18,
// mvx_config_dispid in mgmthost_idl.h).
namespace mvx_docmon3_dispid {
inline constexpr DISPID kSubmitDocument = 1;
inline constexpr DISPID kGetPrinterAddress = 2;
inline constexpr DISPID kDoNetworkDiscovery = 3;
}  // namespace mvx_docmon3_dispid
