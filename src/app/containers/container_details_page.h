// ContainerDetailsPage: one container in read-only rows under General, Network, Storage and
// Use, with its shell chooser and Open Shell, Logs, Start and Stop. Details are read when the
// page opens and after every start or stop; usage once after each reading of a running one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "base/clock.h"
#include "containers/container_usage.h"
#include "machine/container_details.h"
#include "machine/container_job.h"
#include "machine/machine_snapshot.h"

namespace vexa::app {

// The details page's actions carry this in PageAction::flag.
inline constexpr std::uint8_t kDetailsPageGroup = 1;

namespace details_action {
inline constexpr std::uint8_t kOpenShell = 0;
inline constexpr std::uint8_t kChooseShell = 1;  // value: the index in kContainerShells
inline constexpr std::uint8_t kLogs = 2;
inline constexpr std::uint8_t kStart = 3;
inline constexpr std::uint8_t kStop = 4;
}  // namespace details_action

// The shells a container's tabs may start, by name and path.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kContainerShells{{
    {"sh", "/bin/sh"},
    {"bash", "/bin/bash"},
    {"zsh", "/bin/zsh"},
}};

struct DetailRow {
  std::string label;
  std::optional<std::string> section;
  std::string value;
  friend bool operator==(const DetailRow&, const DetailRow&) = default;
};

// What the rows are built from.
struct ContainerDetailsState {
  std::optional<containers::ContainerUsage> usage;
  std::shared_ptr<const machine::ContainerDetails> details;
  std::string image;  // the list row's, shown until details arrive
  std::optional<std::string> chosen_shell;
  std::optional<std::string> tab_shell;  // the one a tab of the container started, shown unless one is chosen
};

[[nodiscard]] std::vector<DetailRow> build_container_detail_rows(const ContainerDetailsState& state);
// A memory limit: TB for whole tebibytes, MB when a mebibyte bit is set, else GB.
[[nodiscard]] std::string memory_limit_text(std::uint64_t bytes);
// A processor limit in its shortest decimal form: 0.5, 1, 16.
[[nodiscard]] std::string processor_limit_text(double processors);
// The shell's name in kContainerShells; "sh" for a path outside it.
[[nodiscard]] std::string_view container_shell_name(std::string_view path);

class ContainerDetailsPage final : public Page {
 public:
  ContainerDetailsPage(const machine::ContainerRow& row, std::optional<std::string> chosen_shell,
                       std::optional<std::string> tab_shell = std::nullopt);

  std::string title() const override { return name_; }
  std::optional<std::string> subtitle() const override;
  std::optional<Banner> banner() const override { return banner_; }
  bool is_refreshing() const override;
  std::vector<FormField> form_fields() const override;
  std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  std::vector<FooterButton> buttons() const override;
  bool buttons_enabled() const override { return action_.request.empty(); }
  bool has_footer() const override { return true; }
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  AppAction open_action() override;
  AppAction on_task_result(std::optional<PageEvent>& event) override;

  // The Containers page's tick while a start or stop runs, for the elapsed time.
  void tick(base::Instant now);
  [[nodiscard]] const std::vector<DetailRow>& rows() const { return rows_; }
  [[nodiscard]] bool action_pending() const { return !action_.request.empty(); }
  // A tab of the container `id` started `shell`; whether the page is that container's and so
  // changed (another container's is not this page's).
  bool tab_shell_started(std::string_view id, std::string shell);

 private:
  static constexpr std::uint8_t kReadDetails = 0;
  static constexpr std::uint8_t kReadUsage = 1;
  static constexpr std::uint8_t kStartStop = 2;
  static constexpr std::size_t kShellRow = 1;

  [[nodiscard]] bool running() const;
  void rebuild();
  AppAction read(std::uint8_t kind, machine::ContainerJob job);
  AppAction read_details();

  ContainerDetailsState state_;
  std::string id_;
  std::string name_;
  machine::ContainerRowState row_state_ = machine::ContainerRowState::Unknown;
  std::vector<DetailRow> rows_;
  RequestSlot read_;
  RequestSlot action_;
  std::optional<Banner> banner_;
  std::optional<base::Instant> op_first_seen_;
  std::optional<base::Instant> op_last_seen_;
  bool shell_choosable_ = false;
};

}  // namespace vexa::app
