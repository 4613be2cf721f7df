// A further instance of the program for the machine's tests: it takes the machine's lock and
// holds it ("hold-lock"), or uses the machine as an instance does and leaves it when told
// ("instance" [keep]), or quits as the program does once told ("quitting"), reporting in lines
// on its standard output. Started again as the machine leaver, it is that.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "host/machine/machine_identity.h"
#include "host/machine/machine_leaver.h"
#include "host/machine/machine_lock.h"
#include "host/machine/machine_session.h"

using namespace vexa::host::machine;

int main(int argc, char** argv) {
  if (const auto left = run_machine_leaver(argc, argv)) return *left;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hold-lock") {
    auto lock = lock_machine({});
    std::cout << (lock ? "locked" : "failed") << std::endl;
    ::pause();
    return 0;
  }
  if (mode == "instance") {
    vexa::machine::MachineSettings settings;
    settings.keep_running = argc > 2 && std::string(argv[2]) == "keep";
    set_machine_settings(settings);
    auto session = machine_session();
    std::cout << (session ? "joined" : "failed") << std::endl;
    session = std::unexpected(vexa::machine::MachineError::unavailable());
    std::string line;
    std::getline(std::cin, line);
    std::cout << "stopped=" << leave_machine_at_exit() << std::endl;
    return 0;
  }
  if (mode == "quitting") {
    std::cout << (current_machine_session() ? "joined" : "failed") << std::endl;
    std::string line;
    std::getline(std::cin, line);
    close_containers_at_exit();
    return 0;
  }
  return 2;
}
