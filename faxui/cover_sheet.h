// The fax cover sheet: the texts and design chosen on the sheet pages
// ("docsticky.bin", "cover.ovl" in the fax data folder, the overlay fields
// of the private DEVMODE), and at job start the cover page's text appended
// as PCL XL to a fresh copy of the design overlay, "covertmp.ovl", which the
// rendering kit then lays over the job's first page.
//
// Title and labels are written in the printer's resident fonts, except on
// the East Asian ANSI code pages (932, 936, 950), where they are downloaded
// like the values: through glyphload's soft fonts (cover_text.h).
//
// Folders are parameters: the fax data folder and the printer-driver folder
// (where the design overlays, KVQFfxrc and glyphload lie). Paths are UTF-8.
// A missing design overlay, "docsticky.bin" or glyphload leaves the cover
// without text while the job goes on; each is traced (TRACE) so that an
// empty cover can be explained.
#pragma once

#include <string>
#include <vector>

#include "faxui/devmode.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr char kDocStickyFile[] = "docsticky.bin";
inline constexpr char kCoverOverlayFile[] = "cover.ovl";
inline constexpr char16_t kCoverJobOverlayFile[] = u"covertmp.ovl";
inline constexpr std::size_t kCoverTextCharacters = 501;  // each text's field, NUL included
inline constexpr WORD kOverlayKindFile = 3;
inline constexpr WORD kOverlayModeCover = 9;

// Results of the drawing routines.
inline constexpr int kCoverDone = 4;
inline constexpr int kCoverFailed = 3;

// The design overlay of cover type 1..3, else null.
const char* DesignOverlayName(int cover_type);

// One recipient as its cover line shows it.
struct CoverRecipient {
  bool email = false;
  std::u16string name;
  std::u16string company;
  std::u16string department;
  std::u16string number;  // fax number, or the e-mail address
};

// What one cover page is made of.
struct CCoverSheetData {
  std::vector<CoverRecipient> recipients;
  int coverType = 0;
  std::u16string coverText1;
  std::u16string noteText;
  std::u16string senderText;
  std::u16string coverText2;
  bool showSender = false;
  bool showRecipients = false;
  bool showName = false;
  bool showCompany = false;
  bool showDepartment = false;
  bool showNumber = false;
  bool showCoverText2 = false;
  std::u16string titleText;
  std::u16string label1524;
  std::u16string recipientsLabel;
  std::u16string senderLabel;
  std::u16string label1527;
  std::u16string noteLabel;
  std::u16string coverFont;
  std::u16string designFont;
  int fontIdBase = 0;
  // Where it is drawn: the ANSI code page decides resident or downloaded
  // labels and names the EUDC key; the driver folder holds glyphload and
  // KVQFfxrc.
  UINT codePage = 1252;
  std::string driverFolder;
};

// WriteDocStickyFile: at Apply. Writes the sender text and the cover note
// (each cut to 500 characters) to "docsticky.bin"; for cover type 1..3
// copies the design overlay to "cover.ovl" and points the DEVMODE at
// "covertmp.ovl", for type 0 clears the overlay fields. False when the
// folder or "docsticky.bin" cannot be written (the DEVMODE is then left
// alone).
bool WriteDocStickyFile(const std::string& fax_folder, const std::string& driver_folder,
                        std::u16string_view sender_text, std::u16string_view note_text,
                        PRIVATEDEVMODE* priv);

// FillCoverSheetData: the DEVMODE's cover fields and "docsticky.bin"'s
// texts, the titles and labels of KVQFfxrc, a random font id base and the
// ANSI code page. False (data left as it was) when "docsticky.bin" cannot
// be read.
bool FillCoverSheetData(CCoverSheetData* data, const PRIVATEDEVMODE& priv,
                        const std::string& fax_folder, const std::string& driver_folder);

// PrepareCoverOverlay: at job start. "covertmp.ovl" := "cover.ovl", then
// for a cover type other than 0 the cover text appended (pass 0; on its
// failure a fresh copy and pass 1, which skips what it cannot draw).
void PrepareCoverOverlay(const std::vector<CoverRecipient>& recipients, const PRIVATEDEVMODE& priv,
                         const std::string& fax_folder, const std::string& driver_folder);

// RenderCoverPage: title and sections appended to `path`; kCoverDone or
// kCoverFailed.
int RenderCoverPage(CCoverSheetData* data, const std::string& path, int pass);

}  // namespace mfd::faxui
