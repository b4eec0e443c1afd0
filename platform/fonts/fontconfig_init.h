// fontconfig's one-time set-up, shared by the files of this layer.
#pragma once

namespace mfd::fonts::internal {

// Loads fontconfig's configuration once per process, before any other
// fontconfig call of the layer. Thread-safe.
void EnsureFontconfig();

}  // namespace mfd::fonts::internal
