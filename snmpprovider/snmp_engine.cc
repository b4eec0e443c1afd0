/*
 * Carries element values to and from SNMP devices. A request takes a reference to the shared SNMP
 * object, builds its own target and turns the library's status into an element state; the lock
 * guarding that object is not held while the network is in use. Answers become cells through
 * ConvertAnswer, and cells marked for writing go back through MakeSetValue. Init has to succeed
 * before requests are made: it fills the schema table and tree without a lock, and everything
 * later reads them unlocked. The worker thread runs the same three operations from a first-in,
 * first-out queue.
 */
#include "snmpprovider/snmp_engine.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "platform/snmp/snmp.h"
#include "common/ansitext/ansi_text.h"
#include "common/mapfile/map_file.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::snmpelem {
namespace {

using mfd::com::Variant;

// Octet strings are kept up to their first zero byte, at most this long.
constexpr std::size_t kMaxTextBytes = 255;

// Success and time-out are picked out by name before the sign is looked at, so a time-out keeps
// its own state whatever its number. After that a positive status is an error the agent itself
// reported: 2 gives MVX_ELEMENT_OP_GEN_ERROR. Zero or below is trouble on the way there or back.
MVX_ELEMENT_STATE StateOf(int status) {
  if (status == SNMP_CLASS_SUCCESS) return MVX_ELEMENT_NO_ERROR;
  if (status == SNMP_CLASS_TIMEOUT) return MVX_ELEMENT_OPTIMEOUT;
  if (status > 0) return MVX_ELEMENT_OP_GEN_ERROR;
  return MVX_ELEMENT_OP_TRANSPORT_ERROR;
}

// Oid's constructor takes a pointer to unsigned long, which may be wider than the 32-bit arcs of
// the schema, so the arcs are copied one by one; casting the pointer would misread them.
Oid ToOid(const std::vector<std::uint32_t>& arcs) {
  std::vector<unsigned long> wide(arcs.begin(), arcs.end());
  return Oid(wide.data(), static_cast<unsigned int>(wide.size()));
}

Variant BstrFromAnsi(std::string_view ansi) {
  return Variant(std::string_view(mfd::win32::FromAnsi(ansi)));
}

Variant DateVariant(DATE date) { return Variant::Date(date); }

// The chosen community is set as both the read and the write community, so the request carries it
// whichever of the two the library picks for the operation. False means the address did not parse,
// and nothing has been sent.
bool MakeTarget(const RequestTarget& request, bool write, CTarget* target) {
  GenAddress address(request.address.c_str());
  if (!address.valid() || !target->set_address(address)) return false;
  const std::string& community = write ? request.write_community : request.read_community;
  target->set_readcommunity(OctetStr(std::string_view(community)));
  target->set_writecommunity(OctetStr(std::string_view(community)));
  // Negative settings are raised to 0 before the cast; without that a time-out of -1 would turn
  // into a huge unsigned number.
  target->set_timeout(static_cast<unsigned long>(std::max(request.timeout, 0)));
  target->set_retry(std::max(request.retries, 0));
  target->set_version(version1);
  return true;
}

// The value to send for one cell; false when it cannot be sent as the
// element's syntax.
bool MakeSetValue(const VARIANT& value, int syntax, Vb* vb) {
  if (value.vt == VT_BSTR) {
    // The limit is checked after conversion because it counts ANSI bytes, and in a double-byte
    // code page one character may take two. Text that is too long is refused, not cut, so the
    // device never receives part of what the caller stored.
    const std::string ansi = mfd::win32::ToAnsi(mfd::com::BstrToUtf8(value.bstrVal));
    if (ansi.size() > kMaxTextBytes) return false;
    if (syntax == kSyntaxIpAddress) {
      IpAddress address(ansi.c_str());
      if (!address.valid()) return false;
      vb->set_value(address);
    } else {
      vb->set_value(reinterpret_cast<const unsigned char*>(ansi.data()),
                    static_cast<unsigned long>(ansi.size()));
    }
    return true;
  }
  // Dates go out as the eight-octet form without a zone. The year is sent high byte first, so 2005
  // becomes 0x07, 0xD5, and the last octet, deci-seconds, is 0. A VT_DATE for an element of
  // another syntax skips this block and is converted to a number below.
  if (value.vt == VT_DATE && syntax == kSyntaxDateAndTime) {
    mfd::com::DateParts parts;
    if (!mfd::com::PartsFromDate(value.date, &parts)) return false;
    const unsigned char octets[8] = {
        static_cast<unsigned char>(parts.year >> 8), static_cast<unsigned char>(parts.year & 0xFF),
        static_cast<unsigned char>(parts.month),     static_cast<unsigned char>(parts.day),
        static_cast<unsigned char>(parts.hour),      static_cast<unsigned char>(parts.minute),
        static_cast<unsigned char>(parts.second),    0};
    vb->set_value(octets, sizeof octets);
    return true;
  }
  // Whatever is left has to convert to a 32-bit integer. The converted copy goes into `number`, so
  // the caller's cell keeps its type and value.
  Variant number;
  if (FAILED(VariantChangeType(&number, &value, 0, VT_I4))) return false;
  vb->set_value(static_cast<long>(number.lVal));
  return true;
}

// What a walk's end means for the element: the column's end, the end of
// the agent's MIB and the row cap keep the rows taken; an answer that does
// not move forward is a device fault; a failed request reports its status.
MVX_ELEMENT_STATE WalkEndState(const mfd::snmp::ColumnWalk& walk, const std::string& address) {
  switch (walk.stop()) {
    case mfd::snmp::WalkStop::kCap:
      mfd::Trace("CSnmpEngine::SnmpWalk: %s at %s: cut after %zu rows",
                 walk.column().get_printable(), address.c_str(), walk.rows());
      return MVX_ELEMENT_NO_ERROR;
    case mfd::snmp::WalkStop::kNotForward:
      mfd::Trace("CSnmpEngine::SnmpWalk: %s answered out of order after %s; walk ended",
                 address.c_str(), walk.request().get_printable());
      return MVX_ELEMENT_OP_GEN_ERROR;
    case mfd::snmp::WalkStop::kFailed:
    case mfd::snmp::WalkStop::kCancelled:
      return StateOf(walk.status());
    default:
      return MVX_ELEMENT_NO_ERROR;
  }
}

}  // namespace

// `out` is handed on only after the range checks pass. They look at one field at a time: 31 April
// gets through them, and whether such a day exists is left to DateFromParts.
bool DateFromDateAndTime(const unsigned char* octets, std::size_t length, DATE* out) {
  if (length < 7) return false;
  mfd::com::DateParts parts;
  parts.year = octets[0] * 256 + octets[1];
  parts.month = octets[2];
  parts.day = octets[3];
  parts.hour = octets[4];
  parts.minute = octets[5];
  parts.second = octets[6];
  // Hour, minute and second need no lower bound since an octet cannot be negative. Second 60 is
  // let through here because it is lowered to 59 just below.
  if (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.day > 31 ||
      parts.hour > 23 || parts.minute > 59 || parts.second > 60) {
    return false;
  }
  if (parts.second == 60) parts.second = 59;  // a leap second has no DATE of its own
  return mfd::com::DateFromParts(parts, out);
}

// INTEGER and Unsigned32 become VT_I4; Counter32, Gauge32 and TimeTicks
// VT_I4 with the same 32 bits; an octet string the text up to its first zero
// byte (ANSI code page), or for a DateAndTime element a VT_DATE built from
// the octets (the hexadecimal text when they hold no valid date); OIDs and
// IP addresses their dotted text. Anything else is VT_EMPTY.
Variant ConvertAnswer(const Vb& vb, int element_syntax) {
  // The type the device actually sent picks the branch. The element's own syntax matters only for
  // octet strings, where it separates dates from text.
  switch (vb.get_syntax()) {
    case sNMP_SYNTAX_INT32:
    case sNMP_SYNTAX_UINTEGER:
    case sNMP_SYNTAX_CNTR32:
    case sNMP_SYNTAX_GAUGE32:
    case sNMP_SYNTAX_TIMETICKS: {
      long number = 0;
      if (vb.get_value(number) != SNMP_CLASS_SUCCESS) return Variant();
      // The step through uint32_t keeps exactly the low 32 bits even where long has 64. A
      // Counter32 of 4000000000 becomes -294967296, and an INTEGER of -2 is still -2.
      return Variant(static_cast<LONG>(static_cast<std::uint32_t>(number)));
    }
    case sNMP_SYNTAX_OCTETS: {
      OctetStr octets;
      if (vb.get_value(octets) != SNMP_CLASS_SUCCESS) return Variant();
      if (element_syntax == kSyntaxDateAndTime) {
        DATE date = 0;
        if (DateFromDateAndTime(octets.data(), octets.len(), &date)) return DateVariant(date);
        return Variant(octets.get_printable_hex());
      }
      // The view is cut at the first zero byte before the length limit applies. With no zero byte
      // find returns npos and substr keeps the whole string.
      std::string_view bytes(reinterpret_cast<const char*>(octets.data()), octets.len());
      // Never a double-byte character cut in two.
      bytes = ansitext::CutText(ansitext::ProcessCodePage(), bytes.substr(0, bytes.find('\0')),
                                kMaxTextBytes);
      return BstrFromAnsi(bytes);
    }
    case sNMP_SYNTAX_OID:
    case sNMP_SYNTAX_IPADDR:
      return Variant(vb.get_printable_value());
    default:
      return Variant();
  }
}

CSnmpEngine::CSnmpEngine() = default;

// Destroying a std::thread that is still joinable ends the process, so the worker has to be joined
// before the members go.
CSnmpEngine::~CSnmpEngine() { Shutdown(); }

// Call this once per engine: assigning a new thread to worker_ while the old one is joinable
// terminates the process. The SNMP object reports its own failure through `status`, not by a null
// pointer, hence two separate tests. After any failure started() is still false, because root_ is
// set only when everything before it worked.
HRESULT CSnmpEngine::Init(const std::string& map_folder) {
  int status = SNMP_CLASS_SUCCESS;
  std::shared_ptr<Snmp> snmp;
  {
    Snmp* made = new (std::nothrow) Snmp(status);
    if (made == nullptr) return E_OUTOFMEMORY;
    snmp.reset(made);
  }
  {
    std::lock_guard<std::mutex> lock(snmp_mutex_);
    snmp_ = snmp;
    last_status_ = status;
  }
  if (status != SNMP_CLASS_SUCCESS) {
    mfd::Trace("CSnmpEngine::Init: SNMP library not available: %s", Snmp::error_msg(status));
    return E_FAIL;
  }
  if (!LoadSchema(map_folder, table_)) return E_FAIL;
  root_ = BuildSchemaTree(table_);
  if (root_ == nullptr) return E_FAIL;
  // Started last, so a failed Init leaves no thread to join and the worker finds the table and
  // tree complete.
  worker_ = std::thread([this] { WorkerLoop(); });
  return S_OK;
}

// A second call, or one on an engine that never started, finds nothing joinable and returns; the
// destructor relies on this after an explicit call. It must not be called from a callback, which
// runs on the worker and would have the thread join itself.
void CSnmpEngine::Shutdown() {
  if (!worker_.joinable()) return;
  // Joined, never detached: a detached worker would go on using this engine
  // (and this library's code) after both are gone. Queued requests end
  // within their time-outs and retries, so the wait is bounded.
  QueueRequest(Request{});
  worker_.join();
}

std::unique_ptr<SchemaNode> CSnmpEngine::FindRecord(int element_id) const {
  if (root_ == nullptr) return nullptr;
  const SchemaNode* found = root_->Find(element_id);
  return found != nullptr ? found->Clone() : nullptr;
}

// Handing out a counted reference lets the lock go before the slow network call, while the object
// stays alive until the caller is done with it.
std::shared_ptr<Snmp> CSnmpEngine::SnmpObject() const {
  std::lock_guard<std::mutex> lock(snmp_mutex_);
  return snmp_;
}

void CSnmpEngine::SetLastStatus(int status) {
  std::lock_guard<std::mutex> lock(snmp_mutex_);
  last_status_ = status;
}

// One value is shared by all threads, so another caller's request may already have replaced it. A
// caller that needs its own outcome should use the returned state.
int CSnmpEngine::last_status() const {
  std::lock_guard<std::mutex> lock(snmp_mutex_);
  return last_status_;
}

MVX_ELEMENT_STATE CSnmpEngine::SnmpGet(const std::vector<std::uint32_t>& oid,
                                       const RequestTarget& request, ValueList& list,
                                       int syntax) {
  std::shared_ptr<Snmp> snmp = SnmpObject();
  CTarget target;
  // Leaving here records no status, so last_status() still tells of an earlier request.
  if (snmp == nullptr || !MakeTarget(request, false, &target)) return MVX_ELEMENT_OP_TRANSPORT_ERROR;
  Pdu pdu;
  pdu += Vb(ToOid(oid));
  const int status = snmp->get(pdu, target);
  SetLastStatus(status);
  if (status != SNMP_CLASS_SUCCESS) return StateOf(status);
  Vb answer;
  if (!pdu.get_vb(answer, 0)) return MVX_ELEMENT_OP_GEN_ERROR;
  ValueCell cell;
  // An answer of an unsupported type still adds a cell, holding VT_EMPTY, and the GET counts as
  // successful. The cell's instance stays empty.
  cell.value = ConvertAnswer(answer, syntax);
  list.push_back(std::move(cell));
  return MVX_ELEMENT_NO_ERROR;
}

// Rows are appended to whatever the lists already hold, so a caller wanting fresh values passes
// empty lists. Rows taken before a failure stay in them.
MVX_ELEMENT_STATE CSnmpEngine::SnmpWalk(const std::vector<std::uint32_t>& oid,
                                        const RequestTarget& request, ValueLists& lists,
                                        int syntax) {
  std::shared_ptr<Snmp> snmp = SnmpObject();
  CTarget target;
  if (snmp == nullptr || !MakeTarget(request, false, &target)) return MVX_ELEMENT_OP_TRANSPORT_ERROR;
  const SchemaRecord* table = table_.FindTableRecord(oid, -1);
  const bool by_device = table != nullptr && table->IndexCount() == 2;

  int slot = 0;
  bool first = true;
  bool overflow_traced = false;
  std::uint32_t group_key = 0;
  mfd::snmp::ColumnWalk walk(ToOid(oid));
  SetLastStatus(SNMP_CLASS_SUCCESS);
  while (walk.Next(*snmp, target)) {
    const Vb& answer = walk.row();
    const Oid& at = answer.get_oid();
    ValueCell cell;
    // The arcs after the column's own are the row's index: for a column ending in 13, an answer
    // ending in 13.2.1 gives {2, 1}.
    cell.instance.assign(at.arcs().begin() + static_cast<long>(oid.size()), at.arcs().end());
    if (by_device) {
      const std::uint32_t key = cell.instance.front();
      // Slots count changes of the first index arc and do not use its value: first arcs 1, 1, 3
      // land in slots 0, 0, 1. `first` keeps the initial group_key of 0 from being taken for an
      // earlier device.
      if (!first && key != group_key) ++slot;
      group_key = key;
    }
    first = false;
    cell.value = ConvertAnswer(answer, syntax);
    // Once a sixth device appears the walk still runs to its end; its rows are converted but not
    // stored, and the trace is written once per walk.
    if (slot < kDeviceSlots) {
      lists[slot].push_back(std::move(cell));
    } else if (!overflow_traced) {
      mfd::Trace("CSnmpEngine::SnmpWalk: more than %d devices in %s; the rest are not kept",
                 kDeviceSlots, SchemaRecord::FormatArcs(oid).c_str());
      overflow_traced = true;
    }
  }
  SetLastStatus(walk.status());
  return WalkEndState(walk, request.address);
}

// The pending marks are left as they are, so the caller clears them, or the next call sends the
// same cells again. With no cell pending the result is MVX_ELEMENT_NO_ERROR, even without an SNMP
// object.
MVX_ELEMENT_STATE CSnmpEngine::SnmpSet(const std::vector<std::uint32_t>& oid,
                                       const RequestTarget& request, ValueLists& lists,
                                       int syntax) {
  std::shared_ptr<Snmp> snmp = SnmpObject();
  const SchemaRecord* table = table_.FindTableRecord(oid, -1);
  const int index_count = table != nullptr ? table->IndexCount() : 0;
  MVX_ELEMENT_STATE state = MVX_ELEMENT_NO_ERROR;
  auto fail = [&state](MVX_ELEMENT_STATE failed) {
    if (state == MVX_ELEMENT_NO_ERROR) state = failed;
  };
  for (int i = 0; i < kDeviceSlots; ++i) {
    for (std::size_t j = 0; j < lists[i].size(); ++j) {
      const ValueCell& cell = lists[i][j];
      if (!cell.pending_write) continue;
      std::vector<std::uint32_t> instance = oid;
      // The index read from the device comes first because slot and row are mere positions: when
      // the devices are numbered 1 and 3, slot 1 plus 1 would name device 2. The guess from
      // positions serves cells that were never walked.
      if (!cell.instance.empty()) {
        instance.insert(instance.end(), cell.instance.begin(), cell.instance.end());
      } else if (index_count == 2) {
        instance.push_back(static_cast<std::uint32_t>(i + 1));
        instance.push_back(static_cast<std::uint32_t>(j + 1));
      } else if (index_count == 1) {
        instance.push_back(static_cast<std::uint32_t>(j + 1));
      }
      CTarget target;
      if (snmp == nullptr || !MakeTarget(request, true, &target)) {
        fail(MVX_ELEMENT_OP_TRANSPORT_ERROR);
        continue;
      }
      Vb vb(ToOid(instance));
      if (!MakeSetValue(cell.value, syntax, &vb)) {
        mfd::Trace("CSnmpEngine::SnmpSet: value of %s cannot be sent (type %u)",
                   vb.get_printable_oid(), static_cast<unsigned>(cell.value.vt));
        fail(MVX_ELEMENT_OP_GEN_ERROR);
        continue;
      }
      // One PDU per cell keeps the writes independent. An SNMPv1 SET is all or nothing, so one
      // refused value in a shared PDU would block the others.
      Pdu pdu;
      pdu += vb;
      const int status = snmp->set(pdu, target);
      if (status != SNMP_CLASS_SUCCESS) {
        mfd::Trace("CSnmpEngine::SnmpSet: %s at %s: %s", vb.get_printable_oid(),
                   request.address.c_str(), Snmp::error_msg(status));
        fail(StateOf(status));
      }
    }
  }
  return state;
}

// The request is moved into the queue, but `lists` and `callback` are plain pointers. What they
// point to must outlive the request: until Complete is called or, without a callback, until
// Shutdown returns. A request queued behind the quit request is not run.
void CSnmpEngine::QueueRequest(Request request) {
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    queue_.push_back(std::move(request));
  }
  wake_.notify_one();
}

bool CSnmpEngine::TakeRequest(Request* out) {
  std::unique_lock<std::mutex> lock(queue_mutex_);
  // The condition is tested before sleeping and after each wake-up, so a request queued while the
  // worker was busy is not missed and a spurious wake-up does no harm.
  wake_.wait(lock, [this] { return !queue_.empty(); });
  *out = std::move(queue_.front());
  queue_.pop_front();
  return out->kind != RequestKind::kQuit;
}

void CSnmpEngine::WorkerLoop() {
  Request request;
  while (TakeRequest(&request)) {
    if (request.lists != nullptr) {
      switch (request.kind) {
        case RequestKind::kWalk:
          SnmpWalk(request.oid, request.target, *request.lists, request.syntax);
          break;
        case RequestKind::kGet:
          SnmpGet(request.oid, request.target, (*request.lists)[0], request.syntax);
          break;
        case RequestKind::kSet:
          SnmpSet(request.oid, request.target, *request.lists, request.syntax);
          break;
        case RequestKind::kQuit:
          break;
      }
    }
    // The operation's state is dropped here, and Complete is called even when `lists` was null and
    // nothing ran. A caller learns the outcome only from what the lists now hold.
    if (request.callback != nullptr) request.callback->Complete(nullptr);
  }
}

}  // namespace mfd::snmpelem
