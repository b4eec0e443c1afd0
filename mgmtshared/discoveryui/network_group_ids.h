// The controls of the Network group, alike in every discovery settings
// template (each server's dialog ids bring them in).
#pragma once

namespace mfd::discoveryui {

inline constexpr int kIdTcpIpSearch = 303;
inline constexpr int kIdLocalSubnet = 308;
inline constexpr int kIdSpecifyRange = 311;
inline constexpr int kIdFrom = 316;
inline constexpr int kIdTo = 320;
inline constexpr int kIdIpxSearch = 321;

}  // namespace mfd::discoveryui
