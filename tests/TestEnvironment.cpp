// Linked into every test program: before any test runs, XDG_CONFIG_HOME points at the build tree's
// test settings folder (OLMADRA_TEST_CONFIG_HOME), so neither the settings code nor the game
// started by a test touches the settings of the user who runs the tests.
#include <cstdlib>

namespace {

const bool kConfigHomeSet = ::setenv("XDG_CONFIG_HOME", OLMADRA_TEST_CONFIG_HOME, 1) == 0;

} // namespace
