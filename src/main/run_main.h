// run_main: the start of the process, in order: command line, the text system's primary font
// check, the main window with its icon, then the window loop until the program ends.
#pragma once

#include "main/driver.h"

namespace vexa::main {

// The process exit status. `start` builds the App on the first resume.
int run_main(int argc, char** argv, Driver::StartApp start = app::start_app);

}  // namespace vexa::main
