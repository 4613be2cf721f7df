// ContainerLink: the App's tie to the container machine and its pages: the platform's
// container service, made on first use; the jobs pages ask for, whose outcomes come back as
// ContainerJobResults through the page results, so each reaches the one page that holds its
// request number; engine changes; the machine's settings and the shells chosen per container,
// kept in the App's settings; and the containers timer that ticks the open Containers pages once
// a second while one asks, else when a shown container's age next changes; and, for the quit question, the running containers that quitting
// stops. The pages' answers go up as commands.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/page.h"
#include "app/model/settings.h"
#include "app/model/page_requests.h"
#include "app/pages/close_prompts.h"
#include "app/pages/page_stacks.h"
#include "base/clock.h"
#include "machine/container_job.h"
#include "machine/container_service.h"

namespace vexa::app {

class ContainerLink final : public QuitContainers {
 public:
  static constexpr base::Duration kTickInterval{1, 0};
  // How long quitting waits for the machine to list its running containers.
  static constexpr base::Duration kQuitListingLimit{2, 0};

  // `settings`: the App's, which the machine's settings and the chosen shells change.
  ContainerLink(AppContext& context, Settings& settings, PageStacks& pages, AppCommands& commands)
      : context_(context), settings_(settings), pages_(pages), commands_(commands) {}

  // The platform's container service, made on first use; none without one.
  machine::ContainerService* service();
  // A job's run or cancel, as a page asks.
  bool run_job(std::uint64_t request, machine::ContainerJob job);
  bool cancel_job(std::uint64_t request);
  // The containers pages forget what they keep of containers a running machine no longer lists.
  void forget_gone_containers(const ContainerJobResult& result);
  // An engine change, refreshing every Containers page.
  void engine_changed();
  // Ticks every Containers page when the timer is due; the timer.
  void tick(base::Instant now);
  std::optional<base::Instant> deadline() const;
  std::unique_ptr<Page> open_page();
  // Saves the machine's settings, hands them to the machine and tells every Containers page.
  bool save_machine_settings(machine::MachineSettings settings);
  bool remember_container_shell(std::string id, std::string shell);
  // The session's tab started `shell`: a container shell's shows in its container's open details.
  void tab_shell_started(const Session& session, const std::string& shell);
  // At quit: the engine's event stream, which has a reader thread of its own, is let go.
  void stop_watching();
  // None to name when the machine is kept running or this instance never used it; else the
  // running containers of an open Containers page's last read, or a listing of the machine.
  std::optional<std::vector<std::string>> running_or_list(Answer answer) override;
  // Takes the outcomes of the quit's listing: whether the result was one of them.
  bool take_quit_listing(const ContainerJobResult& result);

 private:
  template <class Visit>
  void for_each_containers_page(Visit&& visit);
  // Runs the page requests among a page's answers.
  void run_requests(std::vector<AppAction>& answers);

  AppContext& context_;
  Settings& settings_;
  PageStacks& pages_;
  AppCommands& commands_;
  std::shared_ptr<machine::ContainerService> service_;
  bool asked_ = false;  // the platform was asked for the service (it may have none)
  std::optional<base::Instant> timer_;
  RequestHolder quit_listing_;
  Answer quit_answer_;
  std::optional<base::Instant> quit_deadline_;
};

}  // namespace vexa::app
