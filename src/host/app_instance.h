// AppInstance: the program's single instance on the session bus, through GIO's GApplication
// (which opens files). The first process to start owns the name; a later start with files hands
// them to it over D-Bus and ends, and a later start without files runs a window of its own, as
// every start did before. Without a session bus each process runs alone. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "host/glib_ptr.h"

namespace vexa::host {

class AppInstance {
 public:
  using FilesHandler = std::function<void(std::vector<std::string>)>;

  // Registers the application id on the session bus.
  explicit AppInstance(const std::string& id);
  ~AppInstance();
  AppInstance(const AppInstance&) = delete;
  AppInstance& operator=(const AppInstance&) = delete;

  // Whether another process owns the id, so that files go to it.
  [[nodiscard]] bool remote() const { return remote_; }

  // The operands as absolute paths, relative ones against this process's working folder.
  [[nodiscard]] static std::vector<std::string> absolute_paths(
      const std::vector<std::string>& operands);

  // Hands the files to the owning process and waits until the message has left; whether it did.
  [[nodiscard]] bool open_in_owner(const std::vector<std::string>& paths);

  // In the owning process: files handed over from now on go to the handler, on the UI thread.
  void on_files(FilesHandler handler);

 private:
  static void opened(GApplication* application, GFile** files, gint count, const gchar* hint,
                     gpointer self);

  GObjectPtr<GApplication> application_;
  bool remote_ = false;
  FilesHandler handler_;
};

}  // namespace vexa::host
