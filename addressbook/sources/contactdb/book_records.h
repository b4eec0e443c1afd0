// The two files of a book, byte for byte, and the conversion between a stored
// contact record and the ContactEntry that crosses the interface.
//
// Contact file: header of 2004 bytes (int32 count, then 2000 slot bytes, byte
// i for contact id i+1) followed by records of 2888 bytes, id k at
// 2004 + (k-1) * 2888. Group file: header of 204 bytes (200 slot bytes, then
// the int32 count) followed by records of 1748 bytes, key k at
// 204 + (k-1) * 1748. Integers are 32-bit little-endian. A file ends after
// the highest record ever written; records never written read as absent.
//
// Each image is a fixed-size byte array; fields are read and written at
// their fixed offsets, so nothing can reach outside a record, and a stored
// text field without a terminator is cut inside its width when it is read.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/bookapi/contactdb.h"
#include "platform/base/result.h"
#include "platform/win32/types.h"

namespace mfd::contactdb {

inline constexpr int kMaxContacts = kContactDbMaxContacts;
inline constexpr int kMaxGroups = kContactDbMaxGroups;
inline constexpr int kMaxMembers = kContactDbMaxMembers;

inline constexpr std::size_t kContactHeaderSize = 2004;
inline constexpr std::size_t kContactRecordSize = 2888;
inline constexpr std::size_t kGroupHeaderSize = 204;
inline constexpr std::size_t kGroupRecordSize = 1748;

constexpr bool IsContactId(int id) { return id >= 1 && id <= kMaxContacts; }
constexpr bool IsGroupKey(int key) { return key >= 1 && key <= kMaxGroups; }

// File offsets of a record; the id or key must be valid.
constexpr std::int64_t ContactRecordOffset(int id) {
  return static_cast<std::int64_t>(kContactHeaderSize) +
         static_cast<std::int64_t>(id - 1) * static_cast<std::int64_t>(kContactRecordSize);
}
constexpr std::int64_t GroupRecordOffset(int key) {
  return static_cast<std::int64_t>(kGroupHeaderSize) +
         static_cast<std::int64_t>(key - 1) * static_cast<std::int64_t>(kGroupRecordSize);
}

struct Field {
  std::size_t offset;
  std::size_t size;
};

// A fixed-size little-endian byte image.
template <std::size_t N>
class ByteImage {
 public:
  static constexpr std::size_t kSize = N;

  std::span<std::uint8_t, N> bytes() { return bytes_; }
  std::span<const std::uint8_t, N> bytes() const { return bytes_; }

  std::uint8_t U8(std::size_t offset) const { return bytes_.at(offset); }
  void SetU8(std::size_t offset, std::uint8_t value) { bytes_.at(offset) = value; }

  std::int32_t I32Le(std::size_t offset) const {
    const std::uint32_t value = static_cast<std::uint32_t>(bytes_.at(offset)) |
                                static_cast<std::uint32_t>(bytes_.at(offset + 1)) << 8 |
                                static_cast<std::uint32_t>(bytes_.at(offset + 2)) << 16 |
                                static_cast<std::uint32_t>(bytes_.at(offset + 3)) << 24;
    return static_cast<std::int32_t>(value);
  }
  void SetI32Le(std::size_t offset, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
      bytes_.at(offset + i) = static_cast<std::uint8_t>(bits >> (8 * i));
    }
  }

  const char* Text(Field field) const {
    static_assert(sizeof(char) == sizeof(std::uint8_t));
    return reinterpret_cast<const char*>(bytes_.data() + CheckedOffset(field));
  }
  char* MutableText(Field field) {
    return reinterpret_cast<char*>(bytes_.data() + CheckedOffset(field));
  }

  bool operator==(const ByteImage&) const = default;

 private:
  static std::size_t CheckedOffset(Field field) {
    if (field.offset + field.size > N) std::abort();  // a layout bug, not input
    return field.offset;
  }

  std::array<std::uint8_t, N> bytes_{};
};

// Contact file header.
class ContactHeader : public ByteImage<kContactHeaderSize> {
 public:
  std::int32_t count() const { return I32Le(0); }
  void set_count(std::int32_t count) { SetI32Le(0, count); }
  bool used(int id) const { return U8(3 + static_cast<std::size_t>(id)) != 0; }
  void set_used(int id, bool used) { SetU8(3 + static_cast<std::size_t>(id), used ? 1 : 0); }
  // The lowest free id, or 0 when all 2000 slots are used.
  int FirstFreeId() const;
};

// Group file header (its count comes after the slots).
class GroupHeader : public ByteImage<kGroupHeaderSize> {
 public:
  std::int32_t count() const { return I32Le(200); }
  void set_count(std::int32_t count) { SetI32Le(200, count); }
  bool used(int key) const { return U8(static_cast<std::size_t>(key) - 1) != 0; }
  void set_used(int key, bool used) { SetU8(static_cast<std::size_t>(key) - 1, used ? 1 : 0); }
  int FirstFreeKey() const;
};

namespace contact_field {
inline constexpr Field kLastName{0, 33};
inline constexpr Field kFirstName{33, 33};
inline constexpr Field kOneTouchId{66, 6};
inline constexpr Field kPrefix{72, 6};
inline constexpr Field kSuffix{78, 6};
inline constexpr Field kDisplayName{84, 101};
inline constexpr Field kCompanyName{185, 65};
inline constexpr Field kDepartmentName{250, 65};
inline constexpr Field kFaxNumber{315, 129};
inline constexpr Field kFaxNumber2{444, 129};
inline constexpr Field kEmailAddress{573, 193};
inline constexpr Field kFurigana{766, 65};
inline constexpr Field kNotes{831, 257};
inline constexpr Field kSubAddress{1088, 21};
inline constexpr Field kSenderIdentification{1109, 21};
inline constexpr Field kSep{1130, 21};
inline constexpr Field kPassword{1151, 21};
inline constexpr Field kSecurityText1{1200, 31};
inline constexpr Field kSecurityText2{1231, 31};
inline constexpr Field kSecurityText3{1262, 15};
inline constexpr std::size_t kOverseaCalls = 1172;
inline constexpr std::size_t kErrorCorrectionMode = 1173;
inline constexpr std::size_t kPrintTransmissionReport = 1174;
inline constexpr std::size_t kAttenuation = 1175;
inline constexpr std::size_t kShortProtocol = 1176;
inline constexpr std::size_t kLineMonitor = 1177;
inline constexpr std::size_t kLineSelection = 1178;
inline constexpr std::size_t kTransmissionType = 1179;
inline constexpr std::size_t kUseDeviceSettings = 1180;
inline constexpr std::size_t kFaxMode = 1181;
inline constexpr std::size_t kOptionType = 1182;
inline constexpr std::size_t kResolution = 1184;
inline constexpr std::size_t kCompression = 1188;
inline constexpr std::size_t kPageWidth = 1192;
inline constexpr std::size_t kUseSubAddSid = 1196;
inline constexpr std::size_t kContactId = 1280;
inline constexpr std::size_t kUsedFlag = 1284;
inline constexpr std::size_t kGroupFlag = 1285;
inline constexpr std::size_t kOneTouchFlag = 1286;
inline constexpr std::size_t kMembershipKinds = 1288;
// The in-place rewrite writes every field before the contact id plus the
// id's first byte.
inline constexpr std::size_t kRewriteSize = 1281;
}  // namespace contact_field

// The image of exactly Image::kSize stored bytes; anything else is malformed.
template <typename Image>
Result<Image> ParseImage(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != Image::kSize) {
    return MakeError(bytes.size() < Image::kSize ? ErrorKind::kTruncated : ErrorKind::kMalformed,
                     "stored record has the wrong size", bytes.size());
  }
  Image image;
  std::copy(bytes.begin(), bytes.end(), image.bytes().begin());
  return image;
}

class ContactRecord : public ByteImage<kContactRecordSize> {
 public:
  // The record of `entry` as stored: text fields at full width (terminated
  // inside the field), option bytes in file order, membership kinds copied,
  // used flag 1, one-touch flag from the one-touch id. The id stays 0.
  static ContactRecord FromEntry(UINT code_page, const ContactEntry& entry, bool group_flag);

  // Fills `entry` from this record (every text field whole and terminated)
  // and sets its contact id to `id`, the slot the record was read from (a
  // damaged record's own id field is not trusted); the flags are not returned.
  void ToEntry(UINT code_page, int id, ContactEntry* entry) const;

  // Fills the fields of a search hit: names, display name, company,
  // department, both fax numbers, e-mail, notes, id, and the furigana when
  // asked, and `id` as the contact id.
  void ToSearchResult(UINT code_page, int id, bool with_furigana,
                      ContactSearchResult* result) const;

  std::int32_t contact_id() const { return I32Le(contact_field::kContactId); }
  void set_contact_id(std::int32_t id) { SetI32Le(contact_field::kContactId, id); }
  bool in_use() const { return U8(contact_field::kUsedFlag) != 0; }
  void set_in_use(bool used) { SetU8(contact_field::kUsedFlag, used ? 1 : 0); }
  bool group_flag() const { return U8(contact_field::kGroupFlag) != 0; }
  bool one_touch_flag() const { return U8(contact_field::kOneTouchFlag) != 0; }
};

// A stored contact record read where it lies (in a batch of records read
// from a book), for walks that look at a few fields of many records; the
// bytes must outlive the view. Copy() gives the record itself.
class ContactRecordView {
 public:
  explicit ContactRecordView(std::span<const std::uint8_t, kContactRecordSize> bytes)
      : bytes_(bytes) {}

  std::uint8_t U8(std::size_t offset) const { return bytes_[offset]; }
  const char* Text(Field field) const {
    if (field.offset + field.size > kContactRecordSize) std::abort();  // a layout bug
    return reinterpret_cast<const char*>(bytes_.data() + field.offset);
  }
  bool in_use() const { return U8(contact_field::kUsedFlag) != 0; }
  bool group_flag() const { return U8(contact_field::kGroupFlag) != 0; }
  bool one_touch_flag() const { return U8(contact_field::kOneTouchFlag) != 0; }

  // As ContactRecord::ToSearchResult, without copying the record.
  void ToSearchResult(UINT code_page, int id, bool with_furigana,
                      ContactSearchResult* result) const;

  ContactRecord Copy() const {
    ContactRecord record;
    std::copy(bytes_.begin(), bytes_.end(), record.bytes().begin());
    return record;
  }

 private:
  std::span<const std::uint8_t, kContactRecordSize> bytes_;
};

namespace group_field {
inline constexpr Field kName{0, 65};
inline constexpr Field kFurigana{65, 65};
inline constexpr Field kCode{130, 8};
inline constexpr std::size_t kKey = 140;
inline constexpr std::size_t kUsedFlag = 144;
inline constexpr std::size_t kMembers = 148;
// Rename writes name, furigana and code: the record's first 138 bytes.
inline constexpr std::size_t kRenameSize = 138;
}  // namespace group_field

class GroupRecord : public ByteImage<kGroupRecordSize> {
 public:
  std::int32_t key() const { return I32Le(group_field::kKey); }
  void set_key(std::int32_t key) { SetI32Le(group_field::kKey, key); }
  bool in_use() const { return U8(group_field::kUsedFlag) != 0; }
  void set_in_use(bool used) { SetU8(group_field::kUsedFlag, used ? 1 : 0); }
  std::int32_t member(int place) const {
    return I32Le(group_field::kMembers + 4 * static_cast<std::size_t>(place));
  }
  void set_member(int place, std::int32_t id) {
    SetI32Le(group_field::kMembers + 4 * static_cast<std::size_t>(place), id);
  }
  // Number of member places that are not 0.
  int MemberCount() const;
  bool HoldsMember(std::int32_t id) const;
  // Index of the first empty member place, or -1 when all 400 are taken.
  int FirstEmptyPlace() const;
};

}  // namespace mfd::contactdb
