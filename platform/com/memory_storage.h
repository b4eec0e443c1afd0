// IStream and IStorage in memory, in place of CreateStreamOnHGlobal and of
// compound files (StgCreateDocfile): what a container hands a control's
// IPersistStreamInit and IPersistStorage.
//
// A MemoryStream is a growable byte array with a seek position; reading
// past the end gives fewer bytes (S_FALSE when none). A MemoryStorage holds
// named streams, one level deep: CreateStream (STGM_CREATE replaces one
// that exists, else STG_E_FILEALREADYEXISTS) and OpenStream
// (STG_E_FILENOTFOUND) answer the stored stream itself; OpenStream sets it
// back to its start, so what was written is read from the beginning.
//
// Differences from Windows: no nested storages, transactions, locking,
// element enumeration or statistics (E_NOTIMPL / STG_E_INVALIDFUNCTION);
// access modes are not checked.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/ole_control.h"

namespace mfd::com {

class MemoryStream : public Object<MemoryStream, IStream> {
 public:
  // A new empty stream with one reference.
  static ComPtr<IStream> Make();
  // The bytes written so far.
  std::vector<std::uint8_t> Bytes() const;

  HRESULT Read(void* data, ULONG size, ULONG* read) override;
  HRESULT Write(const void* data, ULONG size, ULONG* written) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT SetSize(ULARGE_INTEGER size) override;
  HRESULT CopyTo(IStream* to, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                 ULARGE_INTEGER* written) override;
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

class MemoryStorage : public Object<MemoryStorage, IStorage> {
 public:
  static ComPtr<IStorage> Make();

  HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** stream) override;
  HRESULT OpenStream(LPCOLESTR name, void*, DWORD mode, DWORD, IStream** stream) override;
  HRESULT CreateStorage(LPCOLESTR, DWORD, DWORD, DWORD, IStorage**) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT OpenStorage(LPCOLESTR, IStorage*, DWORD, void*, DWORD, IStorage**) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT CopyTo(DWORD, const IID*, void*, IStorage*) override { return E_NOTIMPL; }
  HRESULT MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT EnumElements(DWORD, void*, DWORD, void**) override { return E_NOTIMPL; }
  HRESULT DestroyElement(LPCOLESTR name) override;
  HRESULT RenameElement(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT SetElementTimes(LPCOLESTR, const void*, const void*, const void*) override {
    return S_OK;
  }
  HRESULT SetClass(REFCLSID) override { return S_OK; }
  HRESULT SetStateBits(DWORD, DWORD) override { return S_OK; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }

 private:
  std::mutex mutex_;
  std::map<std::u16string, ComPtr<IStream>> streams_;
};

}  // namespace mfd::com
