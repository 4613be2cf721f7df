// ContainerLink: the App's tie to the container machine and its pages: the platform's
// container service, made on first use; the jobs pages ask for, whose outcomes come back as
// ContainerJobResults through the page results, so each reaches the one page that holds its
// request number; engine changes; the machine's settings and the shells chosen per container;
// and the containers timer that ticks the open Containers pages once a second while one asks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/app_action.h"
#include "app/model/app_context.h"
#include "app/model/page.h"
#include "app/model/page_record.h"
#include "app/model/page_request.h"
#include "base/clock.h"
#include "machine/container_job.h"
#include "machine/container_service.h"

namespace vexa::app {

// What the container link asks of the App beyond the shared context.
class ContainerLinkActions {
 public:
  // Every open page, the application-wide stack first.
  virtual void for_each_page(const std::function<void(PageRecord&)>& visit) = 0;
  // Carries out a page's answer.
  virtual bool perform(AppAction action) = 0;
  virtual bool run_page_request(PageRequest request) = 0;
  virtual void redraw_pages() = 0;
  // The settings as saved (or kept for this run): they replace the App's.
  virtual void keep_settings(Settings settings) = 0;

 protected:
  ContainerLinkActions() = default;
  ContainerLinkActions(const ContainerLinkActions&) = default;
  ContainerLinkActions& operator=(const ContainerLinkActions&) = default;
  ~ContainerLinkActions() = default;
};

class ContainerLink {
 public:
  static constexpr base::Duration kTickInterval{1, 0};

  ContainerLink(AppContext& context, ContainerLinkActions& actions)
      : context_(context), actions_(actions) {}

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
  std::optional<base::Instant> deadline() const { return timer_; }
  std::unique_ptr<Page> open_page();
  // Saves the machine's settings, hands them to the machine and tells every Containers page.
  bool save_machine_settings(machine::MachineSettings settings);
  bool remember_container_shell(std::string id, std::string shell);
  // At quit: the engine's event stream, which has a reader thread of its own, is let go.
  void stop_watching();

 private:
  template <class Visit>
  void for_each_containers_page(Visit&& visit);
  // Runs the page requests among a page's answers.
  void run_requests(std::vector<AppAction>& answers);

  AppContext& context_;
  ContainerLinkActions& actions_;
  std::shared_ptr<machine::ContainerService> service_;
  bool asked_ = false;  // the platform was asked for the service (it may have none)
  std::optional<base::Instant> timer_;
};

}  // namespace vexa::app
