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
    {1000, "Send"},  // tab of the fax sheet
    {1100, "Cover Sheet"},  // tab of the fax sheet
    {1200, "Sender Information"},  // tab of the fax sheet
    {1300, "About"},  // tab of the fax sheet
    // Send page: value rows.
    {1001, "Now"},  // send time row 0
    {1002, "At a set time"},  // send time row 1: the Set Time button is offered
    {1006, "Portrait"},  // orientation row
    {1007, "Landscape"},  // orientation row
    {1011, "Letter"},  // paper size row
    {1012, "Ledger"},  // paper size row
    {1013, "Legal"},  // paper size row
    {1014, "Statement"},  // paper size row
    {1015, "257 x 356 mm"},  // paper size row
    {1016, "A4"},  // paper size row
    {1017, "A3"},  // paper size row
    {1018, "A5"},  // paper size row
    {1019, "B4"},  // paper size row
    {1020, "B5"},  // paper size row
    {1021, "Folio"},  // paper size row
    {1036, "Standard (200 x 100 dpi)"},  // resolution row
    {1037, "Fine (200 x 200 dpi)"},  // resolution row
    {1038, "Super fine (200 x 400 dpi)"},  // resolution row
    {1039, "Ultra fine (400 x 400 dpi)"},  // resolution row
    {1076, "Multi-page TIFF"},  // file format row 0
    {1077, "PDF"},  // file format row 1
    // Send page: buttons and labels.
    {1046, "Set &Time..."},  // Send page button beside the scheduled time
    {1047, "&Direct Dial..."},  // Send page button: add a number or address by hand
    {1048, "&Remove"},  // Send page button: remove the chosen recipients
    // Send page button: pick recipients from the address book (Alt+A is the
    // sheet's Apply)
    {1049, "Address &Book..."},
    {1050, "Re&cipients:"},  // Send page label over the recipient list
    {1051, "Re&solution:"},  // Send page label of the resolution list
    {1052, "De&partment code:"},  // Send page label of the department code field
    {1053, "Paper si&ze:"},  // Send page label of the paper size list
    {1054, "&Orientation:"},  // Send page label of the orientation list
    {1055, "Send t&ime:"},  // Send page label of the send time list
    {1056, "Also send as a &file"},  // Send page check box: also write the fax as a file
    {1057, "Scheduled time:"},  // Send page label of the scheduled time
    {1058, "For&mat:"},  // Send page label of the file format list
    // Cover sheet page.
    {1101, "None"},  // cover sheet row
    {1102, "Standard"},  // cover sheet row
    {1103, "Formal"},  // cover sheet row
    {1104, "Modern"},  // cover sheet row
    {1111, "&Sender information"},  // Cover Sheet check box
    {1112, "Re&cipient details"},  // Cover Sheet check box: the four below
    {1113, "Na&me"},  // Cover Sheet check box under recipient details
    {1114, "C&ompany"},  // Cover Sheet check box under recipient details
    {1115, "&Department"},  // Cover Sheet check box under recipient details
    {1116, "&Fax number or address"},  // Cover Sheet check box: the number or e-mail address
    {1117, "R&eference:"},  // Cover Sheet check box before the reference field
    {1118, "Co&ver sheet:"},  // Cover Sheet label of the cover sheet list
    {1119, "Su&bject:"},  // Cover Sheet label of the subject field
    {1120, "&Note:"},  // Cover Sheet label over the note field
    {1121, "Fon&t:"},  // Cover Sheet label of the font list
    // Sender information page.
    // Sender Information label over its field
    {1201, "Sender information printed on the cover sheet:"},
    // Direct-dial dialog.
    {1400, "Direct Dial"},  // Direct Dial title
    {1401, "&E-mail address"},  // Direct Dial radio button
    {1402, "&Fax number"},  // Direct Dial radio button
    {1403, "Number:"},  // Direct Dial label of the fax number
    {1406, "Sub-address and sender ID:"},  // Direct Dial label of the two fields beside it
    {1408, "Cancel"},  // Direct Dial button
    {1613, "&Add"},  // Direct Dial button: add the recipient
    // Messages and captions.
    // caption of the field messages, of the job start's messages and of 1511
    {1505, "Fax Sending"},
    // Send page and job start: department code refused
    {1506, "The department code must be empty or five digits other than 00000."},
    // Direct Dial: fax number refused
    {1507, "The fax number may hold only digits, blanks and the signs # * + , -."},
    // Direct Dial: sender ID refused
    {1508, "The sender ID may hold only digits, blanks and the signs # *."},
    // Direct Dial: sub-address refused
    {1509, "The sub-address may hold only digits, blanks and the signs # *."},
    {1510, "The e-mail address is not valid."},  // Direct Dial: e-mail address refused
    // job start: the job monitor library is missing; the job goes on
    {1511,
     "The job monitor could not be started: its library is missing. The fax is sent "
     "without it."},
    // job start: no recipient
    {1512, "There are no recipients. Choose at least one recipient before you send."},
    {1515, "User"},  // sender name when the user has none
    // address book and Direct Dial: the device takes neither
    {1614, "This device allows neither fax nor e-mail sending."},
    // job start: Yes/No, Yes opens a discovery
    {1615, "The address of this printer's device is not known. Search the network for it now?"},
    // address book and Direct Dial: shown on the sheet while the device is asked
    {1617, "Asking the device..."},
    // Version line of the job header; also shown on the About page.
    {1516, "PC-Fax"},  // job header and message caption; first word of the version line
    {1517, "1.00"},  // version in the job header and on the About tab
    {1518, "Driver"},  // last word of the version line
    // Cover sheet designs: titles and labels.
    {1521, "FAX"},  // printed on a cover sheet design
    {1522, "Facsimile Message"},  // printed on a cover sheet design
    {1523, "Facsimile"},  // printed on a cover sheet design
    {1524, "Reference:"},  // printed on a cover sheet design
    {1525, "To:"},  // printed on a cover sheet design
    {1526, "From:"},  // printed on a cover sheet design
    {1527, "Subject:"},  // printed on a cover sheet design
    {1528, "Note:"},  // printed on a cover sheet design
    // Recipient list labels.
    {1532, "Sub-address: "},  // recipient list line: before the sub-address
    {1533, "Sender ID: "},  // recipient list line: before the sender ID
    // Cover fonts: the default and the three designs' faces.
    {1601, "Liberation Sans"},  // default cover font (fixed)
    {1602, "Liberation Serif"},  // cover design font (fixed)
    {1603, "Liberation Sans"},  // cover design font (fixed)
    {1604, "DejaVu Sans"},  // cover design font (fixed)
    // About page.
    {1605, "PC-Fax driver for networked office devices"},  // About tab line
    {1606, "Sends faxes and e-mail from any application that prints."},  // About tab line
    {1607, "PC-Fax Driver"},  // About tab line
    {1608, "Version:"},  // About tab label beside the version
    {1609, "Copyright (C) Corvantis-vesk"},  // About tab line
    {1610, "All rights reserved."},  // About tab line
    {1616, "Rendering by the printer's PCL6 kit."},  // About tab line
    // Fax data folder, bin.
    {1611, "FaxData"},  // fax data folder name (fixed)
    {1612, "Automatically Select"},  // name of the one paper bin
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)
