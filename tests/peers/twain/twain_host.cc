/*
 * Plays the application's side of a TWAIN session. The constructor loads the manager and opens it,
 * OpenSource fills source_, and the later triplets to the source pass through Call and CallTo with
 * the same application_ identity. Capability requests carry their data in global memory blocks,
 * which DecodeContainer reads back into numbers and texts. EnableAndTransfer drives a whole run:
 * enable, pump messages until a page is ready, then fetch, convert and write page after page. It
 * leaves the source enabled, so the caller has to call Disable before CloseSource.
 */
#include "tests/peers/twain/twain_host.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/ui/message_loop.h"
#include "platform/win32/memory.h"
#include "tests/peers/twain/pnm.h"

namespace mfd::test {

namespace {

// False when `bytes` did not all reach `file`.
bool WriteWhole(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  // Closing flushes the buffer, so a full disk may show only here; the state has to be checked
  // afterwards.
  out.close();
  return !out.fail();
}

std::size_t WireSize(TW_UINT16 item_type) {
  switch (item_type) {
    case TWTY_INT8:
    case TWTY_UINT8:
      return 1;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
      return 4;
    case TWTY_FRAME:
      return 16;
    case TWTY_STR32:
    case TWTY_STR64:
    case TWTY_STR128:
    case TWTY_STR255:
      return 34;
    default:
      return 2;
  }
}

// Relies on the four string type codes being consecutive.
bool IsText(TW_UINT16 item_type) { return item_type >= TWTY_STR32 && item_type <= TWTY_STR255; }

// One item at `at` into `reply`.
void ReadItem(TW_UINT16 item_type, const std::uint8_t* at, CapabilityReply* reply) {
  // The text may fill its field without a terminating zero, so the length is bounded by the field.
  if (IsText(item_type)) {
    reply->texts.emplace_back(reinterpret_cast<const char*>(at),
                              strnlen(reinterpret_cast<const char*>(at), WireSize(item_type)));
    return;
  }
  switch (item_type) {
    // Whole is signed and Frac always adds to it: Whole 8 with Frac 32768 is 8.5, and Whole -1
    // with Frac 32768 is -0.5. The values are copied out with memcpy because an item in a packed
    // container need not be aligned.
    case TWTY_FIX32: {
      TW_FIX32 fix;
      std::memcpy(&fix, at, sizeof(fix));
      if (reply->items.empty()) reply->first_fix32 = fix;
      reply->items.push_back(fix.Whole + fix.Frac / 65536.0);
      return;
    }
    case TWTY_INT16: {
      TW_INT16 v;
      std::memcpy(&v, at, sizeof(v));
      reply->items.push_back(v);
      return;
    }
    case TWTY_INT32: {
      TW_INT32 v;
      std::memcpy(&v, at, sizeof(v));
      reply->items.push_back(v);
      return;
    }
    case TWTY_UINT32: {
      TW_UINT32 v;
      std::memcpy(&v, at, sizeof(v));
      reply->items.push_back(v);
      return;
    }
    case TWTY_INT8:
    case TWTY_UINT8:
      reply->items.push_back(*at);
      return;
    default: {
      TW_UINT16 v;
      std::memcpy(&v, at, sizeof(v));
      reply->items.push_back(v);
      return;
    }
  }
}

}  // namespace

// Items are appended, so `reply` should be fresh; Capability passes a new one. On false it may
// already hold the types, the size or the indexes, though not the full list.
bool DecodeContainer(TW_UINT16 con_type, HANDLE block, CapabilityReply* reply) {
  const std::size_t size = GlobalSize(block);
  const auto* memory = static_cast<const std::uint8_t*>(GlobalLock(block));
  if (memory == nullptr || size < 2) return false;
  reply->con_type = con_type;
  reply->block_size = size;
  std::memcpy(&reply->item_type, memory, 2);
  const std::size_t item = WireSize(reply->item_type);
  bool ok = true;
  // Checks the whole list against the block before reading any item: three 2-byte items need
  // `items_at` + 6 bytes. The callers have first made sure that the count itself lies inside the
  // block.
  auto list = [&](std::size_t count_at, std::size_t items_at) {
    TW_UINT32 count;
    std::memcpy(&count, memory + count_at, 4);
    if (items_at + count * item > size) return false;
    for (TW_UINT32 i = 0; i < count; ++i)
      ReadItem(reply->item_type, memory + items_at + i * item, reply);
    return true;
  };
  switch (con_type) {
    case TWON_ONEVALUE:
      // The Item field takes 4 bytes even for a smaller type, so a 16-bit value still needs a
      // block of 6 bytes.
      ok = size >= 2 + std::max<std::size_t>(item, 4);
      if (ok) ReadItem(reply->item_type, memory + offsetof(TW_ONEVALUE, Item), reply);
      break;
    case TWON_ARRAY:
      ok = size >= offsetof(TW_ARRAY, ItemList) &&
           list(offsetof(TW_ARRAY, NumItems), offsetof(TW_ARRAY, ItemList));
      break;
    case TWON_ENUMERATION:
      ok = size >= offsetof(TW_ENUMERATION, ItemList);
      if (ok) {
        std::memcpy(&reply->current_index, memory + offsetof(TW_ENUMERATION, CurrentIndex), 4);
        std::memcpy(&reply->default_index, memory + offsetof(TW_ENUMERATION, DefaultIndex), 4);
        ok = list(offsetof(TW_ENUMERATION, NumItems), offsetof(TW_ENUMERATION, ItemList));
      }
      break;
    case TWON_RANGE:
      ok = size >= sizeof(TW_RANGE);
      // The five fields of a range are 4 bytes apart whatever the item type is, so the step here
      // is not WireSize.
      for (std::size_t i = 0; ok && i < 5; ++i) {
        ReadItem(reply->item_type, memory + offsetof(TW_RANGE, MinValue) + 4 * i, reply);
      }
      break;
    default:
      ok = false;
  }
  GlobalUnlock(block);
  return ok;
}

// Any missing entry point leaves manager_open_ false, and OpenSource then refuses. A caller checks
// manager_open() instead of catching an error.
TwainHost::TwainHost(TW_UINT16 major, TW_UINT16 minor) : manager_("TWAIN_32.DLL") {
  entry_ = manager_.Get<DSMENTRYPROC>("DSM_Entry");
  open_source_ = manager_.Get<DSMOPENSOURCEFILEPROC>("DSM_OpenSourceFile");
  next_notification_ = manager_.Get<DSMNEXTNOTIFICATIONPROC>("DSM_NextNotification");
  if (entry_ == nullptr || open_source_ == nullptr || next_notification_ == nullptr) return;
  application_.Version = {1, 0, 13, 1, "test"};
  application_.ProtocolMajor = major;
  application_.ProtocolMinor = minor;
  application_.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(application_.Manufacturer, "tests");
  std::strcpy(application_.ProductFamily, "tests");
  std::strcpy(application_.ProductName, "twainhost");
  HANDLE parent = nullptr;
  // The manager gives the application its Id in this call, so later calls must pass this same
  // application_ object and not a fresh copy of the fields.
  manager_open_ =
      entry_(&application_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS;
}

// Closes in the reverse order of opening, the source before the manager. The library member is
// destroyed only after this body, so entry_ is still callable here.
TwainHost::~TwainHost() {
  if (source_open_) CloseSource();
  if (manager_open_) {
    HANDLE parent = nullptr;
    entry_(&application_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
  }
}

// The host keeps track of one source at a time, in source_ and source_open_.
TW_UINT16 TwainHost::OpenSource(const std::string& path) {
  if (!manager_open_) return TWRC_FAILURE;
  const TW_UINT16 result = open_source_(&application_, path.c_str(), &source_);
  source_open_ = result == TWRC_SUCCESS;
  return result;
}

TW_UINT16 TwainHost::CloseSource() {
  const TW_UINT16 result =
      entry_(&application_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
  // After a refusal, for instance because the source is still enabled, the flag stays set and the
  // destructor tries once more.
  if (result == TWRC_SUCCESS) source_open_ = false;
  return result;
}

TW_UINT16 TwainHost::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return CallTo(source_, dg, dat, msg, data);
}

TW_UINT16 TwainHost::CallTo(const TW_IDENTITY& destination, TW_UINT32 dg, TW_UINT16 dat,
                            TW_UINT16 msg, TW_MEMREF data) {
  if (entry_ == nullptr) return TWRC_FAILURE;
  // The entry point takes a pointer it may write through; the copy keeps source_ and the caller's
  // identity unchanged.
  TW_IDENTITY copy = destination;
  return entry_(&application_, &copy, dg, dat, msg, data);
}

// 0xffff means that the status itself could not be read, not that the source reported such a
// condition.
TW_UINT16 TwainHost::Condition() {
  TW_STATUS status{0xffff, 0xffff};
  if (Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) return 0xffff;
  return status.ConditionCode;
}

TW_UINT16 TwainHost::ManagerCondition() {
  TW_STATUS status{0xffff, 0xffff};
  // A null destination addresses the manager instead of a source.
  if (entry_ == nullptr ||
      entry_(&application_, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) {
    return 0xffff;
  }
  return status.ConditionCode;
}

std::optional<TW_UINT16> TwainHost::NextNotification() {
  TW_UINT16 message = 0;
  if (next_notification_ == nullptr ||
      next_notification_(&application_, &message, nullptr) != TWRC_SUCCESS) {
    return std::nullopt;
  }
  return message;
}

// Listens on two paths, the manager's notification queue and the source's answers to
// MSG_PROCESSEVENT. Notifications other than `message` are taken off the queue and dropped, and
// they do not end the wait. The limit is checked between passes, so a limit of 0 gives false
// without looking.
bool TwainHost::WaitForMessage(TW_UINT16 message, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (NextNotification() == message) return true;
    // Each queued message goes to the source first, as an application's
    // loop hands it over; then one call without a message for what the
    // source wants to say on its own.
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TW_EVENT event{&msg, MSG_NULL};
      const TW_UINT16 result = Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
      if (result == TWRC_DSEVENT && event.TWMessage == message) return true;
      // Only messages the source disowns are dispatched; one it has handled must not be processed
      // a second time.
      if (result == TWRC_NOTDSEVENT) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    TW_EVENT event{nullptr, MSG_NULL};
    if (Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT &&
        event.TWMessage == message) {
      return true;
    }
    WaitMessageTimeout(10);
  }
  return false;
}

TW_UINT16 TwainHost::Capability(TW_UINT16 msg, TW_CAPABILITY* cap, CapabilityReply* reply) {
  // Cleared so that a handle found after the call can only be the source's. A MSG_SET therefore
  // cannot go through here; SetContainer uses Call directly.
  cap->hContainer = nullptr;
  const TW_UINT16 result = Call(DG_CONTROL, DAT_CAPABILITY, msg, cap);
  if (result == TWRC_SUCCESS && cap->hContainer != nullptr) {
    CapabilityReply decoded;
    DecodeContainer(cap->ConType, cap->hContainer, &decoded);
    // A container that fails to decode does not change the returned code; it shows only as missing
    // items in `reply`. Without a container `reply` is left untouched.
    if (reply != nullptr) *reply = decoded;
    // A block the memory layer did not give out is refused here.
    if (GlobalFree(cap->hContainer) != nullptr) ++blocks_refused_;
  }
  return result;
}

TW_UINT16 TwainHost::Capability(TW_UINT16 msg, TW_UINT16 id, CapabilityReply* reply) {
  // TWON_DONTCARE16 leaves the choice of container to the source.
  TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
  return Capability(msg, &cap, reply);
}

TW_UINT16 TwainHost::SetContainer(TW_UINT16 id, TW_UINT16 con_type,
                                  const std::vector<std::uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return TWRC_FAILURE;
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  TW_CAPABILITY cap{id, con_type, block};
  const TW_UINT16 result = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
  // The application owns the container of a MSG_SET, so it is freed whether or not the source
  // accepted it.
  GlobalFree(block);
  return result;
}

TW_UINT16 TwainHost::SetOneValue(TW_UINT16 id, TW_UINT16 item_type, TW_UINT32 item) {
  TW_ONEVALUE one{item_type, item};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&one);
  return SetContainer(id, TWON_ONEVALUE, {bytes, bytes + sizeof(one)});
}

TW_UINT16 TwainHost::SetFix32(TW_UINT16 id, double value) {
  // Rounds to the nearest 1/65536 and splits the result: 8.5 becomes 557056, or 0x88000, giving
  // Whole 8 and Frac 0x8000. For -0.5 the shift gives Whole -1 and Frac 0x8000. The scaled value
  // has to fit 32 bits, so `value` must stay within about 32768 either way.
  const auto v = static_cast<TW_INT32>(std::floor(value * 65536.0 + 0.5));
  const TW_FIX32 fix{static_cast<TW_INT16>(v >> 16), static_cast<TW_UINT16>(v & 0xffff)};
  TW_UINT32 item;
  std::memcpy(&item, &fix, sizeof(item));
  return SetOneValue(id, TWTY_FIX32, item);
}

// `current` is an index into `items`, not a value, and is sent as the default index too. It is not
// checked against the size, so a test can send one out of range. `item_type` has to be a 16-bit
// type, as each item takes 2 bytes.
TW_UINT16 TwainHost::SetEnumeration(TW_UINT16 id, TW_UINT16 item_type,
                                    const std::vector<TW_UINT16>& items, TW_UINT32 current) {
  std::vector<std::uint8_t> bytes(offsetof(TW_ENUMERATION, ItemList) + 2 * items.size());
  const auto count = static_cast<TW_UINT32>(items.size());
  std::memcpy(bytes.data(), &item_type, 2);
  std::memcpy(bytes.data() + offsetof(TW_ENUMERATION, NumItems), &count, 4);
  std::memcpy(bytes.data() + offsetof(TW_ENUMERATION, CurrentIndex), &current, 4);
  std::memcpy(bytes.data() + offsetof(TW_ENUMERATION, DefaultIndex), &current, 4);
  if (!items.empty()) {
    std::memcpy(bytes.data() + offsetof(TW_ENUMERATION, ItemList), items.data(), 2 * items.size());
  }
  return SetContainer(id, TWON_ENUMERATION, bytes);
}

TW_UINT16 TwainHost::Enable(bool show_ui) {
  TW_USERINTERFACE ui{static_cast<TW_BOOL>(show_ui ? 1 : 0), 1, nullptr};
  return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 TwainHost::Disable() {
  TW_USERINTERFACE ui{};
  return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TransferRun TwainHost::EnableAndTransfer(const TransferOptions& options) {
  TransferRun run;
  if (options.transfer_count != 0 &&
      SetOneValue(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(options.transfer_count)) !=
          TWRC_SUCCESS) {
    run.error = "CAP_XFERCOUNT refused";
    return run;
  }
  run.enabled = Enable(options.show_ui);
  // TWRC_CHECKSTATUS also means enabled, only not quite as asked. For any other answer `error`
  // stays empty and the caller judges by `enabled`.
  if (run.enabled != TWRC_SUCCESS && run.enabled != TWRC_CHECKSTATUS) return run;
  run.ready = WaitForMessage(MSG_XFERREADY, options.ready_limit);
  if (!run.ready) {
    run.error = "no MSG_XFERREADY";
    return run;
  }
  for (int page = 1;; ++page) {
    std::string image;
    run.last = TransferPage(options, &image, &run.error);
    if (run.last != TWRC_XFERDONE) return run;
    bool written = true;
    // An empty image is a page that could not be converted. TransferPage has set the error, yet
    // the run goes on: with a bad second page the files are page1.pnm and page3.pnm.
    if (!image.empty()) {
      const std::filesystem::path file = options.folder / ("page" + std::to_string(page) + ".pnm");
      written = WriteWhole(file, image);
      if (written) {
        run.pages.push_back(file);
      } else {
        run.error = "cannot write " + file.string();
      }
    }
    TW_PENDINGXFERS pending{0xffff, 0};
    // A page that could not be kept ends the run: the rest would be lost too.
    const bool reset = !written || (options.reset_after != 0 && page >= options.reset_after);
    // Each page has to be acknowledged before the next can be fetched. MSG_ENDXFER answers how
    // many are left, while MSG_RESET drops them all; with reset_after 2, page 1 is ended and page
    // 2 resets.
    if (Call(DG_CONTROL, DAT_PENDINGXFERS, reset ? MSG_RESET : MSG_ENDXFER, &pending) !=
        TWRC_SUCCESS) {
      run.error = "the pending transfers could not be ended";
      return run;
    }
    run.pending = pending.Count;
    if (reset || pending.Count == 0) return run;
  }
}

TW_UINT16 TwainHost::TransferPage(const TransferOptions& options, std::string* image,
                                  std::string* error) {
  TW_IMAGEINFO info{};
  if (Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
    *error = "no image information";
    return TWRC_FAILURE;
  }
  if (options.memory_buffer == 0) {
    TW_HANDLE bitmap = nullptr;
    const TW_UINT16 result = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
    if (result != TWRC_XFERDONE || bitmap == nullptr) return result;
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(bitmap));
    const std::optional<std::string> pnm =
        bytes != nullptr ? PnmFromDib({bytes, GlobalSize(bitmap)}) : std::nullopt;
    GlobalUnlock(bitmap);
    // The application owns a native bitmap. Freeing it here is possible because PnmFromDib has
    // already copied the pixels into its own string.
    GlobalFree(bitmap);
    if (!pnm) *error = "a damaged bitmap";
    *image = pnm.value_or("");
    return result;
  }
  std::vector<std::uint8_t> buffer(options.memory_buffer);
  std::vector<std::uint8_t> rows;
  std::size_t bytes_per_row = 0;
  for (;;) {
    TW_IMAGEMEMXFER strip{};
    if (options.source_buffers) {
      // With no TWMF_APPOWNS and a null pointer, the source has to supply the memory itself.
      strip.Memory = {TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()), nullptr};
    } else {
      strip.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()),
                      buffer.data()};
    }
    const TW_UINT16 result = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
    if (result != TWRC_SUCCESS && result != TWRC_XFERDONE) return result;
    // The last strip's value serves for the whole page, so rows of differing lengths within a page
    // are not supported.
    bytes_per_row = strip.BytesPerRow;
    // A count larger than the buffer is cut to its size, so neither copy below runs past it.
    const std::size_t written = std::min<std::size_t>(strip.BytesWritten, buffer.size());
    if (options.source_buffers) {
      const auto* source = static_cast<const std::uint8_t*>(strip.Memory.TheMem);
      if (source == nullptr || (strip.Memory.Flags & TWMF_DSOWNS) == 0) {
        *error = "no buffer of the source's";
        return TWRC_FAILURE;
      }
      std::copy(source, source + written, buffer.begin());
    }
    // Without this a source that keeps answering TWRC_SUCCESS with no data would loop forever. An
    // empty last buffer is fine.
    if (written == 0 && result == TWRC_SUCCESS) {
      *error = "an empty buffer before the end of the page";
      return TWRC_FAILURE;
    }
    // Strips are simply joined, so they need not end at a row boundary. Four rows of 32 bytes
    // arrive in a 64-byte buffer as two strips. The append comes before the TWRC_XFERDONE test
    // because that answer carries the last strip.
    rows.insert(rows.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
    if (result == TWRC_XFERDONE) break;
  }
  const std::optional<std::string> pnm = PnmFromRows(info, rows, bytes_per_row);
  if (!pnm) *error = "rows that do not fill the page";
  *image = pnm.value_or("");
  return TWRC_XFERDONE;
}

}  // namespace mfd::test
