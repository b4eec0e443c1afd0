#include "discovery/device_probe.h"

#include <string_view>
#include <utility>

#include "common/ansitext/ansi_text.h"
#include "common/devicemib/device_oids.h"
#include "discovery/settings.h"
#include "platform/snmp/single_request.h"
#include "platform/snmp/snmp.h"
#include "platform/win32/ascii.h"
#include "platform/win32/trace.h"

namespace mfd::discovery {
namespace {

constexpr char kControllerName1[] = "1.3.6.1.4.1.99473.2.3.50.1.2.3.1.2.1.1";
constexpr char kPrivateType[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.2.1.1";
constexpr char kQueueNames[] = "1.3.6.1.4.1.99473.2.3.50.1.6.1.6.1.1.1.1.2";

constexpr unsigned long kLocalTimeout = 1000;
constexpr unsigned long kNetworkTimeout = 5000;

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return win32::EqualsNoCase(a, b);
}

// A device text as rows and lists hold it: at most 259 bytes (their
// 260-byte buffers), never a double-byte character cut in two.
constexpr std::size_t kMaxDeviceText = 259;

std::string DeviceText(std::string_view text) {
  return std::string(ansitext::CutText(ansitext::ProcessCodePage(), text, kMaxDeviceText));
}

// The octets of an OCTET STRING up to the first NUL, or the printable form
// of any other value; a device text.
std::string ValueText(const Vb& vb) {
  OctetStr octets;
  if (vb.get_value(octets) == SNMP_CLASS_SUCCESS) {
    std::string_view text(reinterpret_cast<const char*>(octets.data()), octets.len());
    return DeviceText(text.substr(0, text.find('\0')));
  }
  return DeviceText(vb.get_printable_value());
}

// One SNMP exchange partner: a session, the target and the request. With a
// stop check, each request is given up once it says so; the exchange is
// then cancelled and what it gathered counts for nothing.
class Exchange {
 public:
  Exchange(const GenAddress& address, unsigned long timeout,
           int retries = SnmpTarget::kDefaultRetries, std::function<bool()> stop = {})
      : snmp_(status_), stop_(std::move(stop)) {
    target_.set_address(address);
    target_.set_timeout(timeout);
    target_.set_retry(retries);
  }
  bool ready() const { return status_ == SNMP_CLASS_SUCCESS && target_.valid(); }
  bool cancelled() const { return cancelled_; }

  // GET of the given objects; the answer's bindings, or nullopt when the
  // request fails (no answer, an error status, or an exception value).
  // `*silent` (optional) tells whether no answer came at all.
  std::optional<Pdu> Get(std::initializer_list<const char*> oids, bool* silent = nullptr) {
    Pdu pdu;
    for (const char* oid : oids) pdu += Vb(Oid(oid));
    if (cancelled_) return std::nullopt;
    const int status = stop_ ? snmp_.get(pdu, target_, stop_) : snmp_.get(pdu, target_);
    if (status == SNMP_CLASS_CANCELLED) cancelled_ = true;
    if (silent != nullptr) *silent = status == SNMP_CLASS_TIMEOUT;
    if (status != SNMP_CLASS_SUCCESS || pdu.get_error_status() != 0) {
      return std::nullopt;
    }
    for (const Vb& vb : pdu.vbs()) {
      if (mfd::snmp::IsException(vb)) return std::nullopt;
    }
    return pdu;
  }
  std::optional<Vb> GetOne(const char* oid) {
    std::optional<Pdu> pdu = Get({oid});
    if (!pdu || pdu->get_vb_count() < 1) return std::nullopt;
    return pdu->vbs()[0];
  }
  // The walk's next row; false at its end, whatever the reason.
  bool NextRow(mfd::snmp::ColumnWalk& walk) { return walk.Next(snmp_, target_); }
  std::string address() const { return target_.address().get_printable(); }

 private:
  int status_ = SNMP_CLASS_ERROR;
  Snmp snmp_;
  CTarget target_;
  std::function<bool()> stop_;
  bool cancelled_ = false;
};

DiscoveredDevice NewRecord(const GenAddress& address) {
  DiscoveredDevice device;
  device.address = address.get_printable();
  device.is_ipx = address.get_type() == Address::type_ipx;
  return device;
}

}  // namespace

DeviceProbe::DeviceProbe(std::string accepted_model1, std::string accepted_model2)
    : accepted_model1_(std::move(accepted_model1)),
      accepted_model2_(std::move(accepted_model2)),
      local_(LocalDiscoveryRequested()),
      local_timeout_(ProbeTimeout(kLocalTimeout)),
      network_timeout_(ProbeTimeout(kNetworkTimeout)),
      retries_(ProbeRetries(SnmpTarget::kDefaultRetries)),
      send_rate_(ProbeSendRate(kDefaultSendRate)) {}

std::optional<DiscoveredDevice> DeviceProbe::Probe(const std::string& address, int source,
                                                   const std::function<bool()>& stop) const {
  std::optional<DiscoveredDevice> device =
      local_ ? ProbeLocal(address, stop) : ProbeNetwork(address, stop);
  if (device) device->source = source;
  return device;
}

std::optional<DiscoveredDevice> DeviceProbe::ProbeLocal(const std::string& text,
                                                        const std::function<bool()>& stop) const {
  const GenAddress address(text.c_str());
  Exchange exchange(address, local_timeout_, retries_, stop);
  if (!exchange.ready()) return std::nullopt;
  std::optional<Vb> object_id = exchange.GetOne(devicemib::kSysObjectId);
  if (!object_id) return std::nullopt;
  const std::string oid_text = object_id->get_printable_value();
  DiscoveredDevice device = NewRecord(address);
  if (exchange.GetOne(kControllerName1)) {
    if (std::optional<Vb> name = exchange.GetOne(devicemib::kSysName)) {
      device.name = ValueText(*name);
    }
    if (std::optional<Vb> location = exchange.GetOne(devicemib::kLocation)) {
      device.location = DeviceText(location->get_printable_value());
    }
    const bool first_family = EqualsIgnoringCase(oid_text, devicemib::kFirstFamilyController1) ||
                              EqualsIgnoringCase(oid_text, devicemib::kFirstFamilyController2);
    device.model = first_family ? "v-KORALT2860" : "v-KORALT3860";
  } else {
    std::optional<Vb> model = exchange.GetOne(devicemib::kControllerModel);
    if (!model) return std::nullopt;
    device.model = DeviceText(model->get_printable_value());
    if (!EqualsIgnoringCase(*device.model, accepted_model1_) &&
        !EqualsIgnoringCase(*device.model, accepted_model2_)) {
      Trace("DeviceProbe::ProbeLocal: %s is a %s, not a known controller", text.c_str(),
            device.model->c_str());
      return std::nullopt;
    }
    if (std::optional<Vb> name = exchange.GetOne(devicemib::kControllerNameColumn)) {
      device.name = ValueText(*name);
    }
    if (std::optional<Vb> location = exchange.GetOne(devicemib::kLocation)) {
      device.location = DeviceText(location->get_printable_value());
    }
  }
  if (exchange.cancelled()) return std::nullopt;
  return device;
}

std::optional<DiscoveredDevice> DeviceProbe::ProbeNetwork(const std::string& text,
                                                          const std::function<bool()>& stop) const {
  const GenAddress address(text.c_str());
  Exchange exchange(address, network_timeout_, retries_, stop);
  if (!exchange.ready()) return std::nullopt;
  // An address that does not answer the first request at all (after the
  // retries) holds no agent for us: the other two request sets would only
  // wait out two more time-outs. An agent that answers with an error status
  // gets them.
  bool silent = false;
  std::optional<Pdu> answer = exchange.Get(
      {devicemib::kSysName, devicemib::kPrinterName, devicemib::kDeviceDescr}, &silent);
  if (!answer && silent) return std::nullopt;
  if (!answer) {
    answer = exchange.Get(
        {devicemib::kPrinterName, kPrivateType, devicemib::kControllerNameColumn});
  }
  if (!answer) answer = exchange.Get({devicemib::kSysName, devicemib::kDeviceDescr});
  if (!answer) return std::nullopt;
  DiscoveredDevice device = NewRecord(address);
  for (const Vb& vb : answer->vbs()) {
    const std::string oid = vb.get_printable_oid();
    if (oid == devicemib::kSysName) {
      device.name = ValueText(vb);
    } else if (oid == devicemib::kPrinterName) {
      device.type = ValueText(vb);
    } else if (oid == devicemib::kDeviceDescr) {
      device.controller = ValueText(vb);
    }
  }
  if (std::optional<Vb> location = exchange.GetOne(devicemib::kLocation)) {
    device.location = DeviceText(location->get_printable_value());
  }
  if (std::optional<Vb> model = exchange.GetOne(devicemib::kControllerModel)) {
    device.model = DeviceText(model->get_printable_value());
  } else if (std::optional<Vb> object_id = exchange.GetOne(devicemib::kSysObjectId)) {
    device.model = DeviceText(object_id->get_printable_value());
  }
  if (exchange.cancelled()) return std::nullopt;
  return device;
}

std::vector<bool> DeviceProbe::Answering(
    const std::vector<std::string>& addresses, const std::function<bool()>& stop,
    const std::function<void(std::size_t, bool)>& settled) const {
  int status = SNMP_CLASS_ERROR;
  Snmp snmp(status);
  CTarget target;
  target.set_timeout(local_ ? local_timeout_ : network_timeout_);
  target.set_retry(retries_);
  Pdu pdu;
  if (local_) {
    pdu += Vb(Oid(devicemib::kSysObjectId));
  } else {
    for (const char* oid :
         {devicemib::kSysName, devicemib::kPrinterName, devicemib::kDeviceDescr}) {
      pdu += Vb(Oid(oid));
    }
  }
  std::vector<GenAddress> targets;
  targets.reserve(addresses.size());
  for (const std::string& text : addresses) targets.emplace_back(text.c_str());
  std::vector<BatchAnswer> answers;
  std::function<void(std::size_t, int)> on_settled;
  if (settled) {
    on_settled = [&settled](std::size_t index, int outcome) {
      settled(index, outcome != SNMP_CLASS_TIMEOUT);
    };
  }
  if (status != SNMP_CLASS_SUCCESS ||
      snmp.get_batch(pdu, target, targets, send_rate_, answers, stop, on_settled) !=
          SNMP_CLASS_SUCCESS) {
    return std::vector<bool>(addresses.size(), true);
  }
  std::vector<bool> answered(addresses.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    answered[i] = answers[i].status != SNMP_CLASS_TIMEOUT;
  }
  return answered;
}

bool DeviceProbe::MatchQueueName(const std::string& text_address, const std::string& text) const {
  Exchange exchange(GenAddress(text_address.c_str()), network_timeout_);
  if (!exchange.ready()) return false;
  // Every end of the walk (the column's end, a failed request, an answer
  // that does not move forward, the row cap) means no match.
  mfd::snmp::ColumnWalk walk{Oid(kQueueNames)};
  while (exchange.NextRow(walk)) {
    if (text == walk.row().get_printable_value()) return true;
  }
  return false;
}

}  // namespace mfd::discovery
