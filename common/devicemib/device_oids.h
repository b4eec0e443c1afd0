// The objects every component asks an office device for over SNMP: the
// standard MIB's and the maker's own. They live here once so that discovery,
// the management dialogs, the print assistant and the address books ask the
// same device the same thing; objects one component alone reads stay with it.
#pragma once

namespace mfd::devicemib {

// Standard MIB objects.
inline constexpr char kSysObjectId[] = "1.3.6.1.2.1.1.2.0";
inline constexpr char kSysName[] = "1.3.6.1.2.1.1.5.0";
inline constexpr char kPrinterName[] = "1.3.6.1.2.1.43.5.1.1.16.1";  // the first printer's
inline constexpr char kDeviceDescrColumn[] = "1.3.6.1.2.1.25.3.2.1.3";
inline constexpr char kDeviceDescr[] = "1.3.6.1.2.1.25.3.2.1.3.1";

// The maker's device lines: a device's sysObjectID is kMakerLines.<arc>...
inline constexpr char kMakerLines[] = "1.3.6.1.4.1.99473.2.3";
inline constexpr char kFamily14[] = "1.3.6.1.4.1.99473.2.3.14";
inline constexpr char kFamily15[] = "1.3.6.1.4.1.99473.2.3.15";
inline constexpr char kFamily16[] = "1.3.6.1.4.1.99473.2.3.16";
// The first family's two controllers, whose sysObjectID names the model.
inline constexpr char kFirstFamilyController1[] = "1.3.6.1.4.1.99473.2.3.14.1";
inline constexpr char kFirstFamilyController2[] = "1.3.6.1.4.1.99473.2.3.14.2";

// The controller's name and model, where the device is and who made it.
inline constexpr char kControllerNameColumn[] = "1.3.6.1.4.1.99473.2.3.50.1.2.3.1.2.1";
inline constexpr char kControllerModel[] = "1.3.6.1.4.1.99473.2.3.50.1.2.3.1.3.1";
inline constexpr char kLocation[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.4.1.1";
inline constexpr char kVendor[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.7.1.1";

// What the device may send: fax, e-mail and sending at all (3: on), and the
// counts asked where sending or e-mail is not plainly on (above 0: on).
inline constexpr char kFaxSetting[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.11.1.1";
inline constexpr char kMailSetting[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.12.1.1";
inline constexpr char kSendSetting[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.30.1.1";
inline constexpr char kSendCount[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.33.1.1";
inline constexpr char kMailCount[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.34.1.1";

}  // namespace mfd::devicemib
