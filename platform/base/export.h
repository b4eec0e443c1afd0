// MFD_EXPORT marks a name a deliverable exports. Deliverables are built with
// hidden visibility, so only names marked here reach the dynamic symbol table,
// and callers that bind by name at run time find exactly those.
#pragma once

#define MFD_EXPORT __attribute__((visibility("default")))
