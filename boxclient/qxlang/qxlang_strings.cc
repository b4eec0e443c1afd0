// Texts of the box browser, its TWAIN source and its launcher by number
// (UTF-8).
//
// Fixed values: 182, 186, 310, 364 and 365 are registry value names; 227,
// 228 and 304 the bare file extensions the download compares, 280 the
// separator before an extension; 359 and 360 the titles of the management
// server's local and network discovery dialogs; 36 the browser's title in
// TWAIN mode (35), by which the launcher finds it. Texts used as formats
// (378, 382, 443, 457, 458, 464, 465, 479, 530) hold exactly the conversions
// their callers pass; no other text holds one.

#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    // Window titles and buttons.
    {1, "Transferring Pages"},  // download and TWAIN progress: page line before the count is known
    {3, "Cancel"},  // Cancel of the wizard pages, the summary while it waits, the progress windows
    // browser title; caption of the save-as dialog and the overwrite question
    {6, "Document Box Browser"},
    {10, "OK"},  // OK of the About box, the summary and the property sheets
    {16, "&List"},  // View menu item and tool tip: list view
    {17, "Thumbnails"},  // tool tip: thumbnails view
    {18, "&Save..."},  // File and document menus, Save button: save the selection to files
    {19, "&Delete"},  // File and page/document menus, Delete button and tool tip
    {20, "P&roperties"},  // File and context menus, tool tip: properties of the selection
    // Document property labels.
    // property label, documents and folders: the device / box / folder path beside it
    {23, "Location:"},
    {24, "Pages:"},  // document property label: page count
    {25, "State:"},  // property label: ready or not ready (88/89)
    {26, "Stored:"},  // property label: time stored
    {27, "Protected:"},  // box property label: Yes/No of the box's password
    {29, "Document Properties"},  // title of a document's property sheet
    // Questions of the browser.
    // Delete question (Yes/No) of the pages view
    {30, "Delete the selected pages from the document? This cannot be undone."},
    // question before a transfer (TWAIN) or a save to files, Yes/No/Cancel
    {31,
     "Delete the chosen pages or documents from the box once they are transferred?\n"
     "\n"
     "Yes: transfer, then delete them from the box.\n"
     "No: transfer and keep them in the box.\n"
     "Cancel: transfer nothing."},
    {32, "&Discover Devices..."},  // Box Select menu and tool tip: open a device discovery
    // browser title in TWAIN mode; caption of its transfer question
    {35, "Document Box Browser (TWAIN)"},
    // browser title in TWAIN mode, by which the launcher finds it (fixed)
    {36, "Document Box Browser (TWAIN)"},
    {37, "&Transfer"},  // File and document menus, Transfer button in TWAIN mode
    // any allocation failure of the browser, caption 355
    {39, "There is not enough memory to carry out the command."},
    {40, "The page could not be written."},  // a page file could not be written while saving
    // the device's box list could not be read
    {51, "The boxes of the device could not be listed."},
    {52, "The box password is incorrect."},  // wrong box password (tree and wizard)
    // a box or folder could not be listed; after 526 when a delete went
    {53, "The contents of the box could not be listed."},
    {55, "Page"},  // pages view column 0: page number
    {58, "Size"},  // list column: size
    {60, "Colour"},  // folder/document column 1: colour mode
    {61, "Attribute"},  // list column: attribute of a document or page
    {64, "Resolution"},  // pages view column 2, and the page property label beside the resolution
    {66, "Pixel Size"},  // pages view column 4: pixel size
    {68, "Paper Size"},  // pages view column 5: paper size
    // list column 1 (box protection, page colour mode); document property label of the type picture
    {70, "Type"},
    {71, "Yes"},  // Yes of the overwrite question; property value
    {72, "No"},  // No of the overwrite question; property value
    {73, "Address"},  // device list dialog column: address
    {74, "Device"},  // wizard and summary label, log line: device
    // connection failed at start or device change, followed by the cause
    {75, "The connection to the device could not be opened."},
    // TWAIN identity of the data source.
    {81, "Document Box"},  // TWAIN identity: product family
    {82, "Document Box Source"},  // TWAIN identity: product name
    {83, "1.0"},  // TWAIN identity: version
    {84, "Corvantis-vesk"},  // TWAIN identity: manufacturer
    // Delete question (Yes/No) at box and folder level: every selected document is deleted
    {85, "Delete the selected documents from the box? This cannot be undone."},
    {86, "Delete"},  // caption of the delete questions
    // the property sheet could not be set up (no Cancel button)
    {87, "The properties window could not be set up."},
    {88, "Not ready"},  // property value: not ready
    {89, "Ready"},  // property value: ready
    // a thumbnail or the page preview could not be fetched
    {90, "The page picture could not be fetched from the device."},
    {93, "&Automatic Download"},  // File menu: automatic download pop-up
    {95, "Target folder"},  // wizard group, summary label, log line: target folder
    // Menus.
    {97, "&File"},  // menu bar: File
    {98, "&View"},  // menu bar: View
    {99, "&Help"},  // menu bar: Help
    {100, "&Close"},  // File menu: Close
    {101, "&Help"},  // Help menu item; Help button of the property sheets
    {102, "&Refresh"},  // View menu and tool tip: Refresh
    {103, "Refresh"},  // not shown at present
    {104, "S&hrink to Half"},  // Edit menu at set-up: shrink pages fetched later
    {107, "Box Password"},  // title of the box password dialog
    {108, "Please enter the password of the box."},  // prompt of the box password dialog
    {109, "&About..."},  // Help menu: About
    {110, "&Box Select"},  // menu bar: Box Select
    {111, "Device &Selection..."},  // Box Select menu at set-up and tool tip: choose the device
    {112, "Thumbnail &Size"},  // View menu: thumbnail size pop-up
    {113, "Page Properties"},  // title of a page's property sheet
    {114, "Select &All"},  // Edit and page menus: select every item
    {118, "minutes"},  // beside the polling interval field; after an interval not 1 (summary, log)
    {120, "Ready"},  // status pane 0 when nothing else is shown
    {121, "Shows the program's version."},  // status text of About
    {122, "Shows the version of the TWAIN source."},  // status text of About in TWAIN mode
    {124, "Document Box Browser"},  // About box: first line
    {125, "Version 1.0"},  // About box: version line, followed by 126
    {126, "Corvantis-vesk"},  // About box: maker, after the version and the copyright year
    // Settings list of the browser.
    // Edit menu, save-as and wizard check box, summary and log label (no
    // mnemonic: the log writes it as it stands)
    {141, "Shrink to Half"},
    {142, "On"},  // value of 141 in the settings list, summary and log
    {143, "Off"},  // value of 141 in the settings list, summary and log
    {144, "Reading from the device..."},  // status pane while a box, folder or pages are read
    {145, "Page "},  // download file name: before a page number
    // the management server for discovery could not be started
    {149, "The management server could not be started."},
    // the device list could not be closed when the device changed
    {151, "The settings could not be saved."},
    // ending a download's progress window failed; the run goes on (not shown at present)
    {152, "The progress window could not be closed. The download goes on."},
    {154, "Pages"},  // list column 3 of boxes, 2 of documents: page count
    // Status texts of the menu items.
    {168, "Shows the items as a list."},  // status text of List
    {169, "Shows the items as thumbnails."},  // status text of Thumbnails
    {170, "Shows the help of the browser."},  // status text of Help
    {171, "Shows the help of the TWAIN source."},  // status text of Help in TWAIN mode
    {173, "Searches the network for devices."},  // status text of Discover Devices
    // Box Select menu item once connected, and its status text: one text for both
    {174, "Device Selection"},
    {176, "Closes the browser."},  // status text of Close
    // status text of Shrink to Half
    {177, "Halves black-and-white and greyscale pages when they are fetched."},
    {180, "Name"},  // list column 0 (item names); device list dialog column 0
    // Registry value names (fixed).
    {182, "Selected Device Name"},  // registry value name (fixed)
    {183, "&Small"},  // thumbnail size menu
    {184, "&Medium"},  // thumbnail size menu
    {185, "&Large"},  // thumbnail size menu
    {186, "Last Selected View"},  // registry value name (fixed)
    {187, "Thumbnails"},  // remembered view value (fixed): thumbnails
    {188, "List"},  // remembered view value (fixed): list
    // Paper sizes.
    {189, "A3"},  // paper size: list, properties
    {190, "A4"},  // paper size: list, properties
    {191, "A5"},  // paper size: list, properties
    {192, "A6"},  // paper size: list, properties
    {193, "B4"},  // paper size: list, properties
    {194, "B5"},  // paper size: list, properties
    {195, "Letter"},  // paper size: list, properties
    {196, "Legal"},  // paper size: list, properties
    {197, "Ledger"},  // paper size: list, properties
    {198, "Executive"},  // paper size: list, properties
    {199, "Postcard"},  // paper size: list, properties
    {200, "Envelope"},  // paper size: list, properties
    {201, "Custom Size"},  // paper size: list, properties
    {202, "Other Size"},  // paper size: list, properties
    // Colour modes and attributes.
    {206, "Black and White"},  // colour mode 0: list, properties
    {207, "Greyscale"},  // colour mode 1
    {208, "Full Colour"},  // colour mode 2
    {209, "Two Colours"},  // colour mode 3
    {210, "Single Colour"},  // colour mode 10
    {211, "Scanned"},  // attribute 0: list, properties
    {212, "Copied"},  // attribute 1
    {213, "Printed"},  // attribute 2
    {214, "Received Fax"},  // attribute 10
    {215, "dpi"},  // after a resolution: list, properties
    {218, "Size:"},  // property label: file size
    {220, "Location"},  // not shown at present
    {221, "Password"},  // wizard page 1: group around the box password
    // start: no device listed, even after the discovery ran
    {222, "No device was chosen. Please choose a device in the device discovery."},
    {224, "PDF File"},  // save-as file type 3 and wizard format row 2: one PDF per document
    // save-as file type 2 and wizard format row 1: one multi-page TIFF per document
    {225, "Multi-Page TIFF File "},
    // save-as file type 1 and wizard format row 0: one TIFF file per page
    {226, "TIFF, One File per Page "},
    {227, "pdf"},  // file extension the download compares (fixed)
    {228, "tif"},  // file extension the download compares (fixed)
    {232, "Shows small thumbnails."},  // status text of Small
    {233, "Shows medium thumbnails."},  // status text of Medium
    {234, "Shows large thumbnails."},  // status text of Large
    {237, "&Edit"},  // menu bar: Edit
    {238, "&Details"},  // View menu item and tool tip: details view
    {239, "S&ort By"},  // View menu: sort pop-up
    {240, "&Name"},  // sort menu: by name (pages: by number)
    {241, "&Type"},  // sort menu: by type (colour mode, box protection)
    {242, "&Date"},  // sort menu: by date
    {243, "&Size"},  // sort menu: by size
    {244, "Shows the items with their details."},  // status text of Details
    {245, "Sorts the items by name."},  // status text of sort by name
    {246, "Sorts the items by type."},  // status text of sort by type
    {247, "Sorts the items by size."},  // status text of sort by size
    {248, "Sorts the items by date."},  // status text of sort by date
    // status text of Refresh: the box list, a box, a folder or a document's pages
    {249, "Reads what is shown from the device again."},
    {250, "Selects every item of the list."},  // status text of Select All
    {251, "Deletes the selected items."},  // status text of Delete
    {252, "Shows the properties of the selected item."},  // status text of Properties
    {253, "Saves the selected documents or pages."},  // status text of Save
    {254, "Hands the selected pages to the application."},  // status text of Transfer in TWAIN mode
    // wizard options page: polling interval empty or 0
    {255, "Please enter a polling interval of 1 to 9999 minutes."},
    {256, "Details"},  // remembered view value (fixed): details
    {258, "Automatic Download"},  // settings list of the browser: automatic download row
    {259, "Pixel size:"},  // page property label beside the pixel size
    {261, "x"},  // between width and height (list, properties)
    {262, "Preview"},  // title of the page preview
    {263, "Colour mode:"},  // page property label beside the colour mode
    {264, "Changed:"},  // property label: time changed
    // document property label: the third time the device gives, which is
    // the time of the last change (the device keeps no print time)
    {265, "Last changed:"},
    {266, "/"},  // joins device, box and folder in the location line
    // the property sheet could not be set up (no OK button)
    {267, "The properties window could not be set up."},
    {268, "Deletes the selected pages."},  // status text of Delete in the pages view
    // status text of Properties in the pages view
    {269, "Shows the properties of the selected page."},
    {272, "KB"},  // after a size in kilobytes
    {273, "Transferring the pages. Please wait..."},  // TWAIN progress: wait line
    {276, "The document could not be transferred."},  // not shown at present
    // ending a download's thread failed; the run goes on (not shown at present)
    {279, "The download could not be ended. It goes on."},
    {280, "."},  // before a file extension (fixed)
    {281, "Compression:"},  // save-as dialog: label of the compression list
    {283, "Changed"},  // list column 6 of boxes and documents: time changed
    {284, "All pages are saved in this format."},  // wizard format note under rows 0 and 2
    {285, "Protected"},  // box list column 1 and its value: protected box
    {286, "Open"},  // box list value: open box
    {288, "A4 Landscape"},  // paper size
    {289, "Statement"},  // paper size
    {290, "Folio"},  // paper size
    {292, "Stored"},  // list column 5 of boxes and documents: time stored
    {293, "Box"},  // box list: kind of every box row
    {295, "Paper size:"},  // page property label beside the paper size
    {296, "Box Properties"},  // title of a box's property sheet
    // box property label of "n of m documents"; folder property label of its document count
    {297, "Holds:"},
    {298, "Documents:"},  // box property label: document count
    {299, "Description:"},  // box property label: description
    // the box properties could not be read; password dialog with no error
    {300, "The box properties could not be read."},
    {301, "of"},  // box property capacity: used, this, total, 302
    // box capacity line after the total; folder property after its count (not 1: 531)
    {302, "documents"},
    {303, "documents"},  // box property: after the count beside 298 (not 1: 531)
    {304, "jpg"},  // file extension the download compares (fixed)
    {306, "JPEG File "},  // save-as file type 4 and wizard format row 3: JPEG or TIFF per page
    {308, "&Paper Size"},  // sort menu in the pages view: by paper size
    // Registry value name (fixed).
    {310, "Last Selected Device IP Address"},  // registry value name (fixed)
    // Error texts of the box-access codes.
    // box service disabled: at start, in the log
    {311, "The box service of the device is disabled."},
    {312, "The device offers no box service."},  // box-access error text
    {313, "The box service of the device has not been started."},  // box-access error text
    {314, "Access was denied."},  // box-access error text
    {316, "The item was not found."},  // box-access error text
    {317, "The device refused the connection."},  // box-access error text
    {318, "The item is in use."},  // box-access error text
    {319, "The operation timed out."},  // box-access error text
    {320, "There is not enough memory."},  // box-access error text
    {321, "The operation was cancelled."},  // box-access error text
    // save failed: PDF file not created or a page not added
    {323, "The PDF file could not be written."},
    // save failed: TIFF file not created or a page not added
    {325, "The TIFF file could not be written."},
    {328, "Select Device"},  // title of the device list dialog
    {329, "The network connection does not exist."},  // box-access error text; log line
    {330, "An unknown error occurred."},  // error record without a code; dialog set-up fault
    {331, "Low"},  // compression row 1 (JPEG quality 100): save-as, wizard, summary, log
    {332, "Normal"},  // compression row 0 (JPEG quality 50, the default)
    {333, "High"},  // compression row 2 (JPEG quality 15)
    // a page, folder or thumbnail could not be read (browser and TWAIN)
    {334, "The data could not be read from the device."},
    {336, "Folder Properties"},  // title of a folder's property sheet
    {337, "The operation failed."},  // box-access error text of codes without their own
    {340, "The address book viewer could not be loaded."},  // address-book launcher: viewer missing
    {341, "The pages could not be deleted."},  // pages could not be deleted
    // status pane 1 at a box: before the count, also before "loaded / total" while loading
    {342, "Items:"},
    {343, "of"},  // status pane 1 in the pages view: between chosen and shown count
    {344, "pages selected"},  // status pane 1 in the pages view: after the shown count
    {345, "Pages:"},  // status pane 1 for a document: before the page count
    // status pane 1 for a folder: before the count, also before "loaded / total" while loading
    {346, "Documents:"},
    {348, "boxbrowser.chm"},  // help file name (fixed)
    {349, "Saving..."},  // status while a save is prepared
    // status after a stopped or failed save, an ended run, a TWAIN cancel
    {350, "The download was stopped."},
    {351, "The download has finished."},  // status after a finished save or run
    {352, "The document could not be deleted."},  // a document could not be deleted
    // overwrite question (Yes, Yes to All, No, Cancel) and save-as replace question
    {353, "Do you want to replace the existing file?"},
    {354, "Please check the device and the network."},  // advice after a failed refresh
    // caption of the browser's errors and questions; start of the log's stop line
    {355, "Document Box Browser"},
    {356, "Please check the device and try again."},  // advice appended to a fatal error
    {357, "Document Box Browser "},  // About box: title, followed by 363
    {358, "Copyright"},  // About box: before the year 500
    // Titles of the management server's discovery dialogs (fixed).
    {359, "VantglideDocMon Local Discovery"},  // title of the local discovery dialog (fixed)
    {360, "VantglideDocMon Network Discovery"},  // title of the network discovery dialog (fixed)
    {361, "A device discovery is already open."},  // a discovery dialog is already open
    {363, "for Corvantis-vesk devices"},  // About box: after 357
    // Registry value names (fixed).
    {364, "Last Selected IP"},  // registry value name of the discovery's choice (fixed)
    {365, "Last Selected Name"},  // registry value name of the discovery's choice (fixed)
    {366, "Password:"},  // password dialog label
    {369, "Sorts the pages by paper size."},  // status text of sort by paper size in the pages view
    {370, "The JPEG file could not be written."},  // save failed: JPEG file
    {371, "The temporary folder could not be made."},  // temporary folder failed at start
    {372, "Automatic download started."},  // status pane 1 when a run starts
    {373, "Automatic download is in progress..."},  // status pane 1 while a run downloads
    {375, "Choose the target folder"},  // wizard: title of the folder chooser
    // wizard target page, Yes/No/Cancel
    {376,
     "The folder does not exist. Create it?\n"
     "\n"
     "Yes: create the folder.\n"
     "No: enter another folder.\n"
     "Cancel: leave the wizard."},
    {377, "Please enter a full folder path."},  // wizard target page: folder refused
    {378, "%d documents, %d pages"},  // log, summary: documents and pages done (format)
    // closing the browser during a run, OK/Cancel
    {379, "An automatic download is running. Stop it and close the browser?"},
    {380, "Automatic Download"},  // caption of 379
    // after 503 in the failure box; log stop line before 355; log and
    // summary status of a failed run
    {381, "Automatic download stopped. "},
    // status pane 1 while waiting, more than one minute to go (format)
    {382, "Next automatic download in %d minutes from box %s"},
    // Automatic-download wizard and its summary.
    {383, "< &Back"},  // wizard and summary: Back
    {384, "&Next >"},  // wizard: Next
    {385, "&Finish"},  // summary: Finish
    {387, "Box password:"},  // wizard page 1: label of the box password field
    {388, "B&rowse..."},  // wizard target page: folder chooser button
    {389, "Automatic Download Status"},  // summary caption while waiting
    {390, "Automatic Download Summary"},  // summary caption after a run
    {391, "Configuration"},  // summary group
    {392, "Box"},  // wizard, summary label, log line: box
    {393, "File format"},  // wizard group, summary label, log line: file format
    {394, "Compression"},  // summary label, log line; after the compression row
    {395, "Polling interval"},  // wizard group, summary label, log line: polling interval
    {396, "Status"},  // summary group
    {397, "Download start time"},  // summary label
    {398, "Download stop time"},  // summary label
    {399, "Documents and pages"},  // summary label, log footer
    {400, "Download size"},  // summary label, log footer
    {401, "Current status"},  // summary label
    {402, "&View Log File"},  // summary button
    {403, "Box and Password"},  // wizard page 1 caption
    {404, "Download Options"},  // wizard options page caption
    {405, "Target Folder"},  // wizard target page caption
    {406, "Image options"},  // wizard options page: compression group
    {407, "Automatic Download Settings"},  // summary caption before the run starts
    {408, ": "},  // between a label and its value
    {409, "&Start..."},  // automatic download menu: set up and start a run
    {410, "S&top"},  // automatic download menu
    {411, "S&ummary..."},  // automatic download menu
    {412, "Sets up and starts the automatic download."},  // status text of Start
    {413, "Stops the automatic download."},  // status text of Stop
    {414, "Shows the summary of the automatic download."},  // status text of Summary
    {416, "The device could not carry out the request."},  // box-access error text
    {417, "The device is not ready."},  // box-access error text
    {418, "The device serves no more connections at present."},  // box-access error text
    {419, "The device's storage is not available."},  // box-access error text
    {420, "The device did not answer in time."},  // box-access error text
    {421, "The device was not found on the network."},  // box-access error text
    {422, "The file could not be opened."},  // box-access error text
    {423, "The path is not valid."},  // box-access error text
    {424, "There is not enough space on the disk."},  // box-access error text
    {425, "The transfer failed."},  // a page fetch or a transfer failed
    // Log file lines.
    {426, "Automatic Download Log\n"},  // log header line
    {427, "Settings\n"},  // log header line
    {428, "Device address"},  // log label
    {429, "Settings saved"},  // log label
    {430, "Status"},  // log footer label
    {431, "Stop time"},  // log footer label
    {433, "Single-page TIFF"},  // log and summary: file format 1
    {434, "Multi-page TIFF"},  // log and summary: file format 2
    {435, "PDF"},  // log and summary: file format 3
    {436, "JPEG"},  // log and summary: file format 4
    // log footer and summary status once the Stop command ended the automatic
    // download (nothing else writes it)
    {437, "Stopped"},
    {438, "Failed"},  // summary status
    {439, "Waiting for the next poll"},  // summary status while a later run is due
    {441, "The folder properties could not be read."},  // the folder properties could not be read
    // a document's or page's properties could not be read
    {442, "The document properties could not be read."},
    {443, "Document Box Browser - %s"},  // browser title during a run (format)
    {444, "Yes to &All"},  // overwrite question button
    {446, "The file already exists."},  // box-access error text
    // first line of the changed-document box, before 449
    {448, "The pages shown are out of date."},
    // changed-document box; also the error text of code 20
    {449, "The document was changed on the device since it was listed. Please refresh (F5)."},
    {451, "The device cannot be reached."},  // box-access error text
    {452, "Please enter a valid file name."},  // save-as: file name empty, too long or a folder
    {454, "The path was not found."},  // box-access error text
    {457, "Automatic download started %s\n"},  // log line (format)
    {458, "%s deleted from the box\n"},  // log line (format)
    {459, "Automatic download ended.\n"},  // log line
    {464, "%s saved as %s, %s\n"},  // log line (format)
    {465, "%s page %d saved as %s, %s\n"},  // log line (format)
    // wizard options page: the polling note, four lines read as one sentence
    // wherever the interval field stands
    {470, "The box is checked for new documents"},
    {471, "once in every polling interval, and"},
    {472, "each new document is saved in the"},
    {473, "target folder."},
    {474, "Box and Password"},  // wizard banner
    {475, "Target Folder"},  // wizard banner
    {476, "Download Options"},  // wizard banner
    {477, "Summary"},  // summary banner
    // Esc in TWAIN mode: Yes/No question
    {478, "Do you want to close the browser without transferring?"},
    {479, "Page %d of %d"},  // download and TWAIN progress (format)
    {480, "Choose the file format and compression."},  // wizard banner
    {481, "Choose the box and enter its password."},  // wizard banner
    {482, "A3 Wide"},  // paper size
    {483, "SRA3"},  // paper size
    {484, "12 x 18"},  // paper size
    {485, "8K"},  // paper size
    {486, "16K"},  // paper size
    {487, "Foolscap"},  // paper size
    {488, "Government Letter"},  // paper size
    {489, "Government Legal"},  // paper size
    {490, "Invoice"},  // paper size
    {491, "Model"},  // device list dialog column
    {492, "Location"},  // device list dialog column
    {493, "Oficio"},  // paper size
    {494, "Quarto"},  // paper size
    {495, "Index Card"},  // paper size
    // wizard format note under row 1
    {496, "One TIFF per document; received faxes per page, scans and copies as JPEG."},
    // wizard format note under row 3
    {497, "One file per page: JPEG for scanned and copied pages, TIFF for the others."},
    // retry notice, followed on the next line by the cause
    {498, "Automatic download has met an error and will try again."},
    {499, "The device reports two boxes numbered 0."},  // box-access error text
    {500, "2026"},  // About box: copyright year
    {501, "The device has no document boxes."},  // box-access error text
    {502, "failed"},  // log: a file that failed
    // failure box of a run, followed by 381
    {503, "The automatic download met an error; see the log file. "},
    {504, "Retrying the automatic download.\n"},  // log line
    {505, "Folders"},  // wizard banner
    {506, "Folder"},  // wizard folders page: group
    {507, "Folder"},  // wizard folders page: label
    {508, "Folders"},  // wizard folders page caption
    {509, "Choose the folders to download from."},  // wizard folders page banner
    {510, "Delete after download"},  // wizard group, summary label, log line
    {511, "Yes"},  // wizard check box; summary and log value
    {512, "Documents are deleted from the box once they are saved."},  // wizard note
    {513, "&Advanced..."},  // wizard page 1 button
    // wizard page 1 note: Finish lists the whole box for the first run
    {514, "First run: all documents; later runs: new ones only."},
    {515, "The path is too long."},  // wizard target page and log: path too long
    {516, "The device gives no time information."},  // wizard and log: the device gives no time
    {517, "No"},  // summary and log value
    {518, "MB"},  // after a size in megabytes
    {519, "The device's account restrictions apply."},  // box-access error text
    {520, "Connecting to the device. Please wait..."},  // connecting box, at every connection
    {521, "All rights reserved."},  // About box: last line
    // box-access error text: a document past the writers' size limit
    {522, "A size limit was reached: the document is larger than the setting "
          "BOX_DOCUMENT_MAX_BYTES allows."},
    // download: a failed download kept the pages that arrived; the file's path follows
    {523, "The download did not complete. This file holds only the pages that arrived:"},
    // download: a failed download left the existing file as it was; its path follows
    {524, "The download did not complete. The existing file was kept as it was and the pages "
          "that arrived were not saved:"},
    // box-access error text: a file name the system code page cannot hold
    {525, "The file name has characters that the system's code page cannot hold."},
    // delete: documents went, but the box could not be listed again; 53 and
    // the cause follow (documents), or 527 (pages)
    {526, "Deleting has finished."},
    {527, "The page list could not be read again."},  // after 526: the pages view not reloaded
    {528, "Ready:"},  // document property label: Yes/No of the document's ready state
    {529, "minute"},  // after a polling interval of 1 (summary, log)
    // status pane 1 while waiting, one minute to go (format)
    {530, "Next automatic download in %d minute from box %s"},
    {531, "document"},  // box and folder properties: after a count of 1
    // wizard target page: folder refused (format: the folder, then the reason)
    {532, "The folder path %s is longer than 256 characters."},
    {533, "The folder path %s leaves no room for the box's folders: with the longest folder name "
          "it is longer than 256 characters."},
    {534, "The folder %s cannot be used: %s."},
    {535, "The folder %s could not be created: %s."},
    // download: the writer found another user's file at the name instead of
    // the one it wrote; the file's path follows
    {536, "Another user replaced the file while it was saved. The downloaded pages are not in "
          "this file, and the download could not keep them:"},
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)
