/*
 * Carries the cover's texts from the settings side to the print job and draws them on the chosen
 * design. WriteDocStickyFile stores sender and note text in the fax folder, points the private
 * mode at the job's overlay and puts a copy of the design there. PrepareCoverOverlay later reads
 * those texts and the mode back, makes the job's overlay from that design copy and has
 * RenderCoverPage draw on it. If the first pass fails, a second one starts from a fresh copy with
 * the fallback cover font. Within a pass, title and sections are drawn top to bottom by one
 * CoverPage, which keeps the vertical position.
 */
#include "faxui/cover_sheet.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "faxui/cover_text.h"
#include "faxui/job_monitor.h"
#include "faxui/recipient_files.h"
#include "platform/win32/module.h"
#include "platform/win32/private_file.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::faxui {
namespace {

// Two fixed fields of UTF-16 text, sender first and note in the second half; the writer and the
// reader both rely on this split.
constexpr std::size_t kDocStickySize = 2 * kCoverTextCharacters * sizeof(char16_t);
// 16 MiB, the size limit given for reading an overlay into memory.
constexpr std::size_t kOverlayLimit = std::size_t{16} << 20;
constexpr int kSectionTop = 786;
constexpr int kSectionGap = 125;
constexpr int kTitleCentre = 2362;
constexpr int kLabelX = 300;
constexpr int kLabelHeight = 140;
constexpr float kLabelCharSize = 116.0f;
constexpr int kValueX = 450;
constexpr int kValueHeight = 120;
constexpr float kValueCharSize = 100.0f;
constexpr char16_t kValueMeasureFace[] = u"Times New Roman";
constexpr char kValueResidentFont[] = "TimesNewRmn     ";
constexpr UINT kFallbackCoverFontString = 1601;
// In the order of the `labels` array in FillCoverSheetData, which pairs the two by index.
constexpr UINT kLabelStrings[] = {1524, 1525, 1526, 1527, 1528};

// Title and labels of one cover design.
struct Design {
  const char* overlay;
  UINT title_string;
  // String naming the design's face. The title's width is measured in it, and it is also the face
  // downloaded when the resident fonts are not used.
  UINT font_string;
  int title_height;
  std::uint8_t title_pitch_and_family;
  bool title_italic;
  bool title_underline;
  // Used when the title is printed in a resident font; a downloaded title is measured in the
  // design's own face instead.
  const char16_t* title_measure_face;
  const char* title_resident_font;
  float title_char_size;
  int title_line;
  const char16_t* label_measure_face;
  const char* label_resident_font;
  bool label_bold;
  bool label_italic;
};

// Indexed by cover type less one: type 1 is KVQFfxst.ovl, type 3 is KVQFfxpr.ovl. The resident
// font names are padded with spaces to 16 characters, with the style letters at the end, so keep
// that width when editing them.
constexpr Design kDesigns[] = {
    {"KVQFfxst.ovl", 1521, 1602, 300, 1, false, false, u"Arial", "Arial         Bd", 250.0f, 580,
     u"Arial", "Arial           ", false, false},
    {"KVQFfxbu.ovl", 1523, 1603, 240, 18, false, true, u"Times New Roman Bold",
     "TimesNewRmn   Bd", 200.0f, 617, u"Times New Roman Bold", "TimesNewRmn   Bd", true, false},
    {"KVQFfxpr.ovl", 1522, 1604, 180, 1, true, false, u"Courier Bold Italic", "Courier     BdIt",
     150.0f, 520, u"Courier Italic", "Courier       It", false, true},
};

// Null for type 0 and for anything above 3, which callers treat as having no design; this also
// keeps a stray value from the mode from indexing past the table.
const Design* DesignOf(int cover_type) {
  return cover_type >= 1 && cover_type <= 3 ? &kDesigns[cover_type - 1] : nullptr;
}

bool DownloadsLabels(UINT code_page) {
  // The Windows code pages for Japanese, Simplified Chinese and Traditional Chinese text.
  return code_page == 932 || code_page == 936 || code_page == 950;
}

std::string Join(const std::string& folder, std::string_view file) {
  return (std::filesystem::path(folder) / file).string();
}

// A packed UTF-16 field of `capacity` characters up to its NUL.
std::u16string Field(const void* at, std::size_t capacity) {
  // Copied out bytewise because a packed field may not be aligned for char16_t. The string's own
  // terminator bounds the search for a NUL, so a field filled to the last character is kept whole.
  std::u16string text(capacity, u'\0');
  std::memcpy(text.data(), at, capacity * sizeof(char16_t));
  text.resize(std::u16string_view(text.c_str()).size());
  return text;
}

// Keeps one character free, so the field ends in a NUL, and overwrites the rest with zeros so
// nothing of an earlier value remains. With a capacity of 4, "abcd" is stored as "abc" and a NUL.
void PutField(void* at, std::size_t capacity, std::u16string_view text) {
  std::u16string padded(text.substr(0, capacity - 1));
  padded.resize(capacity, u'\0');
  std::memcpy(at, padded.data(), capacity * sizeof(char16_t));
}

// Copies an overlay whole; the copy is a plain file of the user's.
bool CopyOverlay(const std::string& from, const std::string& to) {
  // The source is read completely before the target is touched, so a failed read leaves an older
  // target as it was; PrepareCoverOverlay removes it in that case.
  Result<std::string> bytes = win32::ReadRegularFile(from, kOverlayLimit);
  if (!bytes.ok()) {
    Trace("cover page: cannot read %s: %s", from.c_str(), bytes.error().message.c_str());
    return false;
  }
  Result<void> written = win32::WritePrivateFile(to, *bytes);
  if (!written.ok()) {
    Trace("cover page: cannot write %s: %s", to.c_str(), written.error().message.c_str());
    return false;
  }
  return true;
}

// Empty when the library is not loaded or has no such string, so a missing text does not stop the
// caller.
std::u16string Text(const win32::Library& library, UINT id) {
  if (!library) return {};
  return win32::Utf8ToUtf16(win32::LoadStringText(library.get(), id).value_or(""));
}

// The item a label or the title starts from: resident, or downloaded in
// the design's face on the East Asian code pages.
COVERTEXTITEM DesignItem(const CCoverSheetData& data, const std::string& path) {
  COVERTEXTITEM item;
  item.kind = data.coverType;
  item.outputPath = path;
  item.codePage = data.codePage;
  if (DownloadsLabels(data.codePage)) {
    item.download = true;
    item.downloadFace = data.designFont;
    // The cover values use the base id. A design face that differs from the cover font needs an id
    // of its own, the base plus 3; the same face shares the base. With base 100, labels in another
    // face get 103.
    item.fontId = data.designFont != data.coverFont ? data.fontIdBase + 3 : data.fontIdBase;
  }
  return item;
}

COVERTEXTITEM TitleItem(const CCoverSheetData& data, const Design& design, const std::string& path) {
  COVERTEXTITEM item = DesignItem(data, path);
  item.text = data.titleText;
  item.measureFace = item.download ? data.designFont : design.title_measure_face;
  item.residentFont = design.title_resident_font;
  item.height = design.title_height;
  item.charSize = design.title_char_size;
  item.pitchAndFamily = design.title_pitch_and_family;
  item.rule = true;
  item.bold = true;
  item.italic = design.title_italic;
  item.underline = design.title_underline;
  // The title is centred by hand: the item takes a left edge, so half the measured width is taken
  // off the centre. A width of 1000 starts at 2362 - 500 = 1862.
  const int width = MeasureText(data.designFont, design.title_height, true, design.title_italic,
                                design.title_pitch_and_family, data.titleText);
  item.x = kTitleCentre - width / 2;
  return item;
}

// Draws one pass of the page. It holds references to the data, design, path and downloader, so
// these must outlive it. `y_` is the shared position: labels, values and gaps move down from it,
// so the order of calls is the order on the page.
class CoverPage {
 public:
  CoverPage(const CCoverSheetData& data, const Design& design, const std::string& path,
            const FontDownloader& downloader, int pass)
      : data_(data), design_(design), path_(path), downloader_(downloader), pass_(pass) {}

  bool Title() {
    COVERTEXTITEM item = TitleItem(data_, design_, path_);
    // A position of its own, so that drawing the title does not shift where the sections begin.
    int y = design_.title_line;
    return DrawCoverTextItem(&item, &y, downloader_, pass_) == kCoverDone;
  }

  bool Label(std::u16string_view text) {
    COVERTEXTITEM item = DesignItem(data_, path_);
    item.text = text;
    if (!item.download) item.measureFace = design_.label_measure_face;
    else item.measureFace = data_.designFont;
    item.residentFont = design_.label_resident_font;
    item.height = kLabelHeight;
    item.charSize = kLabelCharSize;
    item.x = kLabelX;
    item.bold = design_.label_bold;
    item.italic = design_.label_italic;
    return DrawCoverTextItem(&item, &y_, downloader_, pass_) == kCoverDone;
  }

  // Set in the user's cover font, downloaded on any code page, unlike labels, which may use a
  // resident font. On the second pass that font is the fallback put into the data by
  // RenderCoverPage.
  bool Value(std::u16string_view text) {
    COVERTEXTITEM item;
    item.kind = data_.coverType;
    item.text = text;
    item.measureFace = kValueMeasureFace;
    item.residentFont = kValueResidentFont;
    item.downloadFace = data_.coverFont;
    item.height = kValueHeight;
    item.charSize = kValueCharSize;
    item.x = kValueX;
    item.outputPath = path_;
    item.download = true;
    item.fontId = data_.fontIdBase;
    item.codePage = data_.codePage;
    // Takes the position by pointer, so the drawing itself can move it as well as the steps added
    // around it.
    return DrawCoverTextItem(&item, &y_, downloader_, pass_) == kCoverDone;
  }

  // A label, its value a line below, then the gap (unless it ends the page).
  bool Section(std::u16string_view label, std::u16string_view value, bool gap = true) {
    if (!Label(label)) return false;
    y_ += kCoverLineStep;
    if (!Value(value)) return false;
    if (gap) y_ += kSectionGap;
    return true;
  }

  // WriteRecipientBlock: one line per recipient whose chosen fields are
  // not all empty.
  bool Recipients() {
    for (const CoverRecipient& r : data_.recipients) {
      std::u16string line;
      const std::pair<bool, const std::u16string*> fields[] = {{data_.showName, &r.name},
                                                              {data_.showCompany, &r.company},
                                                              {data_.showDepartment, &r.department},
                                                              {data_.showNumber, &r.number}};
      for (const auto& [shown, text] : fields) {
        if (!shown || text->empty()) continue;
        // The separator goes in only after a first field, so empty or hidden fields leave no stray
        // slash: name N, no company and number 123 give "N / 123".
        if (!line.empty()) line += u" / ";
        line += *text;
      }
      if (line.empty()) continue;
      // Steps down before drawing, so the first recipient lands below the label; a recipient with
      // an empty line is skipped above and takes no space.
      y_ += kCoverLineStep;
      if (!Value(line)) return false;
    }
    return true;
  }

  // Stops at the first item that fails, so the caller can start again on a fresh overlay. The
  // second cover text, the recipients and the sender depend on their flags, while the first cover
  // text and the note are drawn when not empty.
  bool Sections() {
    if (data_.showCoverText2 && !Section(data_.label1524 + u" ", data_.coverText2)) return false;
    if (data_.showRecipients) {
      // Not a Section, because the value is a list of lines; with no recipients the label and the
      // gap still take their place.
      if (!Label(data_.recipientsLabel) || !Recipients()) return false;
      y_ += kSectionGap;
    }
    if (data_.showSender && !Section(data_.senderLabel, data_.senderText)) return false;
    if (!data_.coverText1.empty() && !Section(data_.label1527, data_.coverText1)) return false;
    if (!data_.noteText.empty() && !Section(data_.noteLabel, data_.noteText, false)) return false;
    return true;
  }

 private:
  const CCoverSheetData& data_;
  const Design& design_;
  const std::string& path_;
  const FontDownloader& downloader_;
  const int pass_;
  int y_ = kSectionTop;
};

}  // namespace

const char* DesignOverlayName(int cover_type) {
  const Design* design = DesignOf(cover_type);
  return design != nullptr ? design->overlay : nullptr;
}

bool WriteDocStickyFile(const std::string& fax_folder, const std::string& driver_folder,
                        std::u16string_view sender_text, std::u16string_view note_text,
                        PRIVATEDEVMODE* priv) {
  // The mode is changed only after the texts are on disk, so a failure up to that point returns
  // with `priv` untouched.
  if (!CreateFolderPath(fax_folder)) return false;
  std::string bytes(kDocStickySize, '\0');
  PutField(bytes.data(), kCoverTextCharacters, sender_text);
  PutField(bytes.data() + kDocStickySize / 2, kCoverTextCharacters, note_text);
  const std::string sticky = Join(fax_folder, kDocStickyFile);
  if (Result<void> written = win32::WritePrivateFile(sticky, bytes); !written.ok()) {
    Trace("cover page: cannot write %s: %s", sticky.c_str(), written.error().message.c_str());
    return false;
  }
  auto* bytes_of = reinterpret_cast<std::uint8_t*>(priv);
  const Design* design = DesignOf(priv->CoverType);
  // No design means no overlay: the fields are cleared so that the mode does not keep naming an
  // earlier one. The texts have been saved, so this is still a success.
  if (design == nullptr) {
    priv->OverlayKind = 0;
    std::memset(bytes_of + offsetof(PRIVATEDEVMODE, OverlayFile), 0, sizeof priv->OverlayFile);
    priv->OverlayOn = 0;
    return true;
  }
  priv->OverlayKind = kOverlayKindFile;
  // Names the job's overlay, not the design copy written below; PrepareCoverOverlay makes the one
  // from the other.
  PutField(bytes_of + offsetof(PRIVATEDEVMODE, OverlayFile), std::size(priv->OverlayFile),
           kCoverJobOverlayFile);
  CopyOverlay(Join(driver_folder, design->overlay), Join(fax_folder, kCoverOverlayFile));
  priv->OverlayOn = 1;
  priv->OverlayMode = kOverlayModeCover;
  return true;
}

bool FillCoverSheetData(CCoverSheetData* data, const PRIVATEDEVMODE& priv,
                        const std::string& fax_folder, const std::string& driver_folder) {
  const std::string sticky = Join(fax_folder, kDocStickyFile);
  Result<std::string> texts = win32::ReadRegularFile(sticky, kDocStickySize);
  if (!texts.ok()) {
    Trace("cover page: cannot read %s (%s): the cover has no text", sticky.c_str(),
          texts.error().message.c_str());
    return false;
  }
  // A short file is padded with zeros, so both halves can be read at their fixed offsets and the
  // absent part comes out as empty text.
  texts->resize(kDocStickySize, '\0');
  const auto* at = reinterpret_cast<const std::uint8_t*>(&priv);
  data->senderText = Field(texts->data(), kCoverTextCharacters);
  data->noteText = Field(texts->data() + kDocStickySize / 2, kCoverTextCharacters);
  data->coverType = priv.CoverType;
  data->coverText1 = Field(at + offsetof(PRIVATEDEVMODE, CoverText1), std::size(priv.CoverText1));
  data->coverText2 = Field(at + offsetof(PRIVATEDEVMODE, CoverText2), std::size(priv.CoverText2));
  data->coverFont = Field(at + offsetof(PRIVATEDEVMODE, CoverFont), std::size(priv.CoverFont));
  DWORD flags[7];
  // The order is that of the cover page's option boxes. Flags 3 to 6 choose the fields of a
  // recipient's line and matter only when flag 0 shows the recipients.
  std::memcpy(flags, at + offsetof(PRIVATEDEVMODE, CoverFlags), sizeof flags);
  data->showRecipients = flags[0] != 0;
  data->showSender = flags[1] != 0;
  data->showCoverText2 = flags[2] != 0;
  data->showName = flags[3] != 0;
  data->showCompany = flags[4] != 0;
  data->showDepartment = flags[5] != 0;
  data->showNumber = flags[6] != 0;
  // Windows' rand() range, so that the four font ids never overflow.
  data->fontIdBase = std::rand() % 32768;
  // Decides through DownloadsLabels whether title and labels are downloaded or resident.
  data->codePage = GetACP();
  data->driverFolder = driver_folder;
  const win32::Library resources(Join(driver_folder, kResourceLibrary));
  if (!resources) {
    Trace("cover page: %s not loaded: no title or labels", kResourceLibrary);
    // Still a success: the user's texts are in place, and title and labels are left unset.
    return true;
  }
  if (const Design* design = DesignOf(data->coverType)) {
    data->titleText = Text(resources, design->title_string);
    data->designFont = Text(resources, design->font_string);
  }
  std::u16string* labels[] = {&data->label1524, &data->recipientsLabel, &data->senderLabel,
                              &data->label1527, &data->noteLabel};
  for (std::size_t i = 0; i < std::size(labels); ++i) *labels[i] = Text(resources, kLabelStrings[i]);
  return true;
}

int RenderCoverPage(CCoverSheetData* data, const std::string& path, int pass) {
  const Design* design = DesignOf(data->coverType);
  if (design == nullptr) return kCoverFailed;
  // The second pass swaps the chosen cover font for the fallback face, in the caller's data.
  // Without the resource library there is no fallback name, so the pass fails before drawing.
  if (pass == 1) {
    const win32::Library resources(Join(data->driverFolder, kResourceLibrary));
    if (!resources) return kCoverFailed;
    data->coverFont = Text(resources, kFallbackCoverFontString);
  }
  const std::optional<FontDownloader> downloader = FontDownloader::Load(data->driverFolder);
  if (!downloader) {
    Trace("cover page: glyphload or one of its exports missing in %s: the cover has no text",
          data->driverFolder.c_str());
    return kCoverFailed;
  }
  CoverPage page(*data, *design, path, *downloader, pass);
  const bool done = page.Title() && page.Sections();
  // Removes the whole range of four ids, base to base plus 3, whether the drawing succeeded or
  // not, so no font of this page stays loaded.
  for (int id = data->fontIdBase; id <= data->fontIdBase + 3; ++id) downloader->RemoveFont(id);
  return done ? kCoverDone : kCoverFailed;
}

void PrepareCoverOverlay(const std::vector<CoverRecipient>& recipients, const PRIVATEDEVMODE& priv,
                         const std::string& fax_folder, const std::string& driver_folder) {
  CCoverSheetData data;
  FillCoverSheetData(&data, priv, fax_folder, driver_folder);
  // Set separately, since the recipients come from the caller and not from the mode or the stored
  // texts.
  data.recipients = recipients;
  const std::string overlay = Join(fax_folder, kCoverOverlayFile);
  const std::string job_overlay = Join(fax_folder, win32::Utf16ToUtf8(kCoverJobOverlayFile));
  if (!CopyOverlay(overlay, job_overlay)) {
    // Never add this job's text to an earlier job's page.
    std::error_code error;
    // This overload reports through the error code instead of throwing, and a file that is not
    // there is no error.
    std::filesystem::remove(job_overlay, error);
    return;
  }
  // Type 0 has no design to draw on, so the second pass is not tried either.
  if (data.coverType == 0) return;
  if (RenderCoverPage(&data, job_overlay, 0) != kCoverFailed) return;
  // The failed pass may have left part of its text on the overlay, so the second pass needs a
  // fresh copy or its text would land on top of that.
  if (!CopyOverlay(overlay, job_overlay)) return;
  RenderCoverPage(&data, job_overlay, 1);
}

}  // namespace mfd::faxui
