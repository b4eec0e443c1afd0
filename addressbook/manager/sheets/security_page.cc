// The security page's labels and the limits of its three read-only texts.

#include "addressbook/manager/sheets/security_page.h"

#include "addressbook/manager/dialog_kit/page_texts.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/data_exchange.h"

namespace mfd::bookmgr {
namespace {

constexpr UINT kTitleText = 52;
constexpr Label kLabels[] = {{1064, 42}, {1035, 17}, {1067, 43}};
struct Limit {
  int id;
  int bytes;
};
constexpr Limit kLimits[] = {{kIdSecurity1, 30}, {kIdSecurity2, 30}, {kIdSecurity3, 14}};

}  // namespace

CMNGRSecurity::CMNGRSecurity() : CPropertyPage(kSecurityTemplate), pageTitle(PageTitle(kTitleText)) {
  SetTitle(pageTitle);
}

void CMNGRSecurity::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // The page only shows: nothing is read back.
  if (dx->m_bSaveAndValidate) return;
  DDX_Text(dx, kIdSecurity3, securityText3);
  DDX_Text(dx, kIdSecurity1, securityText1);
  DDX_Text(dx, kIdSecurity2, securityText2);
}

BOOL CMNGRSecurity::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  for (const Limit& limit : kLimits) SendDlgItemMessage(limit.id, EM_LIMITTEXT, limit.bytes);
  const Language language;
  if (language) SetLabels(*this, language, kLabels);
  return TRUE;
}

}  // namespace mfd::bookmgr
