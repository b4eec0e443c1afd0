/*
 * Keeps byte streams in memory and files them by name behind the COM stream and storage
 * interfaces. A storage maps a name to one stream and hands out that same object, so two callers
 * who open one name share its bytes and its single seek position. Stream calls work on the byte
 * array at that position under the stream's mutex, while the storage guards its map with another.
 * OpenStream holds the storage's mutex while Seek takes the stream's, so stream code must not call
 * back into a storage.
 */
#include "platform/com/memory_storage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace mfd::com {

ComPtr<IStream> MemoryStream::Make() {
  ComPtr<IStream> stream;
  Create(nullptr, IStream::kIid, stream.PutVoid());
  return stream;
}

std::vector<std::uint8_t> MemoryStream::Bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

HRESULT MemoryStream::Read(void* data, ULONG size, ULONG* read) {
  if (data == nullptr && size != 0) return STG_E_INVALIDPOINTER;
  std::lock_guard<std::mutex> lock(mutex_);
  // The position may lie past the end after a Seek or a shrinking SetSize; the test keeps the
  // unsigned subtraction from wrapping. With 10 bytes, position 7 and size 8, left is 3, so 3
  // bytes are copied and the answer is S_FALSE.
  const std::uint64_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  const ULONG count = static_cast<ULONG>(std::min<std::uint64_t>(size, left));
  if (count > 0) std::memcpy(data, bytes_.data() + position_, count);
  position_ += count;
  if (read != nullptr) *read = count;
  return count == size ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void* data, ULONG size, ULONG* written) {
  if (data == nullptr && size != 0) return STG_E_INVALIDPOINTER;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uint64_t end = position_ + size;
  if (end > std::numeric_limits<std::size_t>::max() / 2) return E_OUTOFMEMORY;
  // Growing fills any gap with zeros: 4 bytes, position 10 and size 3 give 13 bytes, of which 4 to
  // 9 are zero.
  if (end > bytes_.size()) bytes_.resize(static_cast<std::size_t>(end));
  if (size > 0) std::memcpy(bytes_.data() + position_, data, size);
  position_ = end;
  if (written != nullptr) *written = size;
  return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::int64_t base = 0;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
    case STREAM_SEEK_END: base = static_cast<std::int64_t>(bytes_.size()); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  if ((move.QuadPart < 0 && base + move.QuadPart < 0)) return STG_E_INVALIDFUNCTION;
  position_ = static_cast<std::uint64_t>(base + move.QuadPart);
  if (position != nullptr) position->QuadPart = position_;
  return S_OK;
}

HRESULT MemoryStream::SetSize(ULARGE_INTEGER size) {
  if (size.QuadPart > std::numeric_limits<std::size_t>::max() / 2) return E_OUTOFMEMORY;
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_.resize(static_cast<std::size_t>(size.QuadPart));
  return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream* to, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                             ULARGE_INTEGER* written) {
  if (to == nullptr) return STG_E_INVALIDPOINTER;
  std::vector<std::uint8_t> chunk;
  {
    // The bytes are copied out under the lock but written after its release, because `to` may be
    // this very stream, whose Write takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const std::uint64_t count = std::min<std::uint64_t>(size.QuadPart, left);
    chunk.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + count));
    position_ += count;
  }
  ULONG done = 0;
  const HRESULT hr = to->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &done);
  if (read != nullptr) read->QuadPart = chunk.size();
  if (written != nullptr) written->QuadPart = done;
  return hr;
}

ComPtr<IStorage> MemoryStorage::Make() {
  ComPtr<IStorage> storage;
  Create(nullptr, IStorage::kIid, storage.PutVoid());
  return storage;
}

HRESULT MemoryStorage::CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** stream) {
  if (name == nullptr || stream == nullptr) return STG_E_INVALIDPOINTER;
  *stream = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] adds a null entry for a new name, so a non-null slot means the name is taken.
  // Replacing it drops only the storage's reference; earlier holders keep the old stream.
  ComPtr<IStream>& slot = streams_[std::u16string(name)];
  if (slot && (mode & STGM_CREATE) == 0) return STG_E_FILEALREADYEXISTS;
  slot = MemoryStream::Make();
  if (!slot) return E_OUTOFMEMORY;
  return slot.CopyTo(stream);
}

HRESULT MemoryStorage::OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** stream) {
  if (name == nullptr || stream == nullptr) return STG_E_INVALIDPOINTER;
  *stream = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(std::u16string(name));
  if (it == streams_.end()) return STG_E_FILENOTFOUND;
  LARGE_INTEGER start;
  it->second->Seek(start, STREAM_SEEK_SET, nullptr);  // read from the beginning
  return it->second.CopyTo(stream);
}

HRESULT MemoryStorage::DestroyElement(LPCOLESTR name) {
  if (name == nullptr) return STG_E_INVALIDPOINTER;
  std::lock_guard<std::mutex> lock(mutex_);
  return streams_.erase(std::u16string(name)) != 0 ? S_OK : STG_E_FILENOTFOUND;
}

}  // namespace mfd::com
