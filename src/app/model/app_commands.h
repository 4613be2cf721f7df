// AppCommands: the one sink a feature sends its AppCommand values up through (app_command.h
// says what a command is for). Apart, so that a feature's header that only holds the sink does
// not read every command.
#pragma once

namespace vexa::app {

struct AppCommand;

// The sink features send their commands up through; the App carries each out at once. UI
// thread only.
class AppCommands {
 public:
  virtual bool send(AppCommand command) = 0;

 protected:
  AppCommands() = default;
  AppCommands(const AppCommands&) = default;
  AppCommands& operator=(const AppCommands&) = default;
  ~AppCommands() = default;
};

}  // namespace vexa::app
