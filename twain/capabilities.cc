/*
 * Answers an application's capability messages from a table of entries, each with an item type,
 * container kinds, permitted operations, allowed values, defaults and a current value.
 * InitCapabilities has to fill the table first. Answer finds the entry and checks the operation;
 * Carry then builds the reply container, or hands a set to Set, which stores the new value after
 * its checks have passed. Values are kept as raw bytes, with TWTY_FIX32 items as floats that
 * WriteItem and ReadItem convert at the container's edge. Other methods read or change single
 * current values directly, without a container.
 */
#include "twain/capabilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/win32/memory.h"

namespace {

// Each mask extends the one before. An entry with kSettable, such as ICAP_COMPRESSION, takes a set
// but answers a reset with TWCC_CAPBADOPERATION.
constexpr TW_UINT32 kReadOnly = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
constexpr TW_UINT32 kSettable = kReadOnly | TWQC_SET;
constexpr TW_UINT32 kResettable = kSettable | TWQC_RESET;

// The bit-depth entries of pixel types 0, 1 and 2 sit under these ids.
constexpr TW_UINT16 kBitDepthOfPixelType = 0x9000;

// Bytes added to the item size: 2 for the item type and 4 for a full slot. A 16-bit item thus asks
// for 2 + 6 = 8 bytes, which leaves room for the four bytes that WriteItem puts into a slot.
constexpr std::size_t kOneValueExtra = 6;
constexpr std::size_t kArrayExtra = 7;
// Covers the 2-byte item type and the three 4-byte fields ahead of the list, 2 + 3 * 4 = 14 bytes.
constexpr std::size_t kEnumerationExtra = 15;
// A 2-byte item type and five 4-byte slots: 2 + 5 * 4 = 22.
constexpr std::size_t kRangeBytes = 22;

// Each value is cut to 16 bits in the machine's byte order. -1 is stored as 0xFFFF and reads back
// as -1 through a TW_INT16, as TransferCount does.
std::vector<std::uint8_t> Bytes16(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int value : values) {
    const auto item = static_cast<std::uint16_t>(value);
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&item),
                 reinterpret_cast<const std::uint8_t*>(&item) + 2);
  }
  return bytes;
}

// Stored as plain floats rather than TW_FIX32, so that Allowed can calculate with them.
std::vector<std::uint8_t> BytesFloat(std::initializer_list<float> values) {
  std::vector<std::uint8_t> bytes;
  for (float value : values) {
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&value),
                 reinterpret_cast<const std::uint8_t*>(&value) + 4);
  }
  return bytes;
}

std::vector<std::uint8_t> BytesText(std::initializer_list<const char*> values) {
  std::vector<std::uint8_t> bytes;
  for (const char* value : values) {
    // At most 33 characters are copied into 34 zeroed bytes, so the text is terminated and its
    // padding is zero. The size must agree with ItemSize for strings, because lists are walked in
    // steps of that size.
    std::uint8_t item[34] = {};
    std::strncpy(reinterpret_cast<char*>(item), value, sizeof(item) - 1);
    bytes.insert(bytes.end(), item, item + sizeof(item));
  }
  return bytes;
}

// CAP_SUPPORTEDCAPS: every capability with an entry, ICAP_BITDEPTH for the
// three bit-depth entries.
std::vector<std::uint8_t> SupportedCaps() {
  // This list is kept apart from the table in InitCapabilities: an entry added there is not
  // announced to applications until its id is added here too.
  return Bytes16({CAP_SUPPORTEDCAPS, CAP_FEEDERENABLED, ICAP_XFERMECH, ICAP_PIXELFLAVOR,
                  ICAP_PLANARCHUNKY, ICAP_COMPRESSION, ICAP_PHYSICALWIDTH, ICAP_PHYSICALHEIGHT,
                  ICAP_MINIMUMHEIGHT, ICAP_MINIMUMWIDTH, ICAP_UNITS, CAP_DEVICEONLINE,
                  CAP_AUTOFEED, CAP_FEEDERLOADED, ICAP_AUTOBRIGHT, ICAP_BRIGHTNESS,
                  ICAP_CONTRAST, ICAP_HIGHLIGHT, ICAP_ORIENTATION, ICAP_SHADOW, ICAP_XSCALING,
                  ICAP_YSCALING, ICAP_PIXELTYPE, ICAP_BITDEPTH, ICAP_BITDEPTHREDUCTION,
                  ICAP_BITORDER, ICAP_HALFTONES, ICAP_THRESHOLD, ICAP_MAXFRAMES,
                  ICAP_SUPPORTEDSIZES, ICAP_XNATIVERESOLUTION, ICAP_YNATIVERESOLUTION,
                  ICAP_XRESOLUTION, ICAP_YRESOLUTION, CAP_XFERCOUNT, ICAP_IMAGEFILEFORMAT,
                  ICAP_UNDEFINEDIMAGESIZE, CAP_INDICATORS, CAP_UICONTROLLABLE});
}

// Holds -1 and then 1 to 25, 26 items in all. 0 is not among them, so Set refuses it.
std::vector<std::uint8_t> TransferCounts() {
  std::vector<std::uint8_t> bytes = Bytes16({-1});
  for (int count = 1; count <= 25; ++count) {
    const std::vector<std::uint8_t> item = Bytes16({count});
    bytes.insert(bytes.end(), item.begin(), item.end());
  }
  return bytes;
}

bool IsFix32(TW_UINT16 item_type) { return item_type == TWTY_FIX32; }

// Writes one stored item at its TWAIN width into `out`, a 32-bit slot of a
// one-value or range container (`slot` true: 16-bit values zero-extended)
// or a list position.
void WriteItem(TW_UINT16 item_type, const std::uint8_t* stored, std::uint8_t* out, bool slot) {
  const std::size_t size = ItemSize(item_type);
  if (IsFix32(item_type)) {
    // Copied with memcpy, as the bytes of a vector or a container need not be aligned for the
    // type.
    float value;
    std::memcpy(&value, stored, sizeof(value));
    const TW_FIX32 fix = ToFix32(value);
    std::memcpy(out, &fix, sizeof(fix));
  } else if (slot && size < 4) {
    // Starting from zero clears the upper bytes of the slot: a 16-bit -1 is written as 0x0000FFFF,
    // not sign-extended.
    TW_UINT32 value = 0;
    std::memcpy(&value, stored, size);
    std::memcpy(out, &value, sizeof(value));
  } else {
    std::memcpy(out, stored, size);
  }
}

// The stored form of the item at `in` (a container's slot or list item).
std::vector<std::uint8_t> ReadItem(TW_UINT16 item_type, const std::uint8_t* in) {
  // The reverse of WriteItem. The caller must have made sure that a whole item can be read at
  // `in`; Set does so by checking the block's size.
  const std::size_t size = ItemSize(item_type);
  std::vector<std::uint8_t> stored(size);
  if (IsFix32(item_type)) {
    TW_FIX32 fix;
    std::memcpy(&fix, in, sizeof(fix));
    const float value = FromFix32(fix);
    std::memcpy(stored.data(), &value, sizeof(value));
  } else {
    std::memcpy(stored.data(), in, size);  // a 16-bit value from the low half
  }
  return stored;
}

float StoredFloat(const std::vector<std::uint8_t>& values, std::size_t index) {
  float value;
  // The index counts floats, not bytes. Range entries keep minimum, maximum and step at 0, 1 and
  // 2.
  std::memcpy(&value, values.data() + index * 4, sizeof(value));
  return value;
}

// The position of `value` in `list`, or npos.
std::size_t Position(const std::vector<std::uint8_t>& list, const std::uint8_t* value,
                     std::size_t size) {
  // Compares raw bytes item by item, so a text matches only if its padding agrees too. An empty
  // list gives npos, and the answer is an item index, not a byte offset.
  for (std::size_t at = 0; at + size <= list.size(); at += size) {
    if (std::memcmp(list.data() + at, value, size) == 0) return at / size;
  }
  return std::string::npos;
}

// A new moveable block of `bytes` filled by `fill`, or NULL.
template <typename Fill>
HGLOBAL NewContainer(std::size_t bytes, Fill&& fill) {
  // The zeroed memory matters: bytes that `fill` leaves alone read as 0, and Answer relies on that
  // with a fill that writes nothing.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return nullptr;
  auto* memory = static_cast<std::uint8_t*>(GlobalLock(block));
  if (memory == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  fill(memory);
  GlobalUnlock(block);
  // The block is unlocked but not freed: from here the handle belongs to whoever receives the
  // container.
  return block;
}

// The application's container, locked while the object lives; null when
// the handle is unknown or the block is smaller than `bytes`.
class LockedContainer {
 public:
  LockedContainer(HGLOBAL block, std::size_t bytes) : block_(block) {
    // Leaving memory_ null here also tells the destructor that there is no lock to undo.
    if (GlobalSize(block) < bytes) return;
    memory_ = static_cast<const std::uint8_t*>(GlobalLock(block));
  }
  ~LockedContainer() {
    if (memory_ != nullptr) GlobalUnlock(block_);
  }
  LockedContainer(const LockedContainer&) = delete;
  LockedContainer& operator=(const LockedContainer&) = delete;
  const std::uint8_t* get() const { return memory_; }
  // The size of the whole block, which may exceed the `bytes` asked for. Set needs it to check the
  // end of an item behind the header.
  std::size_t size() const { return GlobalSize(block_); }

 private:
  HGLOBAL block_;
  const std::uint8_t* memory_ = nullptr;
};

TW_UINT32 NeededMask(CapMessage message) {
  switch (message) {
    case CapMessage::kGet: return TWQC_GET;
    case CapMessage::kGetCurrent: return TWQC_GETCURRENT;
    case CapMessage::kGetDefault: return TWQC_GETDEFAULT;
    // No bit is needed, so the check in Answer lets a support query through for every entry,
    // read-only ones included.
    case CapMessage::kQuerySupport: return 0;
    case CapMessage::kSet: return TWQC_SET;
    case CapMessage::kReset: return TWQC_RESET;
  }
  return 0;
}

HGLOBAL OneValue(TW_UINT16 item_type, const std::uint8_t* stored) {
  return NewContainer(ItemSize(item_type) + kOneValueExtra, [&](std::uint8_t* memory) {
    std::memcpy(memory, &item_type, sizeof(item_type));
    // Written as a slot, so an item shorter than four bytes is widened with zeros.
    WriteItem(item_type, stored, memory + offsetof(TW_ONEVALUE, Item), true);
  });
}

HGLOBAL Array(TW_UINT16 item_type, const std::vector<std::uint8_t>& values) {
  const std::size_t size = ItemSize(item_type);
  const auto count = static_cast<TW_UINT32>(values.size() / size);
  return NewContainer(size * count + kArrayExtra, [&](std::uint8_t* memory) {
    std::memcpy(memory, &item_type, sizeof(item_type));
    std::memcpy(memory + offsetof(TW_ARRAY, NumItems), &count, sizeof(count));
    for (TW_UINT32 i = 0; i < count; ++i) {
      // List items are packed at their own width, without the widening of a slot.
      WriteItem(item_type, values.data() + i * size,
                memory + offsetof(TW_ARRAY, ItemList) + i * size, false);
    }
  });
}

}  // namespace

// The width of an item both in the table's vectors and in list containers. The default of 2 serves
// TWTY_INT16, TWTY_UINT16 and TWTY_BOOL.
std::size_t ItemSize(TW_UINT16 item_type) {
  switch (item_type) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    case TWTY_FRAME: return 16;
    case TWTY_STR32:
    case TWTY_STR64:
    case TWTY_STR128:
    case TWTY_STR255: return 34;
    default: return 2;
  }
}

TW_FIX32 ToFix32(float value) {
  // Rounds to the nearest 1/65536. 15.6 gives 1022362, which splits into Whole 15 and Frac 39322.
  // For -0.5 the value is -32768, which splits into Whole -1 and Frac 32768.
  const auto v = static_cast<TW_INT32>(std::floor(static_cast<double>(value) * 65536.0 + 0.5));
  return {static_cast<TW_INT16>(v >> 16), static_cast<TW_UINT16>(v & 0xffff)};
}

float FromFix32(TW_FIX32 fix) {
  // Frac is unsigned and always adds: Whole -1 with Frac 32768 reads as -1 + 0.5 = -0.5.
  return static_cast<float>(fix.Whole + static_cast<double>(fix.Frac) / 65536.0);
}

void CapabilityTable::InitCapabilities() {
  const auto u16 = TWTY_UINT16;
  const auto fix = TWTY_FIX32;
  const auto yes_no = TWTY_BOOL;
  const auto one = TWON_ONEVALUE;
  const auto list = TWON_ENUMERATION;
  const auto range = TWON_RANGE;
  // Each row gives the id, the item type, the container for a get, the container for current and
  // default values, the operations, the allowed values, the defaults and the current value. For
  // TWON_RANGE the allowed values are minimum, maximum and step instead of a list.
  entries_ = {
      {CAP_SUPPORTEDCAPS, u16, TWON_ARRAY, TWON_ARRAY, kReadOnly, SupportedCaps(), SupportedCaps(),
       {}},
      {CAP_FEEDERENABLED, yes_no, one, one, kResettable, Bytes16({1, 0}), Bytes16({0}), {}},
      {ICAP_PIXELFLAVOR, u16, list, one, kResettable, Bytes16({0, 1}), Bytes16({0}), {}},
      {ICAP_XFERMECH, u16, list, one, kResettable, Bytes16({TWSX_NATIVE, TWSX_MEMORY, TWSX_FILE}),
       Bytes16({TWSX_NATIVE}), {}},
      {ICAP_PLANARCHUNKY, u16, list, one, kReadOnly, Bytes16({0}), Bytes16({0}), {}},
      {ICAP_COMPRESSION, u16, list, one, kSettable, Bytes16({0}), Bytes16({0}), {}},
      {ICAP_MINIMUMWIDTH, fix, one, one, kReadOnly, BytesFloat({1.0f}), BytesFloat({1.0f}), {}},
      {ICAP_MINIMUMHEIGHT, fix, one, one, kReadOnly, BytesFloat({1.0f}), BytesFloat({1.0f}), {}},
      {ICAP_PHYSICALWIDTH, fix, one, one, kReadOnly, BytesFloat({15.6f}), BytesFloat({15.6f}), {}},
      {ICAP_PHYSICALHEIGHT, fix, one, one, kReadOnly, BytesFloat({22.0f}), BytesFloat({22.0f}), {}},
      {ICAP_UNITS, u16, list, one, kSettable, Bytes16({TWUN_INCHES, TWUN_PIXELS}),
       Bytes16({TWUN_INCHES}), {}},
      {CAP_DEVICEONLINE, yes_no, one, one, kReadOnly, Bytes16({1, 0}), Bytes16({1}), {}},
      {CAP_AUTOFEED, yes_no, one, one, kReadOnly, Bytes16({1, 0}), Bytes16({0}), {}},
      {CAP_FEEDERLOADED, yes_no, one, one, kReadOnly, Bytes16({0, 1}), Bytes16({0}), {}},
      {ICAP_AUTOBRIGHT, yes_no, one, one, kReadOnly, Bytes16({0}), Bytes16({0}), {}},
      {ICAP_BRIGHTNESS, fix, range, one, kReadOnly, BytesFloat({0, 0, 0}), BytesFloat({0}), {}},
      {ICAP_CONTRAST, fix, range, one, kReadOnly, BytesFloat({0, 0, 0}), BytesFloat({0}), {}},
      {ICAP_HIGHLIGHT, fix, range, one, kReadOnly, BytesFloat({0, 255, 1}), BytesFloat({128}), {}},
      {ICAP_ORIENTATION, u16, list, one, kReadOnly, Bytes16({0}), Bytes16({0}), {}},
      {ICAP_SHADOW, fix, range, one, kResettable, BytesFloat({0, 255, 1}), BytesFloat({128}), {}},
      {ICAP_XSCALING, fix, list, one, kReadOnly, BytesFloat({100}), BytesFloat({100}), {}},
      {ICAP_YSCALING, fix, list, one, kReadOnly, {}, {}, {}},
      {kBitDepthOfPixelType + TWPT_BW, u16, list, one, kSettable, Bytes16({1}), Bytes16({1}), {}},
      {kBitDepthOfPixelType + TWPT_GRAY, u16, list, one, kSettable, Bytes16({8}), Bytes16({8}), {}},
      {kBitDepthOfPixelType + TWPT_RGB, u16, list, one, kSettable, Bytes16({24}), Bytes16({24}),
       {}},
      {ICAP_PIXELTYPE, u16, list, one, kResettable, Bytes16({TWPT_BW, TWPT_GRAY, TWPT_RGB}),
       Bytes16({TWPT_RGB}), {}},
      {ICAP_BITDEPTHREDUCTION, u16, list, one, kResettable, Bytes16({0}), Bytes16({0}), {}},
      {ICAP_BITORDER, u16, list, one, kReadOnly, Bytes16({1}), Bytes16({1}), {}},
      {ICAP_THRESHOLD, fix, range, one, kResettable, BytesFloat({0, 255, 1}), BytesFloat({128}),
       {}},
      {ICAP_HALFTONES, TWTY_STR32, list, one, kResettable,
       BytesText({"FLOYD/STEINBURG", "ORDERED"}), BytesText({"FLOYD/STEINBURG"}), {}},
      {ICAP_MAXFRAMES, u16, one, one, kReadOnly, Bytes16({1}), Bytes16({1}), {}},
      {ICAP_SUPPORTEDSIZES, u16, list, one, kResettable,
       Bytes16({3, 4, 9, 52, 6, 29, 7, 11, 1, 5, 13}), Bytes16({3}), {}},
      {ICAP_XNATIVERESOLUTION, fix, one, one, kReadOnly, BytesFloat({200}), BytesFloat({200}), {}},
      {ICAP_YNATIVERESOLUTION, fix, one, one, kReadOnly, BytesFloat({200}), BytesFloat({200}), {}},
      {ICAP_XRESOLUTION, fix, list, one, kResettable, BytesFloat({100, 150, 200, 300, 400, 600}),
       BytesFloat({200}), {}},
      {ICAP_YRESOLUTION, fix, list, one, kResettable, {}, {}, {}},
      {CAP_XFERCOUNT, TWTY_INT16, one, one, kResettable, TransferCounts(), Bytes16({-1}), {}},
      {ICAP_IMAGEFILEFORMAT, u16, list, one, kResettable, Bytes16({2}), Bytes16({2}), {}},
      {ICAP_UNDEFINEDIMAGESIZE, yes_no, one, one, kResettable, Bytes16({0, 1}), Bytes16({0}), {}},
      {CAP_INDICATORS, yes_no, one, one, kResettable, Bytes16({1, 0}), Bytes16({1}), {}},
      {CAP_UICONTROLLABLE, yes_no, one, one, kReadOnly, Bytes16({0}), Bytes16({0}), {}},
  };
  // The rows leave the current value empty; every capability starts at its default.
  for (Entry& entry : entries_) entry.current = entry.defaults;
  // The Y entries hold no values of their own and use those of their X partner, so setting
  // ICAP_YRESOLUTION changes ICAP_XRESOLUTION as well. The link is an index into entries_, which
  // means the table must not be reordered afterwards.
  FindOwn(ICAP_YSCALING)->shares = static_cast<int>(FindOwn(ICAP_XSCALING) - entries_.data());
  FindOwn(ICAP_YRESOLUTION)->shares = static_cast<int>(FindOwn(ICAP_XRESOLUTION) - entries_.data());
}

// Afterwards every lookup finds nothing: TransferCount answers -1, and the setters do nothing.
void CapabilityTable::FreeCapabilities() { entries_.clear(); }

CapabilityTable::Entry* CapabilityTable::FindOwn(TW_UINT16 capability) {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.capability == capability; });
  return found == entries_.end() ? nullptr : &*found;
}

const CapabilityTable::Entry* CapabilityTable::FindOwn(TW_UINT16 capability) const {
  // The cast only shares the search; nothing is changed through it.
  return const_cast<CapabilityTable*>(this)->FindOwn(capability);
}

TW_UINT16 CapabilityTable::CurrentPixelType() const {
  const Entry* pixel_type = FindOwn(ICAP_PIXELTYPE);
  // Stays 0 when the table is empty.
  TW_UINT16 value = 0;
  if (pixel_type != nullptr) std::memcpy(&value, pixel_type->current.data(), sizeof(value));
  return value;
}

// ICAP_BITDEPTH names the bit-depth entry of the current pixel type; the
// internal ids are no capabilities of the application's.
CapabilityTable::Entry* CapabilityTable::Find(TW_UINT16 capability) {
  // Keeps applications away from 0x9000 to 0x9002: those ids are answered like any unknown
  // capability.
  if (capability >= kBitDepthOfPixelType && capability <= kBitDepthOfPixelType + TWPT_RGB) {
    return nullptr;
  }
  if (capability == ICAP_BITDEPTH) {
    // With TWPT_GRAY (1) current this is entry 0x9001, which allows 8 bits. Setting the pixel type
    // therefore also switches which bit depth is read and set.
    return FindOwn(static_cast<TW_UINT16>(kBitDepthOfPixelType + CurrentPixelType()));
  }
  return FindOwn(capability);
}

CapabilityTable::Entry& CapabilityTable::Values(Entry& entry) {
  // Follows a single link, so an entry that others share must hold its own values.
  return entry.shares >= 0 ? entries_[static_cast<std::size_t>(entry.shares)] : entry;
}

const CapabilityTable::Entry& CapabilityTable::Values(const Entry& entry) const {
  return entry.shares >= 0 ? entries_[static_cast<std::size_t>(entry.shares)] : entry;
}

// Chooses between refusing, the empty support answer and Carry. The condition starts as
// TWCC_CAPUNSUPPORTED, which is what remains for an unknown capability under any message but a
// support query. hContainer and ConType are written only on success.
TW_UINT16 CapabilityTable::Answer(CapMessage message, TW_CAPABILITY* capability,
                                  const TW_IDENTITY& application, TW_UINT16* condition) {
  *condition = TWCC_CAPUNSUPPORTED;
  TW_UINT16 result = TWRC_FAILURE;
  // A null `capability` is not looked into; the next branch answers it.
  Entry* entry = capability != nullptr ? Find(capability->Cap) : nullptr;
  if (capability == nullptr) {
    *condition = TWCC_BADVALUE;
  } else if (entry == nullptr && message == CapMessage::kQuerySupport) {
    // Nothing supported: a one-value container of item type 0 and value 0.
    HGLOBAL block = NewContainer(kOneValueExtra, [](std::uint8_t*) {});
    if (block == nullptr) {
      *condition = TWCC_LOWMEMORY;
    } else {
      capability->hContainer = block;
      capability->ConType = TWON_ONEVALUE;
      *condition = TWCC_SUCCESS;
      result = TWRC_SUCCESS;
    }
  } else if (entry != nullptr && (entry->operations & NeededMask(message)) != NeededMask(message)) {
    *condition = TWCC_CAPBADOPERATION;
  } else if (entry != nullptr) {
    result = Carry(message, *entry, capability, condition);
  }
  // Applications of protocol 1.5 or below get TWCC_BADCAP instead of conditions above 12, such as
  // TWCC_CAPUNSUPPORTED, which is 13 in TWAIN. The return code is not touched.
  if (application.ProtocolMajor <= 1 && application.ProtocolMinor <= 5 && *condition > 12) {
    *condition = TWCC_BADCAP;
  }
  return result;
}

TW_UINT16 CapabilityTable::Carry(CapMessage message, Entry& entry, TW_CAPABILITY* capability,
                                 TW_UINT16* condition) {
  // Type, containers and operations come from the entry itself, but its values may be those of the
  // entry it shares.
  const Entry& values = Values(entry);
  const std::size_t size = ItemSize(entry.item_type);
  HGLOBAL block = nullptr;
  TW_UINT16 container = entry.current_container;
  switch (message) {
    case CapMessage::kSet:
      return Set(entry, *capability, condition);
    case CapMessage::kReset:
      // A reset restores the default and then falls through to return it: `chosen` below is the
      // defaults for every message but kGetCurrent.
      Values(entry).current = values.defaults;
      [[fallthrough]];
    case CapMessage::kGetDefault:
    case CapMessage::kGetCurrent: {
      const std::vector<std::uint8_t>& chosen =
          message == CapMessage::kGetCurrent ? values.current : values.defaults;
      block = container == TWON_ARRAY ? Array(entry.item_type, chosen)
                                      : OneValue(entry.item_type, chosen.data());
      break;
    }
    case CapMessage::kQuerySupport: {
      // The reply is the operations mask itself, read as a 32-bit item whatever the capability's
      // own type is.
      const std::uint8_t* mask = reinterpret_cast<const std::uint8_t*>(&entry.operations);
      block = OneValue(TWTY_UINT32, mask);
      container = TWON_ONEVALUE;
      break;
    }
    case CapMessage::kGet: {
      container = entry.get_container;
      const TW_UINT16 type = entry.item_type;
      const auto count = static_cast<TW_UINT32>(values.allowed.size() / size);
      if (container == TWON_ARRAY) {
        block = Array(type, values.allowed);
      } else if (container == TWON_ONEVALUE) {
        // A one-value get returns the current value alone. CAP_XFERCOUNT, for example, does not
        // show its 26 allowed counts.
        block = OneValue(type, values.current.data());
      } else if (container == TWON_RANGE) {
        block = NewContainer(kRangeBytes, [&](std::uint8_t* memory) {
          std::memcpy(memory, &type, sizeof(type));
          // The order is that of the TW_RANGE fields from MinValue on: minimum, maximum, step,
          // default, current. ICAP_THRESHOLD starts out as 0, 255, 1, 128, 128.
          const std::uint8_t* slots[] = {values.allowed.data(), values.allowed.data() + size,
                                         values.allowed.data() + 2 * size, values.defaults.data(),
                                         values.current.data()};
          for (std::size_t i = 0; i < 5; ++i) {
            WriteItem(type, slots[i], memory + offsetof(TW_RANGE, MinValue) + 4 * i, true);
          }
        });
      } else {
        // Every index names an item: a value outside the list reads as the
        // first item's position.
        auto index = [&](const std::vector<std::uint8_t>& value) {
          const std::size_t at = Position(values.allowed, value.data(), size);
          return static_cast<TW_UINT32>(at == std::string::npos ? 0 : at);
        };
        const TW_UINT32 current = index(values.current);
        const TW_UINT32 default_index = index(values.defaults);
        // For ICAP_XRESOLUTION that is 6 * 4 + 15 = 39 bytes; its default of 200 has index 2.
        block = NewContainer(size * count + kEnumerationExtra, [&](std::uint8_t* memory) {
          std::memcpy(memory, &type, sizeof(type));
          std::memcpy(memory + offsetof(TW_ENUMERATION, NumItems), &count, 4);
          std::memcpy(memory + offsetof(TW_ENUMERATION, CurrentIndex), &current, 4);
          std::memcpy(memory + offsetof(TW_ENUMERATION, DefaultIndex), &default_index, 4);
          for (TW_UINT32 i = 0; i < count; ++i) {
            WriteItem(type, values.allowed.data() + i * size,
                      memory + offsetof(TW_ENUMERATION, ItemList) + i * size, false);
          }
        });
      }
      break;
    }
  }
  // Each branch above leaves `block` null when the allocation or the lock failed.
  if (block == nullptr) {
    *condition = TWCC_LOWMEMORY;
    return TWRC_FAILURE;
  }
  capability->hContainer = block;
  capability->ConType = container;
  *condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

// A one-value or enumeration container whose item type is the entry's and
// whose (current) item is allowed sets the current value; anything else is
// TWCC_BADVALUE and changes nothing.
TW_UINT16 CapabilityTable::Set(Entry& entry, const TW_CAPABILITY& capability,
                               TW_UINT16* condition) {
  *condition = TWCC_BADVALUE;
  const std::size_t size = ItemSize(entry.item_type);
  std::size_t header = 0;
  if (capability.ConType == TWON_ONEVALUE) {
    header = offsetof(TW_ONEVALUE, Item);
  } else if (capability.ConType == TWON_ENUMERATION) {
    header = offsetof(TW_ENUMERATION, ItemList);
  } else {
    return TWRC_FAILURE;
  }
  // Asking for the whole header up front makes the reads of the type, the count and the index
  // below stay inside the block.
  LockedContainer container(capability.hContainer, header);
  if (container.get() == nullptr) return TWRC_FAILURE;
  TW_UINT16 item_type;
  std::memcpy(&item_type, container.get(), sizeof(item_type));
  // Types must match exactly; a TWTY_UINT16 value is not converted for a TWTY_INT16 capability.
  if (item_type != entry.item_type) return TWRC_FAILURE;
  std::size_t at = header;
  if (capability.ConType == TWON_ENUMERATION) {
    TW_UINT32 count;
    TW_UINT32 index;
    std::memcpy(&count, container.get() + offsetof(TW_ENUMERATION, NumItems), 4);
    std::memcpy(&index, container.get() + offsetof(TW_ENUMERATION, CurrentIndex), 4);
    // This also refuses an empty enumeration, since no index is below a count of 0.
    if (index >= count) return TWRC_FAILURE;
    at += static_cast<std::size_t>(index) * size;
  }
  // The count is the application's own claim, so the end of the chosen item is checked against the
  // real block size before it is read.
  if (container.size() < at + size) return TWRC_FAILURE;
  const std::vector<std::uint8_t> value = ReadItem(item_type, container.get() + at);
  if (!Allowed(entry, value.data())) return TWRC_FAILURE;
  // The value goes to the shared entry when there is one. Sets reach this line only after every
  // check, so a refused one leaves the old value in place.
  Values(entry).current = value;
  *condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

bool CapabilityTable::Allowed(const Entry& entry, const std::uint8_t* value) const {
  const Entry& values = Values(entry);
  // Lists are matched byte for byte. That works for the resolutions because whole numbers such as
  // 200 come through TW_FIX32 unchanged.
  if (entry.get_container != TWON_RANGE) {
    return Position(values.allowed, value, ItemSize(entry.item_type)) != std::string::npos;
  }
  // Ranges here are all TWTY_FIX32.
  float v;
  std::memcpy(&v, value, sizeof(v));
  const float minimum = StoredFloat(values.allowed, 0);
  const float maximum = StoredFloat(values.allowed, 1);
  const float step = StoredFloat(values.allowed, 2);
  if (v < minimum || v > maximum) return false;
  // Avoids dividing by zero; with no step, the minimum is the one value allowed.
  if (step == 0) return v == minimum;
  const float steps = (v - minimum) / step;
  // The value must lie a whole number of steps above the minimum. With 0, 255 and 1, 128 passes
  // and 128.5 does not.
  return steps == std::floor(steps);
}

int CapabilityTable::TransferCount() const {
  const Entry* entry = FindOwn(CAP_XFERCOUNT);
  // -1 is also the table's default for the count.
  if (entry == nullptr) return -1;
  TW_INT16 count;
  std::memcpy(&count, entry->current.data(), sizeof(count));
  return count;
}

void CapabilityTable::SetTransferCount(int count) {
  Entry* entry = FindOwn(CAP_XFERCOUNT);
  // Stored without a check against the allowed counts, so this can hold values that Set would
  // refuse, such as 0.
  if (entry != nullptr) entry->current = Bytes16({count});
}

void CapabilityTable::SetPageBitDepth(int bits) {
  // 1 bit selects TWPT_BW and 8 bits TWPT_GRAY; any other depth counts as TWPT_RGB.
  const TW_UINT16 pixel_type = bits == 1 ? TWPT_BW : bits == 8 ? TWPT_GRAY : TWPT_RGB;
  Entry* type = FindOwn(ICAP_PIXELTYPE);
  Entry* depth = FindOwn(static_cast<TW_UINT16>(kBitDepthOfPixelType + pixel_type));
  // Both entries are looked up before either is written, so pixel type and bit depth change
  // together or not at all.
  if (type == nullptr || depth == nullptr) return;
  type->current = Bytes16({pixel_type});
  depth->current = Bytes16({bits});
  // A depth missing from the list is added, so that a later get can point its current index at it.
  // 24 bits is already there for TWPT_RGB.
  if (Position(depth->allowed, depth->current.data(), 2) == std::string::npos) {
    depth->allowed.insert(depth->allowed.end(), depth->current.begin(), depth->current.end());
  }
}

bool CapabilityTable::ZeroIsWhite() const {
  const Entry* flavor = FindOwn(ICAP_PIXELFLAVOR);
  // Stays 0, and the answer false, when there is no entry; 0 is the default flavor too.
  TW_UINT16 value = 0;
  if (flavor != nullptr && flavor->current.size() >= sizeof(value)) {
    std::memcpy(&value, flavor->current.data(), sizeof(value));
  }
  return value == 1;
}

bool CapabilityTable::RgbOf24Bits() const {
  // The depth entry of TWPT_RGB keeps its value while another pixel type is current, so the type
  // has to be checked first.
  if (CurrentPixelType() != TWPT_RGB) return false;
  const Entry* depth = FindOwn(static_cast<TW_UINT16>(kBitDepthOfPixelType + TWPT_RGB));
  TW_UINT16 bits = 0;
  if (depth != nullptr && depth->current.size() >= sizeof(bits)) {
    std::memcpy(&bits, depth->current.data(), sizeof(bits));
  }
  return bits == 24;
}
