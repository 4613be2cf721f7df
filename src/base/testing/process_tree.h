// A process's descendants, and killing a whole tree of them. A signal to a process group does not
// reach them all: sshd gives each connection a session (and so a group) of its own, and the
// commands it runs for a client get theirs.
#pragma once

#include <sys/types.h>

#include <vector>

#include "base/process_table.h"

namespace vexa::test_support {

// The processes below root in the table, children and theirs, those that ended left out.
std::vector<pid_t> descendants(const std::vector<base::ProcessRecord>& table, pid_t root);

// Kills root and every descendant of it. Each is stopped first, so that none starts another or
// leaves its children to init while the tree is walked; once the whole tree stands stopped, all
// are killed, and the rest of root's group with them. Root itself is not reaped.
void kill_process_tree(pid_t root);

}  // namespace vexa::test_support
