#pragma once

namespace tarsil::testing {

// Makes a folder of the process's own under TMPDIR, points TMPDIR and TEST_TMPDIR at it and
// removes it when the process exits. False (with a message) when it cannot be made.
bool enterOwnTemporaryFolder();

}  // namespace tarsil::testing
