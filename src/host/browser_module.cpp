#include "host/browser_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace vexa::host {

namespace {

constexpr const char* kModuleName = "libvexa_webkit.so";

// Beside the program first, so that a moved build or an installed copy finds its own module;
// then where this build put it, for the test programs that live elsewhere in the build.
std::vector<std::filesystem::path> module_candidates() {
  std::vector<std::filesystem::path> out;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) out.push_back(self.parent_path() / kModuleName);
#ifdef VEXA_WEBKIT_MODULE
  out.emplace_back(VEXA_WEBKIT_MODULE);
#endif
  return out;
}

// Stands in for the module's platform until a browser is first asked for, so that starting
// the program loads none of WebKitGTK. Keys given before then are handed over on loading.
class DeferredBrowserPlatform final : public app::BrowserPlatform {
 public:
  DeferredBrowserPlatform(std::shared_ptr<HostWindow> window, std::optional<std::filesystem::path> data_folder)
      : window_(std::move(window)), data_folder_(std::move(data_folder)) {}

  std::expected<std::unique_ptr<app::BrowserHost>, std::string> create_browser_host(
      app::AppEventSender events, app::BrowserOptions options, std::uint64_t host_tag) override {
    if (auto* loaded = load()) return loaded->create_browser_host(std::move(events), std::move(options), host_tag);
    return std::unexpected(error_);
  }
  std::optional<std::filesystem::path> user_data_folder(
      const std::optional<std::filesystem::path>& override_folder) override {
    if (auto* loaded = load()) return loaded->user_data_folder(override_folder);
    return override_folder;
  }
  void set_browser_shortcuts(std::vector<std::pair<app::KeyCombo, app::CommandId>> table) override {
    if (platform_) {
      platform_->set_browser_shortcuts(std::move(table));
    } else {
      shortcuts_ = std::move(table);
    }
  }
  bool answer_permission_request(std::uint64_t request_id, bool allow) override {
    // A request comes from a pane, so only a loaded module has any.
    return platform_ && platform_->answer_permission_request(request_id, allow);
  }

 private:
  app::BrowserPlatform* load() {
    if (platform_ || !error_.empty()) return platform_.get();
    std::string reasons;
    for (const std::filesystem::path& path : module_candidates()) {
      void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        if (const char* why = ::dlerror()) reasons += std::string(reasons.empty() ? "" : "; ") + why;
        continue;
      }
      // Never closed: WebKitGTK does not support being unloaded.
      auto entry = reinterpret_cast<BrowserModuleEntry>(::dlsym(handle, kBrowserModuleEntry));
      if (entry == nullptr) {
        reasons += std::string(reasons.empty() ? "" : "; ") + path.string() + ": no entry point";
        continue;
      }
      platform_.reset(entry(window_, data_folder_));
      platform_->set_browser_shortcuts(std::move(shortcuts_));
      return platform_.get();
    }
    error_ = "the browser module could not be loaded: " + (reasons.empty() ? std::string(kModuleName) : reasons);
    std::fprintf(stderr, "vexa: %s\n", error_.c_str());
    return nullptr;
  }

  std::shared_ptr<HostWindow> window_;
  std::optional<std::filesystem::path> data_folder_;
  std::vector<std::pair<app::KeyCombo, app::CommandId>> shortcuts_;
  std::unique_ptr<app::BrowserPlatform> platform_;
  std::string error_;
};

}  // namespace

std::shared_ptr<app::BrowserPlatform> load_browser_module(const std::shared_ptr<HostWindow>& window,
                                                          const std::optional<std::filesystem::path>& data_folder) {
  return std::make_shared<DeferredBrowserPlatform>(window, data_folder);
}

}  // namespace vexa::host
