// Texts of the fax driver's user interface by string id (UTF-8).
//
// Fixed values: 1011 to 1021 name the papers of the DEVMODE's paper table
// in its order; 1601 to 1604 are TrueType faces the system installs (the
// default cover font and the faces of the three cover designs); 1611 is a
// folder name; 1516, 1518 and 1517 make the version line of the job header
// and hold no blank of their own beyond what it shows.

#include <iterator>

#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    // Page titles.
    {1000, "Send"},
    {1100, "Cover Sheet"},
    {1200, "Sender Information"},
    {1300, "About"},
    // Send page: value rows.
    {1001, "Now"},
    {1002, "At a set time"},
    {1006, "Portrait"},
    {1007, "Landscape"},
    {1011, "Letter"},
    {1012, "Ledger"},
    {1013, "Legal"},
    {1014, "Statement"},
    {1015, "257 x 356 mm"},
    {1016, "A4"},
    {1017, "A3"},
    {1018, "A5"},
    {1019, "B4"},
    {1020, "B5"},
    {1021, "Folio"},
    {1036, "Standard (200 x 100 dpi)"},
    {1037, "Fine (200 x 200 dpi)"},
    {1038, "Super fine (200 x 400 dpi)"},
    {1039, "Ultra fine (400 x 400 dpi)"},
    {1076, "Multi-page TIFF"},
    {1077, "PDF"},
    // Send page: buttons and labels.
    {1046, "Set &Time..."},
    {1047, "&Direct Dial..."},
    {1048, "&Remove"},
    {1049, "&Address Book..."},
    {1050, "&Recipients:"},
    {1051, "Re&solution:"},
    {1052, "De&partment code:"},
    {1053, "Pa&per size:"},
    {1054, "&Orientation:"},
    {1055, "Send t&ime:"},
    {1056, "Also send as a &file"},
    {1057, "Scheduled time:"},
    {1058, "Fo&rmat:"},
    // Cover sheet page.
    {1101, "None"},
    {1102, "Standard"},
    {1103, "Formal"},
    {1104, "Modern"},
    {1111, "&Sender information"},
    {1112, "Re&cipient details"},
    {1113, "&Name"},
    {1114, "C&ompany"},
    {1115, "&Department"},
    {1116, "&Fax number"},
    {1117, "R&eference:"},
    {1118, "Co&ver sheet:"},
    {1119, "&Subject:"},
    {1120, "No&te:"},
    {1121, "Fon&t:"},
    // Sender information page.
    {1201, "Sender information printed on the cover sheet:"},
    // Direct-dial dialog.
    {1400, "Direct Dial"},
    {1401, "&E-mail address"},
    {1402, "&Fax number"},
    {1403, "Number:"},
    {1406, "Sub-address and sender ID:"},
    {1408, "Cancel"},
    {1613, "&Add"},
    // Messages and captions.
    {1505, "Input Error"},
    {1506, "The department code must be five digits other than 00000."},
    {1507, "The fax number may hold only digits, blanks and the signs # * + , -."},
    {1508, "The sender ID may hold only digits, blanks and the signs # *."},
    {1509, "The sub-address may hold only digits, blanks and the signs # *."},
    {1510, "The e-mail address is not valid."},
    {1511, "The job monitor could not be started: its library is missing."},
    {1512, "There are no recipients. Choose at least one recipient before you send."},
    {1515, "User"},
    {1614, "This device allows neither fax nor e-mail sending."},
    {1615, "The address of this printer's device is not known. Search the network for it now?"},
    // Version line of the job header; also shown on the About page.
    {1516, "PC-Fax"},
    {1517, "1.00"},
    {1518, "Driver"},
    // Cover sheet designs: titles and labels.
    {1521, "FAX"},
    {1522, "Facsimile Message"},
    {1523, "Facsimile"},
    {1524, "Reference:"},
    {1525, "To:"},
    {1526, "From:"},
    {1527, "Subject:"},
    {1528, "Note:"},
    // Recipient list labels.
    {1532, "Sub-address: "},
    {1533, "Sender ID: "},
    // Cover fonts: the default and the three designs' faces.
    {1601, "Liberation Sans"},
    {1602, "Liberation Serif"},
    {1603, "Liberation Sans"},
    {1604, "DejaVu Sans"},
    // About page.
    {1605, "PC-Fax driver for networked office devices"},
    {1606, "Sends faxes and e-mail from any application that prints."},
    {1607, "PC-Fax Driver"},
    {1608, "Version:"},
    {1609, "Copyright (C) Corvantis-vesk"},
    {1610, "All rights reserved."},
    {1616, "Rendering by the printer's PCL6 kit."},
    // Fax data folder, bin.
    {1611, "FaxData"},
    {1612, "Automatically Select"},
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)
