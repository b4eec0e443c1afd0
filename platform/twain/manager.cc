// TWAIN_32, the data-source manager: applications open it (MSG_OPENDSM) and
// get an Id; each opens sources from their files; triplets to an opened
// source go to its DS_Entry; a source's DAT_NULL notifications wait in a
// queue per application.
//
// One lock guards the tables; it is never held while a source runs, since a
// source calls back into DSM_Entry from inside a triplet. A call into a
// source holds a reference to its entry in the table, so a close on another
// thread unloads the library only once the last call into it has returned.
// An open reserves its library under the lock, in the step that checks that
// nobody else has it, so two opens of one source never both proceed.

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/base/export.h"
#include "platform/twain/twain.h"
#include "platform/win32/boundary.h"
#include "platform/win32/module.h"

namespace {

struct OpenSource {
  mfd::win32::Library library;
  DSENTRYPROC entry = nullptr;
  TW_UINT32 application = 0;
};
// Shared by the table and the calls running in the source.
using SourceRef = std::shared_ptr<const OpenSource>;

struct Notification {
  TW_UINT32 application;
  TW_UINT32 source;
  TW_UINT16 message;
};

// Ids are read out of the packed identities by value: a reference to one may
// be misaligned.
class Manager {
 public:
  TW_UINT16 Entry(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 dg, TW_UINT16 dat,
                  TW_UINT16 msg, TW_MEMREF data) {
    if (origin == nullptr) return Fail(TWCC_BADPROTOCOL);
    if (dg == DG_CONTROL && dat == DAT_NULL) return Notify(*origin, destination, msg);
    if (destination == nullptr) return OwnTriplet(origin, dg, dat, msg, data);
    SourceRef source;
    {
      std::lock_guard lock(mutex_);
      if (!applications_.contains(TW_UINT32{origin->Id})) return FailLocked(TWCC_SEQERROR);
      auto found = sources_.find(TW_UINT32{destination->Id});
      if (found == sources_.end()) return FailLocked(TWCC_BADDEST);
      source = found->second;
    }
    return source->entry(origin, dg, dat, msg, data);
  }

  TW_UINT16 OpenSourceFile(pTW_IDENTITY application, const char* path, pTW_IDENTITY source) {
    if (application == nullptr || path == nullptr || source == nullptr) {
      return Fail(TWCC_BADVALUE);
    }
    {
      std::lock_guard lock(mutex_);
      if (!applications_.contains(TW_UINT32{application->Id})) return FailLocked(TWCC_SEQERROR);
    }
    auto opened = std::make_shared<OpenSource>(
        OpenSource{mfd::win32::Library(path), nullptr, application->Id});
    opened->entry = opened->library.Get<DSENTRYPROC>("DS_Entry");
    if (opened->entry == nullptr) return Fail(TWCC_NODS);
    // A loaded source serves one application at a time; its library is
    // loaded once per process, whatever path names it.
    const HMODULE module = opened->library.get();
    {
      std::lock_guard lock(mutex_);
      const bool in_use = opening_.contains(module) ||
                          std::any_of(sources_.begin(), sources_.end(), [&](const auto& s) {
                            return s.second->library.get() == module;
                          });
      if (in_use) return FailLocked(TWCC_MAXCONNECTIONS);
      opening_.insert(module);
    }
    TW_IDENTITY identity{};
    const TW_UINT16 result = Identify(application, *opened, &identity);
    std::lock_guard lock(mutex_);
    opening_.erase(module);
    if (result != TWRC_SUCCESS) return result;
    sources_.emplace(TW_UINT32{identity.Id}, std::move(opened));
    *source = identity;
    condition_ = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }

  TW_UINT16 NextNotification(pTW_IDENTITY application, TW_UINT16* message, TW_UINT32* source) {
    if (application == nullptr || message == nullptr) return Fail(TWCC_BADVALUE);
    std::lock_guard lock(mutex_);
    auto waiting = std::find_if(queue_.begin(), queue_.end(), [&](const Notification& n) {
      return n.application == application->Id;
    });
    if (waiting == queue_.end()) return TWRC_ENDOFLIST;
    *message = waiting->message;
    if (source != nullptr) *source = waiting->source;
    queue_.erase(waiting);
    return TWRC_SUCCESS;
  }

 private:
  // Asks a source being opened for its identity, gives it an Id and opens
  // it; the source's own status on failure.
  TW_UINT16 Identify(pTW_IDENTITY application, const OpenSource& opened, TW_IDENTITY* identity) {
    if (opened.entry(application, DG_CONTROL, DAT_IDENTITY, MSG_GET, identity) != TWRC_SUCCESS) {
      return FailWithSourceStatus(application, opened.entry);
    }
    {
      std::lock_guard lock(mutex_);
      identity->Id = next_id_++;
    }
    if (opened.entry(application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, identity) !=
        TWRC_SUCCESS) {
      return FailWithSourceStatus(application, opened.entry);
    }
    return TWRC_SUCCESS;
  }

  TW_UINT16 OwnTriplet(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                       TW_MEMREF data) {
    if (dg != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
    if (dat == DAT_PARENT && msg == MSG_OPENDSM) return OpenManager(origin);
    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) return CloseManager(*origin);
    if (dat == DAT_IDENTITY && msg == MSG_CLOSEDS) {
      return CloseSource(origin, static_cast<pTW_IDENTITY>(data));
    }
    if (dat == DAT_IDENTITY && msg == MSG_OPENDS) return Fail(TWCC_NODS);  // by file only
    if (dat == DAT_STATUS && msg == MSG_GET && data != nullptr) {
      std::lock_guard lock(mutex_);
      *static_cast<TW_STATUS*>(data) = {condition_, 0};
      return TWRC_SUCCESS;
    }
    return Fail(TWCC_BADPROTOCOL);
  }

  TW_UINT16 OpenManager(pTW_IDENTITY origin) {
    std::lock_guard lock(mutex_);
    if (origin->Id != 0 && applications_.contains(TW_UINT32{origin->Id}))
      return FailLocked(TWCC_SEQERROR);
    origin->Id = next_id_++;
    applications_.emplace(TW_UINT32{origin->Id}, *origin);
    condition_ = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }

  TW_UINT16 CloseManager(const TW_IDENTITY& origin) {
    std::lock_guard lock(mutex_);
    if (!applications_.contains(TW_UINT32{origin.Id})) return FailLocked(TWCC_SEQERROR);
    const bool has_sources = std::any_of(sources_.begin(), sources_.end(), [&](const auto& s) {
      return s.second->application == origin.Id;
    });
    if (has_sources) return FailLocked(TWCC_SEQERROR);
    applications_.erase(TW_UINT32{origin.Id});
    std::erase_if(queue_, [&](const Notification& n) { return n.application == origin.Id; });
    condition_ = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }

  // The source's own answer decides; a source that closed is unloaded.
  TW_UINT16 CloseSource(pTW_IDENTITY origin, pTW_IDENTITY source) {
    if (source == nullptr) return Fail(TWCC_BADVALUE);
    SourceRef closing;
    {
      std::lock_guard lock(mutex_);
      if (!applications_.contains(TW_UINT32{origin->Id})) return FailLocked(TWCC_SEQERROR);
      auto found = sources_.find(TW_UINT32{source->Id});
      if (found == sources_.end()) return FailLocked(TWCC_BADDEST);
      closing = found->second;
    }
    const TW_UINT16 result = closing->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, source);
    if (result != TWRC_SUCCESS) return result;
    {
      std::lock_guard lock(mutex_);
      auto found = sources_.find(TW_UINT32{source->Id});
      if (found != sources_.end() && found->second == closing) sources_.erase(found);
      std::erase_if(queue_, [&](const Notification& n) { return n.source == source->Id; });
      condition_ = TWCC_SUCCESS;
    }
    // The last reference, here or in a call still running in the source,
    // unloads the library, outside the lock.
    return TWRC_SUCCESS;
  }

  // A source's DAT_NULL: queued for its application when the source is open.
  TW_UINT16 Notify(const TW_IDENTITY& source, pTW_IDENTITY application, TW_UINT16 msg) {
    std::lock_guard lock(mutex_);
    auto found = sources_.find(TW_UINT32{source.Id});
    if (found == sources_.end() || application == nullptr ||
        found->second->application != application->Id) {
      return FailLocked(TWCC_BADDEST);
    }
    queue_.push_back({application->Id, source.Id, msg});
    return TWRC_SUCCESS;
  }

  TW_UINT16 FailWithSourceStatus(pTW_IDENTITY application, DSENTRYPROC entry) {
    TW_STATUS status{TWCC_BUMMER, 0};
    entry(application, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return Fail(status.ConditionCode != TWCC_SUCCESS ? status.ConditionCode : TWCC_BUMMER);
  }

  TW_UINT16 Fail(TW_UINT16 condition) {
    std::lock_guard lock(mutex_);
    return FailLocked(condition);
  }
  TW_UINT16 FailLocked(TW_UINT16 condition) {
    condition_ = condition;
    return TWRC_FAILURE;
  }

  std::mutex mutex_;
  TW_UINT32 next_id_ = 1;
  TW_UINT16 condition_ = TWCC_SUCCESS;
  std::map<TW_UINT32, TW_IDENTITY> applications_;
  std::map<TW_UINT32, SourceRef> sources_;
  std::set<HMODULE> opening_;  // libraries between their check and their entry
  std::deque<Notification> queue_;
};

Manager& TheManager() {
  static Manager manager;
  return manager;
}

}  // namespace

extern "C" {

MFD_EXPORT TW_UINT16 DSM_Entry(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 dg,
                               TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return mfd::Guard("DSM_Entry", TWRC_FAILURE,
                    [&] { return TheManager().Entry(origin, destination, dg, dat, msg, data); });
}

MFD_EXPORT TW_UINT16 DSM_OpenSourceFile(pTW_IDENTITY application, const char* path,
                                        pTW_IDENTITY source) {
  return mfd::Guard("DSM_OpenSourceFile", TWRC_FAILURE,
                    [&] { return TheManager().OpenSourceFile(application, path, source); });
}

MFD_EXPORT TW_UINT16 DSM_NextNotification(pTW_IDENTITY application, TW_UINT16* message,
                                          TW_UINT32* source) {
  return mfd::Guard("DSM_NextNotification", TWRC_FAILURE,
                    [&] { return TheManager().NextNotification(application, message, source); });
}

}  // extern "C"
