/*
 * Gates every TWAIN triplet on one named mutex. The constructor runs InitInstance and drops its
 * answer, so a null state_ is what later tells Entry that the source is not available here. With
 * the mutex held, Entry passes triplets on to DispatchTriplet together with the state, whose
 * identity BuildIdentity has filled.
 */
#include "twain/boxscan_app.h"

#include <cstring>

#include "common/qxlang/language_library.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/sync.h"

namespace {

constexpr const char* kInstanceMutexName = "TWMutex";
// Texts of the language library behind the identity.
constexpr UINT kVersionInfoText = 83;
constexpr UINT kManufacturerText = 84;
constexpr UINT kProductFamilyText = 81;
constexpr UINT kProductNameText = 82;

void CopyText(HMODULE language, UINT id, TW_STR32& field) {
  // Cleared first, so without a language library the field is an empty string. The array reference
  // keeps sizeof at the field's full size.
  std::memset(field, 0, sizeof(field));
  if (language != nullptr) LoadString(language, id, field, sizeof(field));
}

}  // namespace

CboxscanApp::CboxscanApp() { InitInstance(); }

CboxscanApp::~CboxscanApp() { ExitInstance(); }

bool CboxscanApp::InitInstance() {
  instance_mutex_ = CreateMutex(nullptr, FALSE, kInstanceMutexName);
  if (instance_mutex_ == nullptr) return false;
  // A holder that ended abandons the mutex, and this process takes it.
  const DWORD taken = WaitForSingleObject(instance_mutex_, 0);
  // The handle is closed and nulled here, so that ExitInstance does not release a mutex this
  // process never owned.
  if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED) {
    CloseHandle(instance_mutex_);
    instance_mutex_ = nullptr;
    return false;
  }
  language_ = mfd::qxlang::Load();
  state_ = std::make_unique<DataSourceState>();
  // Needs state_, which it writes into, and language_, which it reads the texts from.
  BuildIdentity();
  return true;
}

int CboxscanApp::ExitInstance() {
  // The mutex goes last, so another process can take it only after the state and the library are
  // gone. Every member ends up null, which makes a second call harmless.
  state_.reset();
  language_.reset();
  if (instance_mutex_ != nullptr) {
    ReleaseMutex(instance_mutex_);
    CloseHandle(instance_mutex_);
  }
  instance_mutex_ = nullptr;
  return 0;
}

void CboxscanApp::BuildIdentity() {
  TW_IDENTITY& identity = state_->source;
  identity = TW_IDENTITY{};
  identity.Version.MajorNum = 3;
  identity.Version.MinorNum = 5;
  identity.Version.Language = 13;
  identity.Version.Country = 81;
  CopyText(language_.get(), kVersionInfoText, identity.Version.Info);
  identity.ProtocolMajor = 1;
  identity.ProtocolMinor = 9;
  identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  CopyText(language_.get(), kManufacturerText, identity.Manufacturer);
  CopyText(language_.get(), kProductFamilyText, identity.ProductFamily);
  CopyText(language_.get(), kProductNameText, identity.ProductName);
}

TW_UINT16 CboxscanApp::Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                             TW_MEMREF data) {
  if (state_ == nullptr) {
    if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET && data != nullptr) {
      *static_cast<TW_STATUS*>(data) = {TWCC_MAXCONNECTIONS, 0};
      return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
  }
  return DispatchTriplet(*state_, origin, dg, dat, msg, data);
}
