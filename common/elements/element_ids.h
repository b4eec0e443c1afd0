// Element ids of the SNMP element schema that components ask for by number.
// The schema itself is data: the map files beside snmpelem
// (snmpprovider/maps/*.txt) define every id, its OID, syntax and place;
// these constants name the ones the code reads. Discovery element ids
// (0x18001 onwards) belong to discsvc.
#pragma once

// Host Resources MIB (HRMap.txt).
inline constexpr int EID_HRMEMORYSIZE = 1021;
inline constexpr int EID_HRDEVICEINDEX = 1051;  // marks a device-indexed collection
inline constexpr int EID_HRDEVICEDESCR = 1053;
inline constexpr int EID_HRPRINTERSTATUS = 1066;
inline constexpr int EID_HRPRINTERDETECTEDERRORSTATE = 1067;

// Printer MIB (PrintMap.txt).
inline constexpr int EID_PRTOUTPUTNAME = 2083;
inline constexpr int EID_PRTALERTCODE = 2202;
inline constexpr int EID_PRTALERTDESCRIPTION = 2203;

// The devices' private MIB (VolqMap.txt).
inline constexpr int EID_VOLQGENERALQVNAME = 3034;            // device n, no row
inline constexpr int EID_VOLQGENERALQVMODEL = 3035;           // device n, no row
inline constexpr int EID_VOLQGENERALQVPEDESTALSETUP = 3047;
inline constexpr int EID_VOLQGENERALKMLOCATION = 3053;
inline constexpr int EID_VOLQGENERALKMFINISHERPRESENT = 3058;
inline constexpr int EID_VOLQGENERALKMDUPLEXUNIT = 3059;
inline constexpr int EID_VOLQGENERALKMFAXENABLED = 3060;
inline constexpr int EID_VOLQGENERALNETCARDMACADDRESS = 3075;
inline constexpr int EID_VOLQINPUTMEDIAPAPERSIZE = 3130;
inline constexpr int EID_VOLQINPUTMEDIATYPE = 3131;
inline constexpr int EID_VOLQINPUTLOCATION = 3133;
inline constexpr int EID_VOLQINPUTPERCENTFULL = 3134;
inline constexpr int EID_VOLQTANDEMSTATE = 3143;
inline constexpr int EID_VOLQALERTCODE = 3196;
inline constexpr int EID_VOLQFINISHERMODEL = 3220;
inline constexpr int EID_VOLQFINISHERSTAPLING = 3222;
inline constexpr int EID_VOLQFINISHERSADDLESTITCH = 3223;
inline constexpr int EID_VOLQFINISHERHOLEPUNCHTYPE = 3224;
inline constexpr int EID_VOLQFINISHERINSERTER = 3225;
