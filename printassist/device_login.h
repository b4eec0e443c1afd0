// The exchange with a device's login service: one request over TCP port
// 6666, prefixed by its length as 8 decimal digits, and one short reply
// whose <ReturnValue> says whether the device accepts.
//
// The service takes the password in clear: the device speaks nothing else.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace mfd::printassist {

inline constexpr int kLoginPort = 6666;
inline constexpr std::size_t kLoginReplyMaxBytes = 100;
// A device on the local network accepts and answers within a second or
// two; beyond these the user is told it does not respond.
inline constexpr std::chrono::milliseconds kLoginConnectLimit{5000};
inline constexpr std::chrono::milliseconds kLoginReplyLimit{5000};

// Access mode 2 asks for administrator rights, any other a plain check.
// User name and password are escaped for the device's XML reader.
std::string LoginRequest(int access_mode, std::string_view user, std::string_view password);

// The 8-digit, zero-filled decimal length of `request` with its NUL.
std::string LengthPrefix(const std::string& request);

// 1 when the text between the first "<ReturnValue>" and the first
// "</ReturnValue>" is "1" in any case, else 0.
int ParseUserReply(std::string_view reply);

enum class LoginAnswer { kAccepted, kRefused, kNoAnswer };

// One whole exchange with the service at `ipv4` (dotted text): kNoAnswer
// when it cannot be reached or did not answer within the limits.
LoginAnswer ExchangeLogin(std::string_view ipv4, const std::string& request);

}  // namespace mfd::printassist
