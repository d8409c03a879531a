#pragma once
// The display settings of settings.toml and the shell's device choice: what the device dialog
// chose is kept, and a start puts it back where the catalogue still offers it.
#include "settings/Settings.h"
#include "shell/DeviceCatalog.h"
#include "shell/DeviceChoice.h"

/// Copies the device the choice runs into display: full screen or not, the adapter, the reference
/// device, the full-screen mode, the multisample type and vertical sync of the current half.
void KeepDeviceChoice(const DeviceChoice& choice, DisplaySettings* display);

/// Puts display's device type, full-screen mode, multisample type and vertical sync into both
/// halves of choice, each only where the catalogue offers it with the half's formats (a value
/// that does not fit leaves the half's own). The adapter stays the one the choice has.
void ApplyDeviceSettings(const DisplaySettings& display, DeviceChoice* choice);
