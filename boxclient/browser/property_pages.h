// The four read-only pages of the property sheet (property_sheet.h): a
// box's, a folder's, a document's and a page's. Each fetches fresh data
// from the device as it opens, fills its fields with the QXLang texts and
// draws a picture: the box's, folder's or document's (its colour mode),
// or the page's thumbnail. A fetch that fails ends the whole sheet with 0,
// after a message except for the document page and a cancelled password.
//
// What the pages show is the selection's (box, folder, document, password),
// the browser's box at CurrentBoxIndex and PropertyPageIndex.
#pragma once

#include <span>
#include <string>

#include "boxclient/shlib_exception.h"
#include "platform/boxaccess/box_access.h"
#include "platform/ui/gdi.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/module.h"

class CSHLIBSharedLibrary;

// What the pages share: the language library (loaded with the page, freed
// with it), the labels, the fill and the picture.
class CSHLIBPropertyPage : public CPropertyPage {
 public:
  ~CSHLIBPropertyPage() override = default;

  // A picture drawn with its top-left corner at (dx, dy) from the
  // top-left corner of control `anchor`; bitmap 0: none.
  struct Picture {
    UINT bitmap = 0;
    int anchor = 0;
    int dx = 0;
    int dy = 0;
  };
  // A label's control and its text.
  struct Label {
    int control;
    UINT text;
  };

  // "%d %s": `kilobytes` with text 272 up to 9999, else the thousands with
  // text 518.
  std::string SizeText(DWORD kilobytes) const;
  // SizeText of `bytes` in started kilobytes.
  std::string DocumentSizeText(DWORD bytes) const;
  // The device (its name, else its address), text 266 and the box's name,
  // then text 266 and `folder_name` when not empty, joined by spaces.
  std::string LocationText(const std::string& box_name, const std::string& folder_name) const;

 protected:
  CSHLIBPropertyPage(UINT template_id, UINT title_text);

  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;
  virtual std::span<const Label> Labels() const = 0;
  // Fills the values; false ends the sheet (after any message).
  virtual bool Fill() = 0;
  virtual Picture PagePicture() const { return {}; }
  // Draws the page's picture into the paint DC.
  virtual void Paint(HDC dc);

  std::string Text(UINT id) const;
  void SetText(int control, const std::string& text);
  // Shows "%s\n%s\n" of text `operation` and the error's text, with text
  // 356 for a fatal error, as the browser reports errors.
  void ReportFetchError(UINT operation, CSHLIBException* error);
  void EndSheet();

 private:
  void OnPaint();

  mfd::win32::Library language_;
};

// Template 4038: the selected document.
class CDocumentProperty : public CSHLIBPropertyPage {
 public:
  explicit CDocumentProperty(CSHLIBSharedLibrary* browser);
  int colour_mode() const { return colour_mode_; }

 protected:
  std::span<const Label> Labels() const override;
  bool Fill() override;
  Picture PagePicture() const override;

 private:
  CSHLIBSharedLibrary* browser_;
  int colour_mode_ = -1;
};

// Template 4144: the box at CurrentBoxIndex, asking its password first
// when the list's selection is active and the box is protected.
class CBoxProperty : public CSHLIBPropertyPage {
 public:
  explicit CBoxProperty(CSHLIBSharedLibrary* browser);

 protected:
  std::span<const Label> Labels() const override;
  bool Fill() override;
  Picture PagePicture() const override;

 private:
  static bool AskPassword(std::string* password, void* page);

  CSHLIBSharedLibrary* browser_;
};

// Template 4145: the selected folder.
class CSHLIBFolderProperty : public CSHLIBPropertyPage {
 public:
  explicit CSHLIBFolderProperty(CSHLIBSharedLibrary* browser);

 protected:
  std::span<const Label> Labels() const override;
  bool Fill() override;
  Picture PagePicture() const override;

 private:
  CSHLIBSharedLibrary* browser_;
};

// Template 4045: page PropertyPageIndex + 1 of the selected document, with
// its thumbnail kept in "Property.bmp" of the temporary folder while the
// page lives.
class CSHLIBPageProperty : public CSHLIBPropertyPage {
 public:
  CSHLIBPageProperty();
  ~CSHLIBPageProperty() override;
  const std::string& preview_path() const { return preview_path_; }

 protected:
  std::span<const Label> Labels() const override;
  bool Fill() override;
  void Paint(HDC dc) override;

 private:
  std::string preview_path_;
};
