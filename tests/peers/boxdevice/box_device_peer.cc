/*
 * Runs the simulated box device as a child process and talks to its control resources over HTTP
 * with libcurl. The constructor repeats Start through RetryOnPortClash, and each attempt picks a
 * port anew. Start succeeds once each device has answered a log request, and Control and Log then
 * use the port it stored.
 */
#include "tests/peers/boxdevice/box_device_peer.h"

#include <curl/curl.h>

#include <memory>

#include "tests/support/test_env.h"

namespace mfd::test {
namespace {

const std::filesystem::path kHere = BOXDEVICE_DIR;

// libcurl may deliver one reply in several pieces, so they are appended. Returning any other count
// than the one received would make it abort the transfer.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One request to the device's control resource, 10 s at most.
long ControlRequest(const std::string& url, const std::string* body, std::string* reply) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return 0;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  // Keeps proxy settings in the environment from diverting requests meant for loopback addresses.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 10000L);
  // Stops libcurl from using signals for its timeouts, which could disturb other threads of the
  // test program.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, reply);
  if (body) {
    // Makes the request a POST. libcurl keeps only the pointer, so the body must outlive the
    // transfer; the explicit size allows for zero bytes in it.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body->c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  }
  // 0 means that the transfer failed; an HTTP error such as 404 is returned as its own status.
  if (curl_easy_perform(curl.get()) != CURLE_OK) return 0;
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

BoxDevicePeer::BoxDevicePeer(std::vector<Device> devices, bool close_connections)
    : devices_(std::move(devices)), close_connections_(close_connections) {
  log_file_ = std::filesystem::path(testing::TempDir()) / "boxdevice.log";
  testing::AssertionResult started = RetryOnPortClash([&] { return Start(); });
  running_ = started;
  // A constructor cannot return the failure, so it is recorded here and the test goes on;
  // running() tells whether the peer can be used.
  if (!started) ADD_FAILURE() << started.message();
}

testing::AssertionResult BoxDevicePeer::Start() {
  port_ = FreeTcpPort();
  std::vector<std::string> argv = {"/usr/bin/python3", (kHere / "boxdevice").string(), "--port",
                                   std::to_string(port_)};
  if (close_connections_) argv.push_back("--close-connections");
  for (const Device& device : devices_) {
    argv.push_back("--device");
    argv.push_back(device.address + "=" + (kHere / "fixtures" / device.fixture).string());
  }
  if (!process_.Start(argv, log_file_)) return testing::AssertionFailure() << "cannot start boxdevice";
  bool ready = process_.WaitUntilReady([&] {
    // Another test's device may serve this port too until ours binds it.
    const PortSockets sockets = SocketsOnPort(process_.pid(), port_, {"tcp"});
    // Fewer sockets than devices means that ours has not bound all its addresses yet. When the
    // sockets cannot be determined, the requests below decide alone.
    if (sockets.known && sockets.held < devices_.size()) return false;
    for (const Device& device : devices_) {
      std::string reply;
      if (ControlRequest("http://" + device.address + ":" + std::to_string(port_) + "/control/log",
                         nullptr, &reply) != 200) {
        return false;
      }
    }
    return true;
  });
  if (!ready) return testing::AssertionFailure() << "boxdevice does not serve on port " << port_;
  return testing::AssertionSuccess();
}

testing::AssertionResult BoxDevicePeer::Control(const std::string& address, const std::string& what,
                                                const std::string& json) {
  std::string reply;
  long status = ControlRequest("http://" + address + ":" + std::to_string(port_) + "/control/" + what,
                               &json, &reply);
  if (status == 200) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "control " << what << " answered " << status << ": " << reply;
}

std::string BoxDevicePeer::Log(const std::string& address) {
  std::string reply;
  // The status is ignored, so a request that gets no reply yields an empty string.
  ControlRequest("http://" + address + ":" + std::to_string(port_) + "/control/log", nullptr, &reply);
  return reply;
}

std::filesystem::path BoxDevicePeer::FixtureFile(const std::string& relative) {
  return kHere / "fixtures" / relative;
}

}  // namespace mfd::test
