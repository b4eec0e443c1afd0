// The source's capability table: what DAT_CAPABILITY answers. The source has
// no scanner settings to offer, so the table mostly describes the images it
// delivers and accepts only a few settings. Built when the source loads,
// changed by MSG_SET and MSG_RESET and by each page's set-up, cleared when
// it unloads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/twain/twain.h"

// The six capability messages.
enum class CapMessage { kGet, kGetCurrent, kGetDefault, kQuerySupport, kSet, kReset };

class CapabilityTable {
 public:
  // The 41 entries with their defaults as current values (InitCapabilities).
  void InitCapabilities();
  // Empties the table (FreeCapabilities); every answer then is
  // TWCC_CAPUNSUPPORTED.
  void FreeCapabilities();

  // Answers `message` for the application's `capability` (its Cap, ConType
  // and hContainer) and sets `condition`. A GET-kind answer puts a new
  // moveable global block that the application frees into hContainer and
  // sets ConType; a failure leaves the structure as it was. ICAP_BITDEPTH is
  // answered from the bit depth of the current pixel type; the
  // application's Cap keeps ICAP_BITDEPTH. An application of protocol 1.5 or
  // older reads TWCC_CAPUNSUPPORTED and TWCC_CAPBADOPERATION as TWCC_BADCAP.
  TW_UINT16 Answer(CapMessage message, TW_CAPABILITY* capability, const TW_IDENTITY& application,
                   TW_UINT16* condition);

  // The current CAP_XFERCOUNT (-1: as many as there are).
  int TransferCount() const;
  void SetTransferCount(int count);
  // A page of `bits` per pixel: 1 makes the pixel type black and white, 8
  // grey, any other RGB with `bits` as its bit depth (added to the allowed
  // depths when it is not among them, so that an enumeration's indexes
  // always name one of its items).
  void SetPageBitDepth(int bits);
  // The current pixel type is RGB at 24 bits: memory transfers send RGB
  // where the bitmap holds BGR.
  bool RgbOf24Bits() const;
  // ICAP_PIXELFLAVOR is 1: in black-and-white rows 0 stands for white.
  bool ZeroIsWhite() const;

 private:
  struct Entry {
    TW_UINT16 capability;
    TW_UINT16 item_type;
    TW_UINT16 get_container;
    TW_UINT16 current_container;
    TW_UINT32 operations;
    // Values at the item size; TWTY_FIX32 values as 32-bit floats.
    std::vector<std::uint8_t> allowed;
    std::vector<std::uint8_t> defaults;
    std::vector<std::uint8_t> current;
    // The entry that holds the values (X and Y resolution and scaling share
    // one), or -1 for its own.
    int shares = -1;
  };

  Entry* Find(TW_UINT16 capability);
  Entry& Values(Entry& entry);
  const Entry& Values(const Entry& entry) const;
  TW_UINT16 Carry(CapMessage message, Entry& entry, TW_CAPABILITY* capability,
                  TW_UINT16* condition);
  TW_UINT16 Set(Entry& entry, const TW_CAPABILITY& capability, TW_UINT16* condition);
  bool Allowed(const Entry& entry, const std::uint8_t* value) const;
  TW_UINT16 CurrentPixelType() const;
  Entry* FindOwn(TW_UINT16 capability);
  const Entry* FindOwn(TW_UINT16 capability) const;

  std::vector<Entry> entries_;
};

// Item sizes as the table stores them: 1 for the 8-bit types; 4 for the
// 32-bit types and TWTY_FIX32; 16 for TWTY_FRAME; 34 for the string types;
// 2 for the others.
std::size_t ItemSize(TW_UINT16 item_type);
// value := floor(value * 65536 + 0.5) split into Whole and Frac, and back.
TW_FIX32 ToFix32(float value);
float FromFix32(TW_FIX32 fix);
