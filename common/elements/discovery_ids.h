// Element ids of the discovery service: the device collection, each device
// and its fields, and the discovery settings. The management-interface
// control and the management servers address the service's elements by
// these ids.
#pragma once

inline constexpr int EID_DISCCOLLECTIONID = 0x18001;
inline constexpr int EID_DISCDEVICES = 0x18002;
inline constexpr int EID_DISCDEVICE = 0x18003;
inline constexpr int EID_DISCDEVICENAME = 0x18004;
inline constexpr int EID_DISCDEVICETYPE = 0x18005;
inline constexpr int EID_DISCDEVICENAME2 = 0x18006;  // controller description
inline constexpr int EID_DISCLOCATION = 0x18007;
inline constexpr int EID_DISCSTATUS = 0x18008;
inline constexpr int EID_DISCMIBVERSION = 0x18009;
inline constexpr int EID_DISCDEVICEADDRESS = 0x1800A;
inline constexpr int EID_DISCPROTOCOL = 0x1800B;      // 1 IP, 2 IPX
inline constexpr int EID_DISCSOURCE = 0x1800C;        // 1 printer port, 2 network
inline constexpr int EID_DISCQUEUENAME = 0x1800D;
inline constexpr int EID_DISCDRIVERNAME = 0x1800E;
inline constexpr int EID_DISCMACADDRESS = 0x1800F;
inline constexpr int EID_DISCTANDEM = 0x18010;
inline constexpr int EID_DISCMODEL = 0x18011;
// 0x18012 to 0x18072 are free.
inline constexpr int EID_DISCSETTINGS = 0x18073;
inline constexpr int EID_DISCIPRANGES = 0x18074;
inline constexpr int EID_DISCIPRANGE = 0x18075;
inline constexpr int EID_DISCIPXSERVERS = 0x18076;
inline constexpr int EID_DISCIPXSERVER = 0x18077;
// 0x18078 is free.
inline constexpr int EID_DISCIPENABLED = 0x18079;
inline constexpr int EID_DISCIPXENABLED = 0x1807A;
inline constexpr int EID_DISCLOCAL = 0x1807B;
inline constexpr int EID_DISCNETWORK = 0x1807C;
inline constexpr int EID_DISCTIMEOUT = 0x1807D;
// 0x1807E is free.
