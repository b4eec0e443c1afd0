// Texts of the management servers and the discovery service by string id
// (UTF-8).
//
// Ids 458 and 459 are the controller models the local discovery accepts;
// 964-966 the driver names the QV-3 server supports; 931 exists, so callers
// that test for it pick the third family's registry root.

#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    // Dialog buttons and commands.
    {4, "&Advanced..."},  // discovery dialogs: opens the search settings
    {5, "&Help"},  // discovery and settings dialogs
    {6, "Cancel"},  // discovery and settings dialogs
    {7, "OK"},  // discovery and settings dialogs
    // Discovery settings dialogs (8 and 30 are the QV-3 discovery dialog's
    // wait texts).
    {8, "Search for XJ controllers"},  // QV-3 discovery dialog: wait text
    {9, "Enable &TCP/IP Search"},  // settings dialogs check box
    {10, "Search the &local subnet"},  // settings dialogs radio button
    {11, "Search an address &range"},  // settings dialogs radio button
    {12, "&From:"},  // settings dialogs label: start of the range
    {13, "T&o:"},  // settings dialogs label: end of the range
    {16, "Devices"},  // settings dialogs group
    {18, "Network"},  // settings dialogs group
    // Wait window of the document monitor.
    {20, "Locating printer address. Please wait."},  // wait window of the document monitor
    // Columns and states of the discovery lists.
    {24, "Name"},  // discovery list column
    {25, "Address"},  // discovery list column
    {26, "&Stop"},  // discovery dialogs: search button while a search runs
    {27, "&Search"},  // discovery dialogs: search button
    {28, "Location"},  // discovery list column
    // QV-3 discovery dialog: text before the first search
    {30, "Press Search to search for the XJ controllers on your network."},
    // discovery dialogs: while searching
    {31, "Searching for devices on your network. Please wait..."},
    // local discovery dialog: after a search
    {33, "Select a device and press OK, or press Search to search again."},
    {35, "Please wait..."},  // wait text
    // Start-up and address questions.
    // start-up question, OK/Cancel
    {36,
     "The address of this printer is not known. Press OK to search for the "
     "device on your network, or Cancel to stop."},
    {37, "The management server could not be started."},  // server start failed
    // settings dialogs: range refused
    {39, "The start address of the range must not be greater than its end "
          "address."},
    // settings dialogs: IPX refused (format)
    {40,
     "The installed NetWare client is version %d.%d; version %d.%d or later "
     "is needed to search over IPX."},
    // Pedestal, finisher and punch-unit texts of the printer configuration.
    {41, "No pedestal"},  // printer configuration: pedestal
    {42, "Paper feed unit"},  // printer configuration: pedestal
    {43, "Paper feed unit with two trays"},  // printer configuration: pedestal
    {44, "Large capacity tray"},  // printer configuration: pedestal
    {45, "None"},  // printer configuration: finisher
    {46, "Inner finisher"},  // printer configuration: finisher
    {47, "Finisher"},  // printer configuration: finisher
    {48, "Saddle finisher"},  // printer configuration: finisher
    {49, "2-hole punch unit"},  // printer configuration: punch unit
    {50, "3-hole punch unit"},  // printer configuration: punch unit
    {51, "4-hole punch unit"},  // printer configuration: punch unit
    {52, "2/3-hole punch unit"},  // printer configuration: punch unit
    // Media texts.
    {53, "Transparency"},  // printer configuration: media type
    {54, "Labels"},  // printer configuration: media type
    // Caption of warnings and questions.
    {55, "VantglideDocMon"},  // caption of warnings and questions
    // Driver names (printer drivers of the device families).
    {56, "Vandrix v-KORALT Series PS"},  // driver name (fixed)
    {57, "Vandrix v-KORALT Series PCL6"},  // driver name (fixed)
    {58, "Vandrix v-KORALT Series PCL5c"},  // driver name (fixed)
    // Further share names of a controller's print queues.
    {60, "print_pcl6"},  // print queue share name (fixed)
    {61, "print_ps3"},  // print queue share name (fixed)
    {62, "print_pcl5c"},  // print queue share name (fixed)
    {63, "Vandrix v-KORALT3860 PCL6"},  // driver name (fixed)
    {64, "Vandrix v-KORALT3860 PS"},  // driver name (fixed)
    {65, "Vandrix v-KORALT3860 PCL5c"},  // driver name (fixed)
    {66, "hold_pcl6"},  // print queue share name (fixed)
    {67, "hold_ps3"},  // print queue share name (fixed)
    {68, "hold_pcl5c"},  // print queue share name (fixed)
    // Discovery dialogs.
    // discovery dialogs: status line at opening, before the person presses Search
    {76, "Press Search to find the devices on your network."},
    {77, "&Manual Selection"},  // discovery dialogs: opens the manual selection
    {78, "Enable &IPX/SPX Search"},  // settings dialogs check box
    {80, "Find All Devices on the Network"},  // settings dialog 305 radio button
    {81, "A&dd"},  // network discovery dialog: adds the checked devices
    {82, "&Remove"},  // network discovery dialog: removes a monitored device
    {83, "Monitoring Device:"},  // network discovery dialog: label over the monitored list
    {84, "Discovered Device:"},  // network discovery dialog: label over the discovered list
    {85, "&Name:"},  // manual selection label
    {86, "&IP Address:"},  // manual selection label
    {87, "&Location:"},  // manual selection label
    {88, "Thick paper"},  // printer configuration: media type
    {89, "Thin paper"},  // printer configuration: media type
    {90, "Recycled paper"},  // printer configuration: media type
    // network discovery dialog: while searching
    {91, "Searching for devices to monitor. Please wait..."},
    // network discovery dialog: after a search
    {94, "Check the devices to monitor and press Add, or press Search to "
          "search again."},
    {95, "Envelope"},  // printer configuration: media type
    {96, "Postcard"},  // printer configuration: media type
    {97, "Coloured paper"},  // printer configuration: media type
    {98, "This device is already monitored."},  // network discovery dialog message
    {99, "VantglideDocMon Error"},  // caption of the discovery dialogs' errors
    // network discovery dialog message
    {100, "This device is used by a Windows printer and cannot be removed."},
    {101, "No more devices can be added to the list."},  // network discovery dialog message
    {102, "VantglideDocMon Network Discovery"},  // title of the network discovery dialog
    {103, "The device selection could not be saved."},  // discovery dialogs message
    {104, "VantglideDocMon Local Discovery"},  // title of the local discovery dialog
    // Manual selection dialog and the device kinds of the settings dialogs.
    {105, "Please enter a device name."},  // manual selection message
    {106, "The device name must not be longer than 256 characters."},  // manual selection message
    {107, "The location must not be longer than 256 characters."},  // manual selection message
    {108, "Please enter the device's IP address."},  // manual selection message
    // device-kind entry: every responder that is none of the maker's devices
    {109, "Find Other Makers' Devices"},
    {110, "Find XJ-3030 Devices"},  // device-kind entry, not shown: no search finds them
    {111, "Find XJ-3040 Devices"},  // device-kind entry: the XJ-3040 controllers
    {112, "Find QV-2 Devices"},  // device-kind entry, not shown: no search finds them
    {113, "Model"},  // discovery list column
    {114, "This device is already in the list."},  // discovery dialogs message
    // Media texts.
    {307, "Bond paper"},  // printer configuration: media type
    {308, "Tab paper"},  // printer configuration: media type
    {309, "Coated paper"},  // printer configuration: media type
    // Paper sizes (350: A4 rotated, of the QV-3 server).
    {349, "Letter"},  // printer configuration: paper size
    {350, "A4-R"},  // printer configuration: paper size
    {351, "A4"},  // printer configuration: paper size
    {352, "Legal"},  // printer configuration: paper size
    {353, "A3"},  // printer configuration: paper size
    {354, "B4"},  // printer configuration: paper size
    {355, "B5"},  // printer configuration: paper size
    {356, "Ledger"},  // printer configuration: paper size
    {357, "Statement"},  // printer configuration: paper size
    {358, "A5"},  // printer configuration: paper size
    {359, "Executive"},  // printer configuration: paper size
    {360, "Plain paper"},  // printer configuration: media type
    {361, "Plain paper"},  // printer configuration: media type
    {362, "Thick paper 1"},  // printer configuration: media type
    {363, "Thick paper 2"},  // printer configuration: media type
    {364, "Thick paper 3"},  // printer configuration: media type
    {365, "OHP film"},  // printer configuration: media type
    {366, "Special paper"},  // printer configuration: media type
    {367, "Folio"},  // printer configuration: paper size
    {368, "Foolscap"},  // printer configuration: paper size
    {369, "Postcard"},  // printer configuration: paper size
    {370, "Custom size"},  // printer configuration: paper size
    // Driver names.
    {380, "Vandrix v-KORALT3860 PCL6 (Color)"},  // driver name (fixed)
    {381, "Vandrix v-KORALT3860 PS (Color)"},  // driver name (fixed)
    {382, "Vandrix v-KORALT3860 PCL5c (Color)"},  // driver name (fixed)
    {430, "Vandrix v-KORALT3860 Fax"},  // driver name (fixed)
    {431, "Corvantis XJ Net PCL6"},  // driver name (fixed)
    {432, "Corvantis XJ Net PS"},  // driver name (fixed)
    {433, "Unknown paper size"},  // printer configuration: paper size
    {434, "11 x 17"},  // printer configuration: paper size
    // Controller models the local discovery accepts.
    {458, "QV-3 C450"},  // controller model the local discovery accepts (fixed)
    {459, "QV-3 C550"},  // controller model the local discovery accepts (fixed)
    // Settings and selection dialogs.
    {800, "Manual Selection"},  // title of the manual selection dialog
    {801, "Search Settings"},  // title of the settings dialogs
    {820, "Device Information"},  // local discovery dialog label
    {821, "Vandrix v-KORALT2860 PCL6"},  // driver name (fixed)
    {822, "Vandrix v-KORALT2860 PS"},  // driver name (fixed)
    {823, "Vandrix v-KORALT2860 PCL5c"},  // driver name (fixed)
    {824, "Vandrix v-KORALT3860 Series PCL6"},  // driver name (fixed)
    {825, "Vandrix v-KORALT3860 Series PS"},  // driver name (fixed)
    {826, "Vandrix v-KORALT3860 Series PCL5c"},  // driver name (fixed)
    {831, "Find v-KORALT Devices"},  // device-kind entry
    {832, "Corvantis Universal PCL6"},  // driver name (fixed)
    // local discovery, Yes/No
    {833,
     "The default printer's driver does not match the selected device. Do you "
     "want to use this device anyway?"},
    {834, "Please select exactly one device."},  // local discovery message
    {835, "Corvantis QV-3 C450 PCL6"},  // driver name (fixed)
    {836, "Corvantis QV-3 C450 PS"},  // driver name (fixed)
    {837, "Corvantis Universal PS"},  // driver name (fixed)
    // local discovery, Yes/No
    {859, "There is no default printer. Do you want to use this device "
           "anyway?"},
    {870, "IP&X Address:"},  // manual selection label
    {871, "The IPX network number must have 8 characters."},  // manual selection message
    {872, "The IPX node number must have 12 characters."},  // manual selection message
    {873, "The IPX network number must not contain spaces."},  // manual selection message
    {874, "The IPX node number must not contain spaces."},  // manual selection message
    {875, "The IPX network number must not be 00000000."},  // manual selection message
    {876, "The IPX node number must not be 000000000000."},  // manual selection message
    {877, "Find QV-3 Devices"},  // device-kind entry
    {878, "Corvantis QV-3 C550 PCL6"},  // driver name (fixed)
    {879, "Corvantis QV-3 C550 PS"},  // driver name (fixed)
    {881, "Corvantis Universal Printer"},  // driver name (fixed)
    {919, "Please turn on the search over TCP/IP or over IPX."},  // settings dialogs message
    {921, "Vandrix v-KORALT2860 PCL6 (Fax)"},  // driver name (fixed)
    {922, "Vandrix v-KORALT2860 PS (Fax)"},  // driver name (fixed)
    {923, "Vandrix v-KORALT2860 PCL5c (Fax)"},  // driver name (fixed)
    {924, "Corvantis QV-3 C450 PCL5c"},  // driver name (fixed)
    {925, "Corvantis QV-3 C450 Fax"},  // driver name (fixed)
    {926, "Corvantis QV-3 C550 PCL5c"},  // driver name (fixed)
    {927, "Corvantis QV-3 C550 Fax"},  // driver name (fixed)
    {928, "Corvantis XJ-3040 PCL6"},  // driver name (fixed)
    {929, "Corvantis XJ-3040 PS"},  // driver name (fixed)
    {930, "Corvantis Universal Fax"},  // driver name (fixed)
    // device-kind entry: the Corvantis devices (not the XJ-3040 nor the
    // QV-3); its presence picks the third family's registry root
    {931, "Corvantis Devices (not XJ, QV-3)"},
    {932, "Please choose at least one kind of device to search for."},  // settings dialogs message
    // settings dialogs radio button, greyed where TCP/IP runs on loopback alone
    {933, "No &local subnet: loopback only"},
    // discovery dialogs' status before Search (format: first, then last address)
    {934, "Press Search to find the devices of the local subnet, %s to %s."},
    {935, "Press Search to find the devices from %s to %s."},
    {964, "Corvantis QV-3 PCL6"},  // driver name (fixed)
    {965, "Corvantis QV-3 PS"},  // driver name (fixed)
    {966, "Corvantis QV-3 PCL5c"},  // driver name (fixed)
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)
