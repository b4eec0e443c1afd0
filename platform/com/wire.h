// Internal: the byte form of the local-server protocol. Frames are a 32-bit
// length and a body; bodies are built with WireWriter and read with
// WireReader, which never reads past its input and stops at the first
// failure (every later read fails too). Numbers are little-endian.
//
// A VARIANT is its 16-bit vt and then its value: integers and floats by
// size, BSTR as a presence byte plus a 32-bit byte length and the bytes
// (odd lengths allowed: ANSI bytes in a BSTR), SAFEARRAY as a presence byte,
// element type, dimension count, bounds and the elements, a VT_BYREF value
// as the value it points at (the flag stays in vt). Interface pointers
// travel only when null.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/com/variant.h"

namespace mfd::com::wire {

inline constexpr std::uint32_t kMaxFrame = 64u << 20;
inline constexpr int kMaxDepth = 8;
inline constexpr std::uint32_t kMaxArrayElements = 1u << 20;

class WireWriter {
 public:
  void U8(std::uint8_t value) { Raw(&value, 1); }
  void U16(std::uint16_t value) { Raw(&value, 2); }
  void U32(std::uint32_t value) { Raw(&value, 4); }
  void I32(std::int32_t value) { Raw(&value, 4); }
  void Guid(const GUID& guid) { Raw(&guid, sizeof(GUID)); }
  void Text(std::u16string_view text);
  // DISP_E_BADVARTYPE for what cannot travel (non-null interfaces, unknown
  // types); the writer is then unusable.
  HRESULT Variant(const VARIANT& value, int depth = 0);
  const std::string& bytes() const { return bytes_; }

 private:
  void Raw(const void* data, std::size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
  }
  HRESULT Value(VARTYPE base, const void* storage, int depth);
  std::string bytes_;
};

class WireReader {
 public:
  explicit WireReader(std::span<const std::uint8_t> input) : input_(input) {}

  [[nodiscard]] bool U8(std::uint8_t* out) { return Raw(out, 1); }
  [[nodiscard]] bool U16(std::uint16_t* out) { return Raw(out, 2); }
  [[nodiscard]] bool U32(std::uint32_t* out) { return Raw(out, 4); }
  [[nodiscard]] bool I32(std::int32_t* out) { return Raw(out, 4); }
  [[nodiscard]] bool Guid(GUID* out) { return Raw(out, sizeof(GUID)); }
  [[nodiscard]] bool Text(std::u16string* out);
  // Reads a VARIANT into `out` (VariantInit'ed by the caller). A VT_BYREF
  // value arrives as its plain value; `*wire_vt` (optional) gets the vt as
  // sent, flag included. For VT_BYREF|VT_VARIANT `out` is the inner VARIANT.
  [[nodiscard]] bool Variant(VARIANT* out, VARTYPE* wire_vt = nullptr, int depth = 0);

  bool failed() const { return failed_; }
  bool AtEnd() const { return !failed_ && position_ == input_.size(); }
  std::size_t position() const { return position_; }

 private:
  bool Raw(void* out, std::size_t size);
  bool Value(VARTYPE base, VARIANT* out, int depth);
  std::span<const std::uint8_t> input_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// Writes the pointed-at value of a plain `value` (whose vt is the base type)
// through the VT_BYREF argument `target`, freeing what the target held.
void StoreThroughReference(VARIANT* target, VARIANT* value);

}  // namespace mfd::com::wire
