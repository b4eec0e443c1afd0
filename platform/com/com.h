// The whole COM layer in one include: interfaces and ComPtr (unknown.h),
// BSTR (bstr.h), VARIANT/SAFEARRAY/DATE (variant.h), GUID text (guid.h),
// IDispatch and dispatch tables (dispatch.h), objects and factories
// (object.h), connection points (connection_point.h), the OLE control
// interfaces and kit (ole_control.h, control_kit.h, memory_storage.h),
// registration (registrar.h), initialisation and activation (activation.h)
// and apartments (apartment.h).
#pragma once

#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/class_info.h"
#include "platform/com/connection_point.h"
#include "platform/com/control_kit.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/memory_storage.h"
#include "platform/com/object.h"
#include "platform/com/registrar.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
