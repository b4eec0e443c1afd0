// The two creatable classes of mgmthost3: the printer configuration
// (printer_config.h) and the document monitor (doc_monitor.h).
#pragma once

#include "mgmthost3/doc_monitor.h"
#include "mgmthost3/printer_config.h"
