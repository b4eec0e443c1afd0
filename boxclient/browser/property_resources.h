// The templates of the four property pages (box 4144, folder 4145,
// document 4038, page 4045) and the pictures the box, folder and document
// pages draw. The texts are placeholders: the pages set QXLang texts when
// they open.
#pragma once

#include <span>

#include "platform/ui/resources.h"

namespace mfd::boxlib {

inline constexpr UINT kDocumentPropertyTemplate = 4038;
inline constexpr UINT kBoxPropertyTemplate = 4144;
inline constexpr UINT kFolderPropertyTemplate = 4145;
inline constexpr UINT kPagePropertyTemplate = 4045;

// The pictures, 32 x 32 on the transparent magenta: a document by colour
// mode (0, 1, 2, 3, 10), an open and a protected box, a folder.
inline constexpr UINT kDocumentMode0Bitmap = 4277;
inline constexpr UINT kDocumentMode1Bitmap = 4102;
inline constexpr UINT kDocumentMode2Bitmap = 4280;
inline constexpr UINT kDocumentMode3Bitmap = 4103;
inline constexpr UINT kDocumentMode10Bitmap = 4108;
inline constexpr UINT kOpenBoxBitmap = 4151;
inline constexpr UINT kProtectedBoxBitmap = 4152;
inline constexpr UINT kFolderBitmap = 4153;

// Controls the pages share: the pictures' anchors, a box's or folder's name.
inline constexpr int kIdDocumentAnchor = 4119;  // also the folder page's
inline constexpr int kIdBoxAnchor = 4124;
inline constexpr int kIdItemName = 32811;
// Document page.
inline constexpr int kIdDocumentName = 4078;
inline constexpr int kIdDocumentLocation = 4093;
inline constexpr int kIdDocumentSize = 4094;
inline constexpr int kIdDocumentPages = 4095;
inline constexpr int kIdDocumentState = 4096;
inline constexpr int kIdDocumentColour = 4092;
inline constexpr int kIdDocumentStored = 4041;
inline constexpr int kIdDocumentChanged = 4097;
inline constexpr int kIdDocumentPrinted = 4098;
inline constexpr int kIdDocumentAttribute = 32816;
// Box page.
inline constexpr int kIdBoxCapacity = 32812;
inline constexpr int kIdBoxSize = 32813;
inline constexpr int kIdBoxCount = 32814;
inline constexpr int kIdBoxText = 4072;
inline constexpr int kIdBoxState = 32816;
inline constexpr int kIdBoxCreated = 4066;
inline constexpr int kIdBoxChanged = 4068;
inline constexpr int kIdBoxProtected = 4070;
// Folder page.
inline constexpr int kIdFolderLocation = 32812;
inline constexpr int kIdFolderDocuments = 32813;
inline constexpr int kIdFolderState = 32814;
inline constexpr int kIdFolderCreated = 4041;
inline constexpr int kIdFolderChanged = 32816;
// Page page: the values and the group box below the preview.
inline constexpr int kIdPageColour = 4102;
inline constexpr int kIdPageResolution = 4103;
inline constexpr int kIdPageDimensions = 4085;
inline constexpr int kIdPagePaper = 4086;
inline constexpr int kIdPageSize = 4087;
inline constexpr int kIdPageGroup = 4145;

std::span<const DialogResource> PropertyDialogTable();
std::span<const BitmapResource> PropertyBitmapTable();

}  // namespace mfd::boxlib
