#pragma once
// Makes fontconfig see no font at all, for the tests of what happens on a machine without fonts.
#include "tests/ScratchFiles.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <string>

/// Points fontconfig at an empty configuration for the rest of the process: call it only in a
/// death test's child.
inline void UseNoFonts() {
    const std::string config =
        scratch::Write("empty-fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    FcInitReinitialize();
}
