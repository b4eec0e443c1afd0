// The contact sheet's fax sending-options page (template 107): sub-address
// and sender identification, and the device's fax options, shown as the
// stored item and button indexes (the template keeps those controls
// disabled).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/input_method.h"
#include "platform/ui/property_sheet.h"

namespace mfd::bookmgr {

class CMNGRSendingOptions : public CPropertyPage {
 public:
  CMNGRSendingOptions();

  std::int32_t existingEntry = 0;
  std::uint32_t Resolution = 0;
  std::uint32_t Compression = 0;
  std::uint32_t PageWidth = 0;
  std::string pageTitle;
  std::int32_t pendingField = 0;
  std::uint8_t clearPending = 0;

  // Check boxes 0 or 1; radio groups and list indexes -1 for none.
  int Attenuation = 0;
  int compressionIndex = -1;
  int ErrorCorrectionMode = 0;
  int FaxMode = -1;
  int LineMonitor = 0;
  int LineSelection = -1;
  int OverseaCalls = 0;
  int pageWidthIndex = -1;
  std::string Password;
  int PrintTransmissionReport = 0;
  int resolutionIndex = -1;
  std::string SEP;
  std::string SenderIdentification;
  int displayOnly = -1;
  int ShortProtocol = 0;
  std::string SubAddress;
  int TransmissionType = -1;
  int UseSubAddSID = 0;
  int UseDeviceSettings = 0;

  // A new contact's options: every flag, choice and index 0.
  void Reset();

 protected:
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  const MessageMap* GetMessageMap() const override;

 private:
  LRESULT OnFocusInvalidField(WPARAM, LPARAM);
  void OnCheck1027();
  void OnFocusNoInput(UINT id);
  void OnBlurNoInput(UINT id);
  LRESULT ApplyCheck();
  void EnableSubAddress(bool enable);

  HIMC saved_contexts_[2] = {};
};

}  // namespace mfd::bookmgr
