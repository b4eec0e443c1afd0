// Resource, control, command and text ids of the address-book viewer.
#pragma once

#include "platform/ui/ui_types.h"

namespace mfd::bookview {

// Templates.
inline constexpr UINT kMainTemplate = 3000;
inline constexpr UINT kDeletingTemplate = 3022;
inline constexpr UINT kAboutTemplate = 3024;
inline constexpr UINT kImportingTemplate = 3017;
inline constexpr UINT kExportingTemplate = 3021;
inline constexpr UINT kDestinationsTemplate = 3033;

// Menu, accelerators, tool bar (and its bitmap).
inline constexpr UINT kMainMenu = 3006;
inline constexpr UINT kAccelerators = 3006;
inline constexpr UINT kToolBar = 3006;

// Bitmaps and icons.
inline constexpr UINT kLargeListBitmap = 3025;
inline constexpr UINT kSmallListBitmap = 3040;
inline constexpr UINT kSeveralRowsBitmap = 3041;  // the drag picture of several rows
inline constexpr UINT kAboutPictureBitmap = 3049;
inline constexpr UINT kAboutBannerBitmap = 3050;
inline constexpr UINT kBookIcon = 3043;
inline constexpr UINT kDeviceIcon = 3010;
inline constexpr UINT kFolderIcon = 3044;

// Controls of the main window.
inline constexpr int kIdTree = 3000;
inline constexpr int kIdList = 3001;
inline constexpr int kIdTopLine = 3026;
inline constexpr int kIdSplitter = 3027;
// The line shown where the splitter goes while it is dragged.
inline constexpr int kIdSplitterTracker = 3090;
inline constexpr int kIdStatusBar = 2121;
inline constexpr int kIdToolBar = 19879;

// Controls of the About dialog and the Deleting box.
inline constexpr int kIdAboutProduct = 3019;
inline constexpr int kIdAboutVersion = 3020;
inline constexpr int kIdAboutCopyright = 3021;
inline constexpr int kIdAboutRights = 3022;
inline constexpr int kIdAboutPicture = 3024;
inline constexpr int kIdAboutNotice = 3025;
inline constexpr int kIdAboutVendor = 3028;
inline constexpr int kIdAboutExtra = 3023;
inline constexpr int kIdDeletingMessage = 3009;
// Controls of the CSV import and export boxes.
inline constexpr int kIdImportingIcon = 3002;
inline constexpr int kIdImportingText = 3003;
inline constexpr int kIdImportingProgress = 3004;
inline constexpr int kIdExportingIcon = 3005;
inline constexpr int kIdExportingText = 3006;
inline constexpr int kIdExportingProgress = 3007;

// Controls of the Destinations dialog.
inline constexpr int kIdDestinationsText = 3017;
inline constexpr int kIdDestinationsList = 3015;
inline constexpr int kIdDestinationsRemove = 3016;
inline constexpr int kIdDestinationsHelp = 9;

// Commands.
inline constexpr UINT kCmdNewContact = 32771;
inline constexpr UINT kCmdNewGroup = 32772;
inline constexpr UINT kCmdProperties = 32773;
inline constexpr UINT kCmdDelete = 32774;
inline constexpr UINT kCmdRefresh = 32775;
inline constexpr UINT kCmdPaste = 32778;
inline constexpr UINT kCmdCopy = 32780;
inline constexpr UINT kCmdSelectAll = 32781;
inline constexpr UINT kCmdFind = 32782;
inline constexpr UINT kCmdExit = 32783;
inline constexpr UINT kCmdViewStatusBar = 32784;
inline constexpr UINT kCmdLargeIcons = 32785;
inline constexpr UINT kCmdSmallIcons = 32786;
inline constexpr UINT kCmdListStyle = 32787;
inline constexpr UINT kCmdDetails = 32788;
inline constexpr UINT kCmdSortName = 32789;
inline constexpr UINT kCmdSortFax = 32790;
inline constexpr UINT kCmdSortEmail = 32791;
inline constexpr UINT kCmdSortAscending = 32792;
inline constexpr UINT kCmdSortDescending = 32793;
inline constexpr UINT kCmdLdapSetting = 32794;
inline constexpr UINT kCmdDeviceSetting = 32795;
inline constexpr UINT kCmdAbout = 32797;
inline constexpr UINT kCmdSelectFax = 32807;
inline constexpr UINT kCmdSelectMail = 32808;
inline constexpr UINT kCmdSelection = 32809;
inline constexpr UINT kCmdSortFurigana = 32830;
inline constexpr UINT kCmdImportCsv = 32835;
inline constexpr UINT kCmdImportVCard = 32836;
inline constexpr UINT kCmdExportCsv = 32837;
inline constexpr UINT kCmdExportVCard = 32838;
inline constexpr UINT kCmdProtocolSetting = 32839;
inline constexpr UINT kCmdConverting = 32840;
inline constexpr UINT kCmdFirstDevice = 32841;
inline constexpr UINT kCmdLastDevice = 32904;  // 64 devices can be chosen
inline constexpr UINT kCmdViewToolBar = 59392;
inline constexpr UINT kCmdHelpContents = 57667;

// Tool bar buttons by index.
inline constexpr int kButtonPaste = 3;
inline constexpr int kButtonSelectFax = 8;
inline constexpr int kButtonSelectMail = 9;
inline constexpr int kButtonSelection = 10;

// The splitter's notification code.
inline constexpr UINT kSplitterMoved = 1025;

// Texts of the language library.
inline constexpr UINT kTextCaption = 58;
inline constexpr UINT kTextGroupsFolder = 417;  // the tree's folder of a book's groups
inline constexpr UINT kTextNoMemory = 101;      // also: a folder or window part failed
inline constexpr UINT kTextNoProfile = 102;
inline constexpr UINT kTextSnmpUnavailable = 226;
inline constexpr UINT kTextHelpFile = 238;
inline constexpr UINT kTextSectionFormat = 243;
inline constexpr UINT kTextWindowTitle = 259;
inline constexpr UINT kTextNoDevice = 307;
inline constexpr UINT kTextNoContactDb = 334;
inline constexpr UINT kTextHelpMissing = 341;
inline constexpr UINT kTextSelectionFile = 344;
inline constexpr UINT kTextNoManager = 335;
inline constexpr UINT kTextSettingsFailed = 342;
inline constexpr UINT kTextSelectionWrite = 343;
inline constexpr UINT kTextContactCount = 367;
inline constexpr UINT kTextGroupCount = 368;
inline constexpr UINT kTextMemberCount = 369;
inline constexpr UINT kTextExportVCard = 386;
inline constexpr UINT kTextDestinationListFailed = 910;

// Texts of the contact and group commands.
inline constexpr UINT kTextAskDeleteGroup = 142;
inline constexpr UINT kTextAskDeleteContacts = 143;
inline constexpr UINT kTextAskDeleteContact = 924;          // %s: the contact's name
inline constexpr UINT kTextAskDeleteNamedContacts = 925;    // %d: how many, %s: the first names
inline constexpr UINT kTextRowOutOfDate = 926;  // a row's contact was changed elsewhere
inline constexpr UINT kTextDeleteCaption = 145;
inline constexpr UINT kTextDeleteProgress = 168;  // a format of two integers: done, total
inline constexpr UINT kTextBookFull = 209;        // 2000 contacts, or 400 members
inline constexpr UINT kTextGroupsFull = 210;
inline constexpr UINT kTextBookNotOpened = 344;
inline constexpr UINT kTextContactNotStored = 345;
inline constexpr UINT kTextGroupNotStored = 346;
inline constexpr UINT kTextContactNotRead = 348;
inline constexpr UINT kTextGroupNotRead = 349;
inline constexpr UINT kTextNotDeleted = 350;

// The File menu's place in the menu bar and the device submenu's in it.
inline constexpr int kFilePosition = 0;
inline constexpr int kDeviceMenuPosition = 6;

// Context menus of the tree and the list, and the File menu's Export popup.
inline constexpr UINT kTreeContextMenu = 3009;
inline constexpr UINT kListContextMenu = 3023;
inline constexpr UINT kExportPosition = 9;

}  // namespace mfd::bookview
