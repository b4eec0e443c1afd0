// The templates of the search and LDAP server dialogs and their pages.
#pragma once

#include <span>

#include "platform/ui/resources.h"

namespace mfd::bookmgr {

std::span<const DialogResource> SearchDialogTemplates();

}  // namespace mfd::bookmgr
