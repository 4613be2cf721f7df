// Opening the remote folder browser for a server.
#include "app/ssh/remote_files_opener.h"

#include "app/ssh/remote_folder_page.h"
#include "transport/transfer_job.h"

namespace vexa::app {

namespace {

// Whether the launch names the server whose folders the browser shows.
bool opens_remote_folder(const LaunchRequest& request) {
  // The order matters: the target must be present and hold an SshLaunch before its pointer can be
  // tested. The opener dereferences that pointer relying on this check.
  return request.applet == Applet::RemoteFiles && request.target &&
         std::holds_alternative<SshLaunch>(*request.target) && std::get<SshLaunch>(*request.target) != nullptr;
}

}  // namespace

std::shared_ptr<transport::TransferServer> transfer_server(const ssh_client::SshTarget& target, std::string label,
                                                           std::shared_ptr<transport::SshServices> services) {
  auto server = std::make_shared<transport::TransferServer>();
  server->label = std::move(label);
  // The server gets its own copy of the target, as it is shared and may outlive the launch
  // request.
  server->target = ssh_client::copy_target(target);
  server->services = std::move(services);
  server->server_id = target.server_id;
  return server;
}

PageOpener remote_folder_opener(std::shared_ptr<transport::SshServices> services, base::Clock clock) {
  return [services = std::move(services), clock = std::move(clock)](const LaunchRequest& request) -> std::unique_ptr<Page> {
    // A launch for another applet, or without services, yields no page.
    if (!opens_remote_folder(request) || !services) return nullptr;
    const ssh_client::SshTarget& target = *std::get<SshLaunch>(*request.target);
    // The label is the launch title, else the target's name, else its endpoint: an untitled launch
    // of a target named "web" shows "web".
    return std::make_unique<RemoteFolderPage>(
        transfer_server(target, request.title.value_or(target.name.value_or(ssh_client::ssh_endpoint_label(target))),
                        services),
        clock);
  };
}

}  // namespace vexa::app
