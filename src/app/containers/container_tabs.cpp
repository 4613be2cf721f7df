#include "app/containers/container_tabs.h"

#include <utility>

#include "app/model/app_action.h"
#include "base/text.h"

namespace vexa::app {

namespace {

AppAction open_terminal_tab(session::ShellKind kind) {
  LaunchRequest request;
  request.applet = Applet::Terminal;
  request.target = LaunchTarget{std::move(kind)};
  return AppAction::Request{PageRequest::OpenTab{std::move(request)}};
}

}  // namespace

AppAction open_container_shell_tab(const std::string& name, const std::string& id) {
  return open_terminal_tab(session::ShellKind{session::ContainerShell{name, id, {}}});
}

AppAction open_container_logs_tab(const std::string& name, const std::string& id) {
  return open_terminal_tab(session::ShellKind{
      session::ContainerLogs{base::text_format(base::TextId::ContainerLogsTitle, {{"name", name}}), id}});
}

}  // namespace vexa::app
