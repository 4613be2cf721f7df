// Shell commands run by tests to set up and check what they drive.
#pragma once

#include <string>

namespace vexa::test_support {

// Runs a shell command; its exit status, or -1 when it did not exit normally.
int run(const std::string& command);

// Runs a shell command; its standard output.
std::string run_command(const std::string& command);

}  // namespace vexa::test_support
