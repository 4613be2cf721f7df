#include "app/pages/launches.h"
#include "app/model/app_command.h"
#include "app/model/platform_services.h"

#include <string>
#include <utility>
#include <variant>

#include "app/model/settings_ini.h"
#include "session/launch_labels.h"

namespace vexa::app {

namespace {

bool is_local_shell(const LaunchRequest& request) {
  if (!request.target) return false;
  const auto* shell = std::get_if<session::ShellKind>(&*request.target);
  return shell != nullptr && !std::holds_alternative<session::ContainerShell>(*shell) &&
         !std::holds_alternative<session::ContainerLogs>(*shell);
}

// The applets that are pages rather than sessions.
bool is_page_applet(Applet applet) {
  switch (applet) {
    case Applet::Home:
    case Applet::RemoteFiles:
    case Applet::Browser:
    case Applet::Terminal:
    case Applet::Containers:
      return false;
    default:
      return true;
  }
}

}  // namespace

bool Launches::launch(LaunchRequest request) {
  const Settings& settings = settings_;
  if (auto* kind = request.target ? std::get_if<session::ShellKind>(&*request.target) : nullptr) {
    // A container shell without a shell of its own starts the one chosen for that container.
    if (auto* container = std::get_if<session::ContainerShell>(kind);
        container && container->shell.empty()) {
      if (const auto chosen = settings.container_shells.find(container->id);
          chosen != settings.container_shells.end()) {
        container->shell = chosen->second;
      }
    }
  }
  if (is_local_shell(request)) {
    std::string label = session::session_kind_label(std::get<session::ShellKind>(*request.target));
    if (settings.last_shell != label && storable_setting("last-shell", label)) {
      settings_.last_shell = std::move(label);
      // A failed save leaves the choice for this run; the next change tries again.
      (void)context_.platform().preferences_store().save(settings_);
    }
  }
  // Pages open by being pushed; a page applet is never placed as a session.
  if (is_page_applet(request.applet)) {
    const auto opener = openers_.find(request.applet);
    if (opener == openers_.end()) return false;
    std::unique_ptr<Page> page = opener->second(request);
    return page != nullptr && context_.push_page(std::move(page));
  }
  return commands_.send(AppCommand::OpenSession{std::move(request)});
}

void Launches::set_opener(Applet applet, PageOpener opener) {
  openers_.insert_or_assign(applet, std::move(opener));
}

std::unique_ptr<Page> Launches::open_page(const LaunchRequest& request) const {
  const auto opener = openers_.find(request.applet);
  if (opener == openers_.end()) return nullptr;
  return opener->second(request);
}

std::vector<LauncherEntry> Launches::openable(std::vector<LauncherEntry> entries) const {
  // A page no opener is registered for would open nothing: its entry is not offered.
  std::erase_if(entries, [&](const LauncherEntry& entry) {
    if (!entry.request) return false;
    const Applet applet = entry.request->applet;
    return applet != Applet::Terminal && applet != Applet::Browser && !has_opener(applet);
  });
  return entries;
}

}  // namespace vexa::app
