/*
 * Carries out one login exchange with a device: the request is built as tagged text, sent behind
 * its length, and the reply is reduced to accepted, refused or no answer. ExchangeLogin takes a
 * finished request, so LoginRequest comes first. Only a failed connect, send or receive gives
 * kNoAnswer; a reply that arrives but does not parse counts as refused.
 */
#include "printassist/device_login.h"

#include <cstdio>

#include "platform/net/tcp_client.h"

namespace mfd::printassist {

namespace {

std::string EscapeXml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string LoginRequest(int access_mode, std::string_view user, std::string_view password) {
  const char* request = access_mode == 2 ? "ValidateUserPriveledge" : "ValidateUser";
  return std::string("<Request>") + request + "</Request><UserName>" + EscapeXml(user) +
         "</UserName><Password>" + EscapeXml(password) + "</Password>";
}

std::string LengthPrefix(const std::string& request) {
  char prefix[32];
  // The + 1 counts the NUL that ExchangeLogin sends after the text: a request of 41 bytes gives
  // "00000042".
  std::snprintf(prefix, sizeof prefix, "%08zu", request.size() + 1);
  return prefix;
}

int ParseUserReply(std::string_view reply) {
  constexpr std::string_view kOpen = "<ReturnValue>";
  constexpr std::string_view kClose = "</ReturnValue>";
  const std::size_t open = reply.find(kOpen);
  const std::size_t close = reply.find(kClose);
  if (open == std::string_view::npos || close == std::string_view::npos) return 0;
  const std::size_t start = open + kOpen.size();
  // Exactly one character must stand between the tags, so an empty value, "10" or a closing tag
  // ahead of the opening one gives 0.
  if (close != start + 1) return 0;
  return reply[start] == '1' ? 1 : 0;
}

LoginAnswer ExchangeLogin(std::string_view ipv4, const std::string& request) {
  Result<net::TcpStream> stream = net::TcpStream::Connect(ipv4, kLoginPort, kLoginConnectLimit);
  if (!stream) return LoginAnswer::kNoAnswer;
  // The request goes with its terminating NUL.
  const std::string message = LengthPrefix(request) + request + '\0';
  if (!stream->SendAll(message, kLoginConnectLimit)) return LoginAnswer::kNoAnswer;
  Result<std::string> reply =
      stream->ReceiveUntil("</ReturnValue>", kLoginReplyMaxBytes, kLoginReplyLimit);
  if (!reply) return LoginAnswer::kNoAnswer;
  return ParseUserReply(*reply) == 1 ? LoginAnswer::kAccepted : LoginAnswer::kRefused;
}

}  // namespace mfd::printassist
