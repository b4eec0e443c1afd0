/*
 * Keeps the language library loaded from construction until DestroyWindow or the destructor,
 * whichever comes first, and writes the dialog's one text whenever WM_SHOWWINDOW arrives.
 */
#include "boxclient/connection_dialog.h"

#include "boxclient/backend_data.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/win32/module.h"

namespace {

constexpr UINT kConnectingText = 520;

}  // namespace

CConnectionDialog::CConnectionDialog(CWnd* parent)
    : CDialog(mfd::boxlib::kConnectingTemplate, parent),
      language_module_(kLangLibraryName) {}

CConnectionDialog::~CConnectionDialog() { ReleaseLanguage(); }

BOOL CConnectionDialog::Create() { return CDialog::Create(mfd::boxlib::kConnectingTemplate); }

BOOL CConnectionDialog::DestroyWindow() {
  ReleaseLanguage();
  return CDialog::DestroyWindow();
}

// Also called from the destructor, so the library is let go even when DestroyWindow was never
// called.
void CConnectionDialog::ReleaseLanguage() { language_module_.reset(); }

LRESULT CConnectionDialog::OnShowWindow(WPARAM, LPARAM) {
  // The base handling runs first and its result is what the message returns; the text and the
  // centring do not change it.
  const LRESULT result = Default();
  std::string text;
  CSHLIBBackEndData::LoadLangString(&text, kConnectingText, language_module_.get());
  SetDlgItemText(mfd::boxlib::kIdConnectingText, text);
  CenterWindow();
  return result;
}

const MessageMap* CConnectionDialog::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CConnectionDialog>(CDialog::GetMessageMap())
                                    .OnMessage(WM_SHOWWINDOW, &CConnectionDialog::OnShowWindow);
  return &map;
}
