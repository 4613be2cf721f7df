// The start-up check of the text system: the primary family must resolve before the first
// frame; without it the program shows why and ends with status 1.
#pragma once

#include <future>

namespace vexa::host::text {

// Starts looking for "Cascadia Mono" or fontconfig's monospace match on a thread of its own:
// fontconfig's first load takes milliseconds that the toolkit's start can run beside.
std::future<bool> look_for_primary_family();

// Writes why to standard error, shows it in a message box when a display can be opened, and
// ends the process with exit status 1.
[[noreturn]] void report_missing_primary_family();

}  // namespace vexa::host::text
