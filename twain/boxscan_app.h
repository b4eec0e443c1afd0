// The source's module object: built when boxscan loads, torn down when it
// unloads. It holds the named mutex "TWMutex" for the source's life, so one
// process at a time uses the source; in any other process every triplet
// fails (Linux has no DllMain to refuse the load itself), and the manager
// then unloads the library.
//
// A plain object rather than a framework application: the process's
// application object stays the host's.
#pragma once

#include <memory>

#include "platform/twain/twain.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"
#include "twain/data_source.h"

class CboxscanApp {
 public:
  CboxscanApp();
  ~CboxscanApp();
  CboxscanApp(const CboxscanApp&) = delete;
  CboxscanApp& operator=(const CboxscanApp&) = delete;

  // Takes "TWMutex", loads the language library and builds the state with
  // the source's identity; false when another process holds the mutex.
  bool InitInstance();
  // Frees the state, the language library and the mutex. 0.
  int ExitInstance();

  // DS_Entry's work. Without the mutex: TWRC_FAILURE, and DAT_STATUS reads
  // TWCC_MAXCONNECTIONS.
  TW_UINT16 Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

 private:
  void BuildIdentity();

  HANDLE instance_mutex_ = nullptr;
  mfd::win32::Library language_;
  std::unique_ptr<DataSourceState> state_;
};
