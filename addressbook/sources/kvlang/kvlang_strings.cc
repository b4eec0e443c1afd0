// Texts of the address-book components by string id (UTF-8).

#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    // Keys of an entry in the LDAP result file.
    {1, "One-Touch"},  // key in the LDAP result file; personal page label
    {2, "Prefix"},  // key in the LDAP result file; personal page label
    {3, "First Name"},  // key in the LDAP result file; personal page label
    {4, "Last Name"},  // key in the LDAP result file; personal page label
    {5, "Suffix"},  // key in the LDAP result file; personal page label
    {6, "Display Name"},  // key in the LDAP result file; personal page label
    {7, "Company"},  // key in the LDAP result file; personal page label
    {8, "Department"},  // key in the LDAP result file; personal page label
    {9, "Fax Number 1"},  // key in the LDAP result file; personal page label
    {10, "Fax Number 2"},  // key in the LDAP result file; personal page label
    {11, "E-mail Address"},  // key in the LDAP result file; personal page label
    {12, "Notes"},  // key in the LDAP result file; personal page label
    // Contact sheet: labels of the personal page (also the LDAP keys above),
    // of the sending-options and security pages.
    {13, "Sub-address"},  // sending options: group around sub-address, SID, SEP, password
    {14, "Sub-address"},  // sending options label
    {15, "SID"},  // sending options label
    {16, "SEP"},  // sending options label
    {17, "Password"},  // sending options, security page and LDAP server label
    {18, "Options"},  // sending options group
    {19, "Line"},  // sending options group
    {20, "Transmission"},  // sending options group
    {21, "Use Sub-address and SID"},  // sending options check box
    {22, "Overseas Calls"},  // sending options check box
    {23, "Attenuation"},  // sending options check box
    {24, "Error Correction Mode"},  // sending options check box
    {25, "Short Protocol"},  // sending options check box
    {26, "Print Transmission Report"},  // sending options check box
    {27, "Line Monitor"},  // sending options check box
    {28, "Line 1"},  // sending options radio button
    {29, "Line 2"},  // sending options radio button
    {30, "Memory"},  // sending options radio button
    {31, "Direct"},  // sending options radio button
    {32, "Fax Mode"},  // sending options group
    {33, "Speed"},  // sending options group
    {34, "Image"},  // sending options group
    {35, "Resolution"},  // sending options label
    {36, "Compression"},  // sending options label
    {37, "Page Width"},  // sending options label
    {38, "G3"},  // sending options radio button
    {39, "G4"},  // sending options radio button
    {40, "Normal"},  // sending options radio button
    {41, "Fast"},  // sending options radio button
    {42, "User ID"},  // security page label
    {43, "Access Code"},  // security page label
    {45, "Group"},  // group sheet tab
    {46, "Group Information"},  // group page heading
    {48, "Group Name"},  // group page label
    {52, "Security"},  // contact sheet tab
    // Sheet captions.
    {53, "New Contact"},  // contact sheet caption; tool tip of New Contact
    {54, "Properties"},  // contact sheet caption; viewer context menu item
    {56, "New Group"},  // group sheet caption; viewer context Add menu item
    {58, "Corvantis Address Book"},  // caption of every message box
    // Display names of the books.
    {59, "Private Address Book"},  // tree node and book name
    {60, "Device Address Book"},  // tree node and book name
    {61, "MAPI Address Book"},  // tree node and book name
    {62, "Windows Address Book"},  // tree node and book name
    {63, "Search Results"},  // tree node and book name
    {66, "Import Address Book"},  // tree node and book name
    {67, "Name"},  // list column: name (viewer, group page)
    // Searchable fields of the criteria search, compared with the field name
    // a criterion carries.
    {68, "Fax Number"},  // list column and search field: fax number
    {69, "E-mail Address"},  // list column and search field: e-mail address
    {70, "Department"},  // address search result column: department
    // Prefixes and suffixes of the personal page (tab-separated).
    {79, "Jr.\tSr.\tII\tIII\tPhD"},  // personal page suffix list
    {80, "Mr.\tMrs.\tMs.\tDr.\tProf."},  // personal page prefix list
    // Contact sheet checks and manager messages.
    // contact sheet check (OK)
    {89, "The first fax number may hold only digits, spaces and the signs + - , * #."},
    // contact sheet check (OK)
    {90, "The second fax number may hold only digits, spaces and the signs + - , * #."},
    {96, "The sub-address may hold only digits and the signs * #."},  // contact sheet check (OK)
    {97, "The SID may hold only digits and the signs * #."},  // contact sheet check (OK)
    {101, "Not enough memory."},  // error box: memory or a part of the window failed
    // error box: invalid arguments, an unknown profile folder, or a manager or
    // viewer export missing
    {102, "The address book cannot go on: it was called with invalid arguments, the profile "
          "folder is unknown, or a library it needs is incomplete."},
    // Items of the resolution, compression and page-width lists.
    {105, "Standard"},  // sending options resolution row
    {106, "Fine"},  // sending options resolution row
    {107, "Super Fine"},  // sending options resolution row
    {108, "MH"},  // sending options compression row
    {109, "MR"},  // sending options compression row
    {110, "MMR"},  // sending options compression row
    {111, "A4"},  // sending options page-width row
    {112, "B4"},  // sending options page-width row
    {113, "A3"},  // sending options page-width row
    {119, "Name"},  // search and destinations column, search field: name
    {127, "&Close"},  // sheet and search dialog button: close
    {129, "Group Number"},  // group page label: group number
    {130, "Company"},  // list column and search field: company
    {131, "Please enter a group name."},  // group page check (OK)
    {139, "First Name"},  // search field
    {140, "Last Name"},  // search field
    {239, "Furigana"},  // list column and group label: furigana
    // File names of the books (contact file, group file; the search book has
    // only contacts).
    {148, "KVConDB"},  // book file name (fixed)
    {149, "KVGrpDB"},  // book file name (fixed)
    {150, "PublicConDB"},  // book file name (fixed)
    {151, "PublicGrpDB"},  // book file name (fixed)
    {152, "MapiConDB"},  // book file name (fixed)
    {153, "MapiGrpDB"},  // book file name (fixed)
    {154, "OutlookConDB"},  // book file name (fixed)
    {155, "OutlookGrpDB"},  // book file name (fixed)
    {156, "SearchConDB"},  // book file name (fixed)
    {157, "ImportConDB"},  // book file name (fixed)
    {158, "ImportGrpDB"},  // book file name (fixed)
    {198, "The sub-address cannot be made of blanks only."},  // contact or group sheet check (OK)
    {199, "The SID cannot be made of blanks only."},  // contact or group sheet check (OK)
    {200, "The first name cannot be made of blanks only."},  // contact or group sheet check (OK)
    {201, "The last name cannot be made of blanks only."},  // contact or group sheet check (OK)
    {202, "The company name cannot be made of blanks only."},  // contact or group sheet check (OK)
    // contact or group sheet check (OK)
    {203, "The department name cannot be made of blanks only."},
    // contact or group sheet check (OK)
    {204, "The first fax number cannot be made of blanks only."},
    // contact or group sheet check (OK)
    {205, "The second fax number cannot be made of blanks only."},
    // contact or group sheet check (OK)
    {206, "The e-mail address cannot be made of blanks only."},
    {207, "The SEP cannot be made of blanks only."},  // contact or group sheet check (OK)
    {208, "The password cannot be made of blanks only."},  // contact or group sheet check (OK)
    // Limits of a book.
    // error box: the book or the group is full
    {209, "The address book cannot take more: it holds 2000 contacts, or the group "
          "already has 400 members."},
    // error box: the book holds 200 groups
    {210, "The address book already holds 200 groups. No more groups can be added."},
    {230, "Personal"},  // contact sheet tab
    {231, "Sending Options"},  // contact sheet tab
    {238, "AddressBook.chm"},  // help file name (fixed)
    {255, "The group name cannot be made of blanks only."},  // contact or group sheet check (OK)
    {256, "The first fax number must hold at least one digit."},  // contact sheet check (OK)
    {257, "The second fax number must hold at least one digit."},  // contact sheet check (OK)
    {258, "Use the device's settings"},  // sending options check box
    {260, "Fax"},  // sending options group
    // Titles of the management server's discovery dialogs, and messages of
    // the device settings.
    {289, "VantglideDocMon Network Discovery"},  // title of the network discovery dialog (fixed)
    // Device Setting: a discovery dialog is open
    {290, "The device discovery dialog is already open."},
    {291, "A running device discovery was found."},  // not shown at present
    // Device Setting: the discovery service is missing
    {292, "The device discovery service is not available."},
    {294, "Members: %d"},  // group list line (format)
    {295, "VantglideDocMon Local Discovery"},  // title of the local discovery dialog (fixed)
    {312, "The display name cannot be made of blanks only."},  // contact or group sheet check (OK)
    {324, "JBIG"},  // sending options compression row
    {331, "Please enter a fax number or an e-mail address."},  // contact sheet check (OK)
    {334, "The contact database library cannot be loaded."},  // error box: contactdb missing
    {341, "The help file cannot be found."},  // error box: help file missing
    {344, "The address book file cannot be opened."},  // error box: a book file cannot be opened
    {345, "The contact cannot be stored."},  // error box: a contact was not stored
    {346, "The group cannot be stored."},  // error box: a group was not stored
    {348, "The contact cannot be read."},  // error box: a contact cannot be read
    {349, "The group's members cannot be read."},  // error box: a group's members cannot be read
    {350, "The entries cannot be deleted."},  // error box: the delete failed
    // Address search dialog, its pages, and the LDAP search and server
    // settings ("&" marks a button's Alt key).
    // address search: nothing entered
    {77, "Please enter a name, a fax number or an e-mail address."},
    {81, "Please select an entry first."},  // address search: no row or line chosen
    {114, "Data source"},  // address search label
    {115, "Simple Search"},  // address search tab
    {116, "Search Criteria"},  // address search tab
    {117, "Criteria"},  // criteria page group
    {118, "E-mail Address"},  // simple search label
    {120, "Fax Number"},  // simple search label
    {121, "Name"},  // simple search label
    {122, "Group"},  // search and destinations column: group
    {123, "&Search"},  // address search button
    {124, "S&top"},  // address search button
    {125, "&New Search"},  // address search button
    // address search button; also the viewer's context pop-up of New Contact
    // and New Group
    {126, "&Add to Address Book"},
    {128, "&Remove"},  // criteria page button; viewer context menu: Delete
    {132, "contains"},  // criteria page condition row
    {133, "is"},  // criteria page condition row
    {134, "begins with"},  // criteria page condition row
    {135, "ends with"},  // criteria page condition row
    {138, "Please enter a search value."},  // address search: no search value
    {141, "Department"},  // search field and destinations column: department
    {146, "The LDAP server cannot be reached."},  // address search: LDAP server unreachable
    {147, "Logging on to the LDAP server failed."},  // address search: LDAP logon failed
    {159, "LDAP server"},  // LDAP server page label
    {160, "Account"},  // LDAP server page label
    {161, "Server logon"},  // LDAP server page label
    {162, "Search base"},  // LDAP server page label
    {163, "Configured servers"},  // LDAP servers dialog label
    {164, "&Add"},  // LDAP servers dialog button
    // LDAP servers and destinations button: takes the chosen row off the list
    // (a destination's contact stays in its book)
    {165, "&Remove"},
    {167, "Please choose a data source."},  // address search: no data source
    {212, "No matching entries were found."},  // address search: nothing found
    {216, "Please enter the LDAP server."},  // LDAP server page check (OK)
    {217, "Please enter the account."},  // LDAP server page check (OK)
    {218, "Please enter the password."},  // LDAP server page check (OK)
    {220, "The LDAP server cannot be made of blanks only."},  // LDAP server page check (OK)
    {221, "The account cannot be made of blanks only."},  // LDAP server page check (OK)
    {222, "The password cannot be made of blanks only."},  // LDAP server page check (OK)
    {223, "The search base cannot be made of blanks only."},  // LDAP server page check (OK)
    {227, "Field"},  // criteria page label
    {228, "Condition"},  // criteria page label
    {229, "Criteria list"},  // criteria page label
    {232, "LDAP Server Settings"},  // LDAP servers dialog title
    {234, "Search"},  // address search title
    // LDAP servers dialog: 16 servers already
    {236, "16 LDAP servers are configured already. No more servers can be added."},
    {296, "Secure password"},  // LDAP server page check box
    {297, "Connection"},  // LDAP server page group
    {298, "Port"},  // LDAP server page label
    {299, "SSL"},  // LDAP server page check box
    {300, "Search"},  // LDAP options group
    {301, "Search time-out (minutes)"},  // LDAP options label
    {302, "Matches returned"},  // LDAP options label
    {303, "Server"},  // LDAP server dialog tab
    {304, "Options"},  // LDAP server dialog tab
    {305, "Please enter the port number."},  // LDAP server page check (OK)
    {306, "The port number cannot be made of blanks only."},  // LDAP server page check (OK)
    {308, "The search timed out."},  // address search: timed out
    // address search: the directory's time limit
    {309, "The directory's time limit was exceeded."},
    {310, "The port number must be a number from 1 to 65535."},  // LDAP server page check (OK)
    {320, "Too many destinations are selected."},  // destination limit box, first line
    {321, "Destination Limit"},  // caption of the destination limit box
    {322, "Please deselect"},  // destination limit box, before the excess
    {323, "destinations."},  // destination limit box, after the excess
    {338, "The directory query library cannot be loaded."},  // error box: dirquery missing
    {343, "The selection file cannot be written."},  // error box: the selection file
    {347, "The directory search failed."},  // address search: the search failed
    {353, "Please enter the number of matches returned."},  // LDAP server page check (OK)
    {355, "The number of matches returned must be from 1 to 1000."},  // LDAP server page check (OK)
    {362, "A&dd"},  // criteria page button
    {364, "LDAP Server"},  // LDAP servers dialog column
    {374, "Character set"},  // LDAP server page label
    {450, "S&elect"},  // address search button: pick the found entries
    // address search: entries already picked
    {458, "Some of the selected entries were already selected."},
    {465, "Furigana"},  // simple search label
    // address search: values too long
    {471, "The search values are too long for a directory search. Please shorten them."},
    // Section name of entry n in the LDAP result file (only %d is replaced).
    {243, "Entry %d"},  // LDAP result file section (format)
    // Progress dialog of the device address-book download.
    {357, "Cancel"},  // Cancel of the viewer's and manager's boxes
    {365, "Downloading the Device Address Book"},  // caption of the download's progress box
    // text of that progress box, over its bar and Cancel
    {366, "Downloading the contacts from the device...\n\nPlease wait."},
    // Character sets of an LDAP directory.
    {371, "UTF-8"},  // LDAP character set row
    {372, "Shift_JIS"},  // LDAP character set row
    {373, "EUC-JP"},  // LDAP character set row
    {376, "System Default"},  // LDAP character set row
    {438, "GB2312"},  // LDAP character set row
    {460, "Big5"},  // LDAP character set row
    {462, "Korean (UHC)"},  // LDAP character set row
    // Protocol and destination-kind settings.
    {342, "The settings cannot be read or stored."},  // error box: settings not read or stored
    {356, "OK"},  // OK of the viewer's boxes
    {359, "&Help"},  // Help button of the dialogs
    {390, "Protocol"},  // protocol settings group
    {391, "SNMP"},  // protocol settings radio button
    {392, "FTP"},  // protocol settings radio button
    {393, "Protocol Settings"},  // protocol settings title
    {394, "FTP Settings"},  // protocol settings group
    {395, "Primary user name"},  // FTP settings label
    {396, "Primary password"},  // FTP settings label
    {397, "Secondary user name"},  // FTP settings label
    {398, "Secondary password"},  // FTP settings label
    {399, "Please enter a primary or a secondary user name."},  // protocol settings check (OK)
    {400, "The primary user name cannot be made of blanks only."},  // protocol settings check (OK)
    {401, "The primary password cannot be made of blanks only."},  // protocol settings check (OK)
    // protocol settings check (OK)
    {402, "The secondary user name cannot be made of blanks only."},
    {403, "The secondary password cannot be made of blanks only."},  // protocol settings check (OK)
    // protocol settings check (OK)
    {430, "Please enter the primary user name for the primary password."},
    // protocol settings check (OK)
    {431, "Please enter the secondary user name for the secondary password."},
    {451, "Destination Type"},  // destination type title
    {452, "Use the found contacts'"},  // destination type group, read before its check boxes
    {453, "E-mail addresses"},  // destination type check box
    {454, "Fax numbers"},  // destination type check box
    {459, "Please choose e-mail addresses, fax numbers or both."},  // destination type check (OK)
    // Device address book over FTP.
    {211, "Please choose a device first."},  // refresh and device settings: no device chosen
    {225, "The device address is not a valid IP address."},  // device book: address refused
    // the device does not answer, or SNMP access cannot be opened
    {226, "The device cannot be reached over SNMP."},
    // device book fetch over FTP failed
    {404, "The device cannot be asked to export its address book."},
    // device book fetch over FTP failed
    {405, "The device did not finish exporting its address book."},
    {406, "The FTP server refused the password."},  // device book fetch over FTP failed
    {407, "No FTP account could log in."},  // device book fetch over FTP failed
    {408, "The address book could not be fetched over FTP."},  // device book fetch over FTP failed
    {409, "The device's FTP server cannot be reached."},  // device book fetch over FTP failed
    // Device address book over SNMP.
    // device book: no address
    {224, "The device has no address. Please set the device's address first."},
    // device book: no answer in time
    {325, "The device did not answer in time. It may be busy; please try again later."},
    // error box: reader library missing
    {339, "The device address-book reader library cannot be loaded."},
    // device book: a product line it cannot read
    {470, "This device belongs to a product line whose address book cannot be read here."},
    // Desktop address books (MAPI and Windows address book).
    // desktop book import failed
    {214, "No vCard folder or file is set for the desktop address book."},
    // desktop book import failed
    {215, "The contacts of the desktop address book cannot be handed over: the exchange "
          "file cannot be written."},
    {313, "The Windows address book cannot be read."},  // desktop book import failed
    // desktop book import failed
    {333, "The vCard files of the desktop address book cannot be read."},
    {336, "The MAPI address-book library cannot be loaded."},  // desktop book import failed
    {337, "The Windows address-book library cannot be loaded."},  // desktop book import failed
    // Address-book converter.
    {410, "Address Book Converter"},  // converter title
    {411, "Source"},  // converter group
    {412, "Source file"},  // converter label
    {413, "Machine type"},  // converter label
    {414, "Destination"},  // converter group
    {415, "Destination file"},  // converter label
    {420, "KV-MFP (Japan)"},  // converter machine type row
    {421, "KV-MFP"},  // converter machine type row
    // converter check (OK)
    {422, "Please choose an address-book backup file (.abc) or a CSV file (.csv)."},
    {423, "Please choose a restore file (.tbf) or a CSV file (.csv)."},  // converter check (OK)
    {424, "Please choose the source file."},  // converter check (OK)
    {425, "Please choose the destination file."},  // converter check (OK)
    {426, "The converter cannot be started."},  // converter check (OK)
    {427, "A CSV file cannot be converted into a restore file."},  // converter check (OK)
    {428, "A CSV file can only be converted into a CSV file."},  // converter check (OK)
    // file type of the converter and of the CSV import and export
    {432, "CSV files"},  // file type of the converter and of the CSV import and export
    {434, "Address-book backup files"},  // converter file type
    {435, "Restore files"},  // converter file type
    {439, "The address book was converted."},  // converter outcome box
    {440, "The address book could not be converted."},  // converter outcome box
    {441, "Convert"},  // converter button
    {442, "Browse..."},  // converter browse button
    {444, "Converting the address book..."},  // converting box
    {449, "The converter needs Java 1.4.2 or later."},  // converter: Java missing
    {461, "The converter program kvabc.jar is not installed."},  // converter: kvabc.jar missing
    {467, "Browse..."},  // converter browse button
    {466, "Please enter a first name or a last name."},  // contact sheet check (OK)
    {468, "The furigana must be full-width katakana."},  // furigana check
    // The viewer's file commands: CSV and vCard import and export.
    {72, "Import"},  // caption of the importing box; title of the import file box
    // importing box: detail line after 74
    {73, "Importing the CSV file into the import address book."},
    {75, "Exporting the address book to a CSV file."},  // exporting box: detail line after 74
    {76, "Export"},  // caption of the exporting box
    {144, "Please choose a file with the extension csv."},  // import: not a .csv file
    // import: CSV layout refused
    {235, "The CSV file is not in a layout the address book can read."},
    {314, "The path of the file is too long."},  // import or export: path too long
    {383, "Please choose a file with the extension vcf."},  // vCard import: not a .vcf file
    {384, "The vCard file cannot be read."},  // vCard import failed
    {385, "The vCard file cannot be written."},  // vCard export failed
    // vCard import: card refused
    {387, "The vCard has no first name, or neither a fax number nor an e-mail address."},
    {433, "All Files"},  // file type: all files
    {436, "vCard Files"},  // file type: vCard
    // vCard export: the address would not pass the address check.
    // vCard export warning
    {900, "The e-mail address was left out of the vCard file: it is not a valid address."},
    // Imports: what could not be taken over.
    // import warning
    {921, "These contacts have characters this address book cannot store and were stored with question marks (%d in all): %s"},
    // import warning
    {922, "The vCard file holds more than one contact. Only the first was imported; %d were left out."},
    // The Destinations dialog.
    {237, "One-Touch"},  // destinations column
    // destinations dialog text
    {244, "These destinations are handed to the fax. Remove the ones you do not want."},
    {351, "Destinations"},  // destinations dialog title
    // error box: destination list not written
    {910, "The destination list cannot be written. The destinations stay selected."},
    // The contact and group sheets: a typed text the book's code page cannot hold.
    // contact and group sheet check (OK)
    {920, "The text in \"%s\" has characters this address book cannot store. Please change them."},
    // Device Setting: a server the discovery dialog needs is missing.
    // Device Setting: server not registered
    {923, "The device list cannot be edited: the server %s is not registered on this computer."},
    // The viewer's window: caption, menu, columns, boxes and About texts.
    {71, "Deleting"},  // caption of the deleting box
    // wait line of the deleting box, and over the detail line of the
    // importing and exporting boxes
    {74, "Please wait..."},
    // Delete question (Yes/No) of a group
    {142, "Delete the selected group? Its contacts stay in the address book."},
    // Delete question (Yes/No) of the viewer's contacts; in a private group
    // the same command only takes them out of the group.
    {143, "Delete the selected contacts? In a group they are only removed from the group."},
    // Delete question (Yes/No) of one contact, named
    {924, "Delete \"%s\"? In a group the contact is only removed from the group."},
    // Delete question (Yes/No) of several contacts: how many, the first names
    {925, "Delete these %d contacts: %s? In a group they are only removed from the group."},
    // warning: a row's contact was deleted or changed in another window
    {926, "The contact was changed or deleted in another window. The list now shows the address book as it is."},
    {145, "Delete"},  // caption of the delete questions
    {168, "%d of %d deleted..."},  // deleting box progress (format)
    {169, "&File"},  // viewer menu bar
    {172, "&Import"},  // viewer File menu pop-up
    {173, "&Export"},  // viewer File menu pop-up
    {174, "E&xit"},  // viewer File menu
    {175, "&Edit"},  // viewer menu bar
    {178, "Select &All\tCtrl+A"},  // viewer Edit menu
    {179, "&View"},  // viewer menu bar
    {180, "&Toolbar"},  // viewer View menu
    {181, "&Status Bar"},  // viewer View menu
    {182, "Lar&ge Icons"},  // viewer View menu
    {183, "S&mall Icons"},  // viewer View menu
    {184, "&List"},  // viewer View menu
    {185, "&Details"},  // viewer View menu
    {186, "Sort &By"},  // viewer View menu pop-up
    {188, "&Email Address"},  // viewer sort menu
    {189, "&Ascending"},  // viewer sort menu
    {190, "&Descending"},  // viewer sort menu
    {191, "&Tools"},  // viewer menu bar
    {192, "&LDAP Setting..."},  // viewer Tools menu
    {193, "&Device Setting..."},  // viewer Tools menu
    {194, "&Help"},  // viewer menu bar
    {195, "&Contents and Index"},  // viewer Help menu
    {196, "&About Address Book..."},  // viewer Help menu
    {245, "New &Contact..."},  // viewer File menu
    {246, "New &Group..."},  // viewer File menu
    {247, "P&roperties"},  // viewer File menu
    {248, "&Delete\tDel"},  // viewer File menu
    {249, "&Upload"},  // viewer File menu pop-up: devices
    {250, "&Copy\tCtrl+C"},  // viewer Edit menu
    {251, "&Paste\tCtrl+V"},  // viewer Edit menu
    {252, "&Find..."},  // viewer Edit menu
    {253, "&Name"},  // viewer sort menu
    {254, "&Fax Number"},  // viewer sort menu
    // viewer window title; the single-instance check finds it
    {259, "Corvantis Address Book Viewer"},
    {307, "No device"},  // viewer device menu when no device is set
    {326, "Corvantis Address Book"},  // viewer About box line
    {327, "Version 1.0"},  // viewer About box line
    {328, "Copyright (C) Corvantis"},  // viewer About box line
    {329, "All rights reserved."},  // viewer About box line
    {332, "This program is protected by copyright law. "},  // viewer About box notice, before 360
    {352, "About Address Book"},  // viewer About box title
    {360, "Unauthorised copying is prohibited."},  // viewer About box notice, after 332
    {363, "F&urigana"},  // viewer sort menu
    {377, "&CSV File..."},  // viewer Import menu
    {378, "&vCard File..."},  // viewer Import menu
    {379, "&CSV File..."},  // viewer Export menu
    {380, "&vCard File..."},  // viewer Export menu
    {416, "C&onverting..."},  // viewer Tools menu
    {469, "Corvantis"},  // viewer About box line
    // The viewer's tree, list and context menus.
    {49, "&Contact"},  // viewer context Add menu item
    {64, "One-Touch"},  // tree node under the device book
    {65, "Contacts"},  // tree node: a book's contacts
    {176, "&Copy"},  // viewer context menu
    {177, "&Paste"},  // viewer context menu
    {187, "&Fax Number"},  // viewer context Select menu
    {197, "Se&lection"},  // viewer context menu
    {293, "&Select"},  // viewer context menu pop-up
    {335, "The address book manager library cannot be loaded."},  // error box: bookmgr missing
    {367, "Contacts:"},  // viewer status count, before the number
    {368, "Groups:"},  // viewer status count, before the number
    {369, "Members:"},  // viewer status count, before the number
    {417, "Groups"},  // tree node: a book's groups
    {370, "&E-Mail"},  // viewer context Select menu
    {386, "Export to &vCard..."},  // viewer context menu
    // The viewer's tool tips, status-bar help and start notices.
    {50, "Select Fax Number"},  // tool tip and status help
    {55, "Find"},  // tool tip: Find
    {170, "New Group"},  // tool tip: New Group
    {240, "Refresh"},  // tool tip: Refresh
    {241, "Select E-Mail Address"},  // tool tip and status help
    {242, "Selection"},  // tool tip and status help
    {262, "Creates a new contact."},  // status help of a menu item
    {263, "Creates a new group."},  // status help of a menu item
    {264, "Shows the properties of the selected entry."},  // status help of a menu item
    {265, "Deletes the selected entries."},  // status help of a menu item
    {266, "Reads the selected address book again."},  // status help of a menu item
    {267, "Imports contacts and groups from a CSV file."},  // status help of a menu item
    {268, "Exports the selected address book to a CSV file."},  // status help of a menu item
    {269, "Closes the address book."},  // status help of a menu item
    {270, "Copies the selected entries."},  // status help of a menu item
    {271, "Pastes the copied entries."},  // status help of a menu item
    {272, "Selects every entry of the list."},  // status help of a menu item
    {273, "Finds contacts."},  // status help of a menu item
    {274, "Shows or hides the toolbar."},  // status help of a menu item
    {275, "Shows or hides the status bar."},  // status help of a menu item
    {276, "Shows the entries as large icons."},  // status help of a menu item
    {277, "Shows the entries as small icons."},  // status help of a menu item
    {278, "Shows the entries in a list."},  // status help of a menu item
    {279, "Shows the entries with their details."},  // status help of a menu item
    {280, "Sorts the entries by name."},  // status help of a menu item
    {281, "Sorts the entries by fax number."},  // status help of a menu item
    {282, "Sorts the entries by e-mail address."},  // status help of a menu item
    {283, "Sorts the entries in ascending order."},  // status help of a menu item
    {284, "Sorts the entries in descending order."},  // status help of a menu item
    {285, "Sets up the LDAP servers."},  // status help of a menu item
    {286, "Sets up the devices."},  // status help of a menu item
    {287, "Opens the help."},  // status help of a menu item
    {288, "Shows the version and copyright."},  // status help of a menu item
    {311, "Sorts the entries by Furigana."},  // status help of a menu item
    // start notice of the viewer
    {330, "This printer takes no fax destinations: fax numbers cannot be picked."},
    {358, "No address book holds a contact yet."},  // start notice of the viewer
    // start notice of the viewer
    {361, "This printer takes no e-mail destinations: e-mail addresses cannot be picked."},
    {381, "Imports a contact from a vCard file."},  // status help of a menu item
    {382, "Exports the selected contact to a vCard file."},  // status help of a menu item
    {429, "Converts address books."},  // status help of a menu item
    // The address-book launcher.
    // launcher: the viewer library is missing
    {340, "The address book viewer library cannot be loaded."},
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)
