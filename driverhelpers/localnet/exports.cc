// GetIPAddress.

#include <cstring>

#include "driverhelpers/localnet/local_address.h"
#include "driverhelpers/localnet/localnet.h"
#include "platform/win32/boundary.h"

extern "C" int GetIPAddress(char* buffer) {
  return mfd::Guard("GetIPAddress", 0, [&] {
    if (buffer == nullptr) return 0;
    std::optional<std::string> address =
        mfd::localnet::ChooseAddress(mfd::net::ListIpv4Interfaces());
    // An address of 260 characters or more is refused, which keeps a byte for the terminating
    // null.
    if (!address || address->size() >= LOCALNET_ADDRESS_SIZE) return 0;
    // The clearing supplies that null, since memcpy copies the characters alone.
    std::memset(buffer, 0, LOCALNET_ADDRESS_SIZE);
    std::memcpy(buffer, address->data(), address->size());
    return 1;
  });
}
