// Browser panes on WebKitGTK: the platform's BrowserPlatform and the BrowserHost it makes. Each
// pane is a WebKitWebView placed in the window's browser layer (an overlay over the canvas) at
// its view rectangle; every pane of a host shares one WebKitNetworkSession. Signal handlers
// only post AppEvent::Browser and never change the pane map, so no WebKit call made while
// walking it can see it half-changed. UI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/model/browser_host.h"
#include "host/host_window.h"

namespace vexa::host::browser {

class WebBrowserHost;

// The user's downloads folder (XDG's), else the home folder.
std::filesystem::path default_downloads_folder();

class WebBrowserPlatform final : public app::BrowserPlatform {
 public:
  // downloads: where downloads are saved (made when the first one starts); data_folder: the
  // command line's folder for the pages' data, if it named one.
  WebBrowserPlatform(std::shared_ptr<HostWindow> window, std::filesystem::path downloads,
                     std::optional<std::filesystem::path> data_folder);
  ~WebBrowserPlatform() override;

  std::expected<std::unique_ptr<app::BrowserHost>, std::string> create_browser_host(
      app::AppEventSender events, app::BrowserOptions options, std::uint64_t host_tag) override;
  // The override, else "vexa/browser" under the user's data folder; none without one.
  std::optional<std::filesystem::path> user_data_folder(
      const std::optional<std::filesystem::path>& override_folder) override;
  void set_browser_shortcuts(std::vector<std::pair<app::KeyCombo, app::CommandId>> table) override;
  bool answer_permission_request(std::uint64_t request_id, bool allow) override;

  // What the host reaches back for.
  std::uint64_t file_permission(GObject* request, std::uint64_t pane_id);
  void deny_permissions_of(std::uint64_t pane_id);
  std::optional<app::CommandId> shortcut_for(GdkEvent* event) const;
  const std::filesystem::path& downloads_folder() const { return downloads_; }
  HostWindow& window() { return *window_; }
  void host_gone(WebBrowserHost* host);

 private:
  bool on_key(GdkEvent* event);

  std::shared_ptr<HostWindow> window_;
  std::filesystem::path downloads_;
  std::optional<std::filesystem::path> data_folder_;
  std::vector<std::pair<app::KeyCombo, app::CommandId>> shortcuts_;
  WebBrowserHost* host_ = nullptr;  // the live host, which keys are reported to
  struct Pending {
    GObject* request;  // a WebKitPermissionRequest reference
    std::uint64_t pane_id;
  };
  std::map<std::uint64_t, Pending> permissions_;
  std::uint64_t permission_counter_ = 0;
};

}  // namespace vexa::host::browser
