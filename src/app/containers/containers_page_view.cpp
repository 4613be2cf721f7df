// What the Containers page shows: rows of each tab, the status line, badge, banner, empty texts,
// footer buttons and row menus, all computed afresh from the page's state.
#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/containers/containers_page.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "containers/container_status_text.h"
#include "transport/remote_files_text.h"

namespace vexa::app {

namespace {

using base::TextId;
namespace act = containers_action;

// Stands between two parts and never leads a line: the helpers below add it only after text that
// is already there.
constexpr std::string_view kDot = " \u00b7 ";

// The arg is zero except for a signal's index, set in item_menu. The last two fields stay zero
// here, while editor_action in the list editor fills them with its form flag and a choice index
// under the same family tag.
PageAction page_action(std::uint8_t code, std::uint8_t arg = 0) {
  return PageAction{kContainersFamily, code, arg, 0, 0};
}

std::string line(TextId id, std::size_t index) { return std::string(base::text_line(id, index)); }
std::string ui_text(TextId id) { return base::text_string(id); }

// Takes the singular text for exactly one, so a count of 0 gets the plural. The "count" argument
// goes to the plural text alone; the arguments in `more` reach both.
std::string counted(std::size_t count, TextId one, TextId many,
                    std::initializer_list<base::TextArg> more = {}) {
  if (count == 1) return base::text_format(one, more);
  std::vector<base::TextArg> args(more);
  // Named, so the digits outlive the text_format call whether or not the argument copies them.
  const std::string number = std::to_string(count);
  args.push_back({"count", number});
  return base::text_format(many, std::span<const base::TextArg>(args));
}

// Compares b with the room left above a, which cannot wrap, and stops at the maximum. With a at 5
// below the maximum and b = 10, 10 > 5 gives the maximum instead of 4.
std::uint64_t add_saturated(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::string image_reference(const machine::ImageRow& image) { return image.name ? *image.name : image.id; }

// The second a row's age is counted from: a running container's start, an exited one's end;
// none for a row that keeps the listing's text.
std::optional<std::int64_t> age_origin(const machine::ContainerRow& row) {
  // A start of 0 or less counts as unknown, and the row then keeps the listing's text.
  if (row.state == machine::ContainerRowState::Running && row.started > 0) return row.started;
  // The exit code is part of the condition because container_detail reads *row.exit_code whenever
  // an exited row has an origin. Dropping the check here would make it read an empty optional
  // there.
  if (row.state == machine::ContainerRowState::Exited && row.exited > 0 && row.exit_code) return row.exited;
  return std::nullopt;
}

// `now` is in seconds since 1970: a running or exited container's age is counted from its start
// or its end, so it advances between listings.
std::string container_detail(const machine::ContainerRow& row, const std::map<std::string, std::int64_t>& sizes,
                             std::int64_t now) {
  // Builds up to three parts: the image's name, the state or age, and the size written when one
  // was counted.
  std::string detail(machine::image_preset_name(row.image));
  detail += kDot;
  if (!age_origin(row)) {
    // Without a status from the listing, the state's number picks the label line, so the label
    // lines must stay in the order of ContainerRowState.
    detail += row.status ? *row.status : line(TextId::ContainerStateLabels, static_cast<std::size_t>(row.state));
  } else if (row.state == machine::ContainerRowState::Running) {
    detail += containers::container_status_text("running", 0, row.started, 0, now);
  } else {
    // Only an exited row with an end time and an exit code gets here, since age_origin gives a
    // value for no other state but Running.
    detail += containers::container_status_text("exited", *row.exit_code, 0, row.exited, now);
  }
  // Sizes are looked up by container id, not by row position. A container without a counted size
  // shows no size part, which differs from a counted size of zero.
  if (const auto size = sizes.find(row.id); size != sizes.end()) {
    detail += kDot;
    // A negative size is raised to 0 before the cast; -1 would otherwise turn into the largest
    // 64-bit number.
    detail += base::text_format(TextId::SizeWritten,
                                {{"size", transport::format_byte_size(static_cast<std::uint64_t>(
                                              std::max<std::int64_t>(size->second, 0)))}});
  }
  return detail;
}

std::string network_detail(const machine::NetworkRow& row) {
  std::string detail = row.driver;
  const auto add = [&](std::string_view part) {
    // A network with an empty driver name starts with its first subnet and no dot before it.
    if (!detail.empty()) detail += kDot;
    detail += part;
  };
  for (const std::string& subnet : row.subnets) add(subnet);
  if (row.enable_ipv6) add(base::text(TextId::Ipv6));
  if (row.internal) add(base::text(TextId::NoWayOut));
  return detail;
}

// Cuts off instead of rounding, so 0.999 gives 99 and 100 appears only once the fraction reaches
// 1.
std::uint32_t percent_of(float fraction) {
  const double percent = std::trunc(static_cast<double>(fraction) * 100.0);
  // Written as a negation so that NaN, which fails every comparison, also gives 0 along with
  // negative fractions.
  if (!(percent > 0)) return 0;
  // The bound is tested before the cast because converting a double too large for 32 bits is
  // undefined. Nothing caps the result at 100: a fraction of 1.5 gives 150.
  return percent >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max()
                                 : static_cast<std::uint32_t>(percent);
}

}  // namespace

// Counts in steps of 1024 starting from MB, so 1,610,612,736 bytes are 1536 MB and come out as
// "1.5 GB". Less than one MB is still given in MB: 524,288 bytes are "0.5 MB".
std::string machine_size_text(std::uint64_t bytes) {
  // The views cover whole literals, so data() ends in the zero byte that %s needs. A view of part
  // of a longer string would not.
  static constexpr std::array<std::string_view, 4> kUnits{"MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1'048'576.0;
  std::size_t unit = 0;
  // Stops at the last unit, which keeps the index inside kUnits. The largest 64-bit count is about
  // 16384 PB, which also fits the buffer with room to spare.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char buffer[48];
  // One decimal below 10, none from 10 up. The value is floored first because printf rounds: 9.96
  // would print as "10.0", while floor(99.6) / 10 prints as "9.9".
  if (value < 10) {
    std::snprintf(buffer, sizeof buffer, "%.1f %s", std::floor(value * 10) / 10, kUnits[unit].data());
  } else {
    std::snprintf(buffer, sizeof buffer, "%.0f %s", std::floor(value), kUnits[unit].data());
  }
  return buffer;
}

// True implies that there is a snapshot, and summary_line and buttons rely on this when they read
// snapshot_ without a test of their own.
bool ContainersPage::machine_running() const {
  return snapshot_ && std::holds_alternative<machine::machine_states::Running>(snapshot_->state);
}

// Covers work started from this page. Work reported by the listing is snapshot_->busy, which
// callers test separately.
bool ContainersPage::busy() const { return starting_machine_ || creating_machine_ || job_.payload.has_value(); }

bool ContainersPage::building() const {
  return job_.payload && std::holds_alternative<job_descriptors::Build>(*job_.payload);
}

// Gives null without a snapshot, without a row, or for a row past the end, as when the list got
// shorter. The pointer leads into snapshot_, so it must not be kept past a change of the snapshot.
const machine::ContainerRow* ContainersPage::container_at(std::optional<std::size_t> row) const {
  if (!snapshot_ || !row || *row >= snapshot_->containers.size()) return nullptr;
  return &snapshot_->containers[*row];
}

std::string ContainersPage::title() const { return ui_text(TextId::ContainersTitle); }

// Shared by the tab labels and the limit in select_tab, so a tab that has a label can also be
// selected.
constexpr std::size_t kShownTabs = 5;

std::vector<std::string> ContainersPage::tabs() const {
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < kShownTabs; ++i) labels.push_back(line(TextId::ContainersTabLabels, i));
  return labels;
}

// An index past the end selects the last tab: 9 becomes 4.
void ContainersPage::select_tab(std::size_t index) {
  tab_ = static_cast<ContainersTab>(std::min(index, kShownTabs - 1));
}

// Finds the earliest second at which some row's age text changes, or none when no row has a
// counted age. The duration helper works on elapsed seconds, so its answer is added back to the
// origin: for a start at 1000 and now = 1030 it is given 30, and an answer of 31 means the text
// changes at 1031.
std::optional<std::int64_t> ContainersPage::next_age_change(std::int64_t now) const {
  if (!snapshot_) return std::nullopt;
  std::optional<std::int64_t> next;
  for (const machine::ContainerRow& row : snapshot_->containers) {
    const std::optional<std::int64_t> origin = age_origin(row);
    if (!origin) continue;
    const std::int64_t change = *origin + containers::human_duration_change(now - *origin);
    if (!next || change < *next) next = change;
  }
  return next;
}

// Takes the tab as an argument instead of reading tab_, so that tab_items can build the rows of
// tabs that are not open. The result is empty without a snapshot and for the Machine tab, which
// has a form instead of rows.
std::vector<ListItem> ContainersPage::rows_of(ContainersTab tab) const {
  std::vector<ListItem> rows;
  if (!snapshot_) return rows;
  // The clock gives milliseconds, while the row times are in seconds. It is read once, so all rows
  // are aged against the same moment.
  const std::int64_t now = base::wall_clock_now(clock_).millis_since_epoch / 1000;
  switch (tab) {
    case ContainersTab::Containers:
      rows.reserve(snapshot_->containers.size());
      for (const machine::ContainerRow& row : snapshot_->containers) {
        rows.push_back({row.name, container_detail(row, written_sizes_, now), std::nullopt});
      }
      break;
    case ContainersTab::Images:
      rows.reserve(snapshot_->images.size());
      for (const machine::ImageRow& image : snapshot_->images) {
        const std::string reference = image_reference(image);
        std::string title(machine::image_preset_name(reference));
        std::string size = transport::format_byte_size(image.size);
        // When the preset name replaces the reference as title, the reference moves into the
        // detail before the size; otherwise the size stands alone, so the reference is not shown
        // twice. This has to be decided before title is moved into the row below.
        std::string detail = title != reference ? reference + std::string(kDot) + size : std::move(size);
        rows.push_back({std::move(title), std::move(detail), std::nullopt});
      }
      break;
    case ContainersTab::Volumes:
      for (const machine::VolumeRow& volume : snapshot_->volumes) rows.push_back({volume.name, volume.driver, std::nullopt});
      break;
    case ContainersTab::Networks:
      for (const machine::NetworkRow& network : snapshot_->networks) {
        rows.push_back({network.name, network_detail(network), std::nullopt});
      }
      break;
    case ContainersTab::Machine: break;
  }
  return rows;
}

std::vector<ListItem> ContainersPage::list_items() const { return rows_of(tab_); }

// The length of the longest of the four lists, not their sum: lists of 3, 12, 0 and 2 rows give
// 12.
std::size_t ContainersPage::tab_item_count() const {
  if (!snapshot_) return 0;
  return std::max({snapshot_->containers.size(), snapshot_->images.size(), snapshot_->volumes.size(),
                   snapshot_->networks.size()});
}

// Joins the rows of the four list tabs in tab order, whichever tab is open. A position in the
// result is therefore not a row number within a tab.
std::vector<ListItem> ContainersPage::tab_items() const {
  std::vector<ListItem> all;
  for (const ContainersTab tab : {ContainersTab::Containers, ContainersTab::Images, ContainersTab::Volumes,
                                  ContainersTab::Networks}) {
    std::vector<ListItem> rows = rows_of(tab);
    std::move(rows.begin(), rows.end(), std::back_inserter(all));
  }
  return all;
}

// Picks the text by the machine's state without looking at whether the tab has rows. Without a
// snapshot the state is unknown, so the text is empty.
std::string ContainersPage::empty_message() const {
  if (!snapshot_ || tab_ == ContainersTab::Machine) return {};
  // The tab's number picks the line, so the label lines must follow the order of ContainersTab.
  if (machine_running()) return line(TextId::ContainersEmptyLabels, static_cast<std::size_t>(tab_));
  if (std::holds_alternative<machine::machine_states::NotCreated>(snapshot_->state)) {
    return ui_text(TextId::MachineNotCreatedNothingShown);
  }
  return ui_text(TextId::MachineOffNothingShown);
}

// Work started here comes first, since the snapshot still holds the state from before it. Next
// comes the machine form's own badge, then the state in the snapshot.
std::optional<Banner> ContainersPage::status_badge() const {
  // The numbers here and below are line positions in MachineStateLabels, so reordering that text
  // changes what the badge says.
  if (creating_machine_) return Banner{line(TextId::MachineStateLabels, 6), Banner::kNeutral};
  if (starting_machine_) return Banner{line(TextId::MachineStateLabels, 3), Banner::kNeutral};
  if (std::optional<Banner> machine = machine_.badge()) return machine;
  if (!snapshot_) return std::nullopt;
  // There is no catch-all arm, so a new machine state fails to compile until it gets a badge here.
  return std::visit(
      base::Overloaded{
          [](const machine::machine_states::Running&) { return Banner{line(TextId::MachineStateLabels, 0), Banner::kInfo}; },
          [](const machine::machine_states::NotCreated&) {
            return Banner{line(TextId::MachineStateLabels, 5), Banner::kNeutral};
          },
          [](const machine::machine_states::Stopped& stopped) {
            // A machine that ended by itself gets its own label and the warning colour; an
            // ordinary stop stays neutral.
            return stopped.unexpected_end ? Banner{line(TextId::MachineStateLabels, 2), Banner::kWarning}
                                          : Banner{line(TextId::MachineStateLabels, 1), Banner::kNeutral};
          },
      },
      snapshot_->state);
}

// Gives text for any job in progress and nothing without one, which lets subtitle move on to its
// other sources. The reported stage decides first; the kind of job fills in until a stage arrives.
std::optional<std::string> ContainersPage::job_status_line() const {
  if (!job_.payload) return std::nullopt;
  const JobDescriptor& job = *job_.payload;
  if (const auto* build = std::get_if<job_descriptors::Build>(&job)) {
    // An empty stage_ equals no stage, so a build that has reported nothing yet passes both tests
    // and ends at the plain building text.
    if (stage_ == machine::JobStage::Busy) return ui_text(TextId::MachineBusyElsewhere);
    // The starting text holds only until the first output line; from then on the latest step is
    // shown even if the stage has not moved.
    if (stage_ == machine::JobStage::MachineReady && !output_line_) return ui_text(TextId::MachineStarting);
    if (output_line_) return base::text_format(TextId::ImageBuildingStep, {{"image", build->job.name}, {"step", *output_line_}});
    return base::text_format(TextId::ImageBuilding, {{"image", build->job.name}});
  }
  const auto* create = std::get_if<job_descriptors::CreateContainer>(&job);
  // Stays empty for jobs that do not create a container, which keeps the progress texts below
  // usable without another test.
  const std::string image = create != nullptr ? create->image : std::string();
  if (stage_) {
    switch (*stage_) {
      case machine::JobStage::Busy: return ui_text(TextId::MachineBusyElsewhere);
      case machine::JobStage::MachineReady: return ui_text(TextId::MachineStarting);
      case machine::JobStage::Fetching:
      case machine::JobStage::Unpacking: {
        // A fraction of 0.457 shows as 45.
        const std::string percent = std::to_string(percent_of(fraction_));
        std::string progress = base::text_format(
            *stage_ == machine::JobStage::Fetching ? TextId::ImageFetchProgress : TextId::ImageUnpackProgress,
            {{"image", image}, {"percent", percent}});
        // Three forms: the bare progress, progress with a layer and its status, or progress with a
        // status that belongs to no single layer.
        if (!layer_status_) return progress;
        if (layer_status_->layer) {
          return base::text_format(TextId::LayerProgress, {{"progress", progress},
                                                           {"layer", *layer_status_->layer},
                                                           {"status", layer_status_->status}});
        }
        return base::text_format(TextId::PullProgress, {{"progress", progress}, {"status", layer_status_->status}});
      }
      case machine::JobStage::Creating: return ui_text(TextId::ContainerCreating);
      case machine::JobStage::Starting: return ui_text(TextId::ContainerStarting);
      case machine::JobStage::Stopping: return ui_text(TextId::ContainerStopping);
    }
  }
  // Reached while no stage has been reported, so the text comes from what the job was asked to do.
  if (std::holds_alternative<job_descriptors::Sizes>(job)) return ui_text(TextId::CountingWrites);
  if (create != nullptr) {
    return create->needs_fetch ? base::text_format(TextId::ImageFetching, {{"image", image}})
                               : ui_text(TextId::ContainerCreating);
  }
  return ui_text(TextId::Working);
}

// Needs a snapshot: the disk part reads snapshot_ without a test, and subtitle calls this only
// after checking. Counts appear only while the machine runs, but disk use is shown in any state
// when it is known.
std::string ContainersPage::summary_line() const {
  std::string summary;
  const auto add = [&](const std::string& part) {
    if (part.empty()) return;
    if (!summary.empty()) summary += kDot;
    summary += part;
  };
  if (machine_running()) {
    switch (tab_) {
      case ContainersTab::Containers: {
        add(counted(snapshot_->containers.size(), TextId::ContainerCountOne, TextId::ContainerCount));
        // An empty map means that no sizes were counted, so the part is left out rather than shown
        // as zero.
        if (!written_sizes_.empty()) {
          std::uint64_t total = 0;
          for (const auto& [id, size] : written_sizes_) {
            // Negative sizes add nothing, so 500, -1 and 300 make 800, and a sum too large for 64
            // bits stays at the maximum.
            total = add_saturated(total, static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
          }
          add(base::text_format(TextId::SizeWritten, {{"size", transport::format_byte_size(total)}}));
        }
        break;
      }
      case ContainersTab::Images: {
        std::uint64_t total = 0;
        for (const machine::ImageRow& image : snapshot_->images) total = add_saturated(total, image.size);
        const std::string size = transport::format_byte_size(total);
        // The size goes in as an extra argument because both the singular and the plural text can
        // use it.
        add(counted(snapshot_->images.size(), TextId::ImageCountOne, TextId::ImageCount, {{"size", size}}));
        break;
      }
      case ContainersTab::Volumes:
        add(counted(snapshot_->volumes.size(), TextId::VolumeCountOne, TextId::VolumeCount));
        break;
      case ContainersTab::Networks:
        add(counted(snapshot_->networks.size(), TextId::NetworkCountOne, TextId::NetworkCount));
        break;
      case ContainersTab::Machine: break;
    }
  }
  if (snapshot_->disk) {
    add(base::text_format(TextId::MachineDiskUse, {{"used", machine_size_text(snapshot_->disk->used)},
                                                   {"free", machine_size_text(snapshot_->disk->free)}}));
  }
  return summary;
}

// The first source with something to say wins: the job, creating or starting the machine, the
// first reading, work elsewhere, then the summary.
std::optional<std::string> ContainersPage::subtitle() const {
  if (std::optional<std::string> job = job_status_line()) return job;
  if (creating_machine_) return ui_text(TextId::MachineCreating);
  // Without a snapshot the page is still waiting for its first listing, so it says reading rather
  // than starting.
  if (starting_machine_) return ui_text(snapshot_ ? TextId::MachineStarting : TextId::MachineReading);
  if (!snapshot_) return ui_text(TextId::MachineReading);
  if (snapshot_->busy) return ui_text(TextId::MachineBusyElsewhere);
  std::string summary = summary_line();
  // An empty summary becomes no subtitle at all, not a blank one.
  if (summary.empty()) return std::nullopt;
  return summary;
}

// A message of the page hides the other banners on every tab. The ready notice shows on the four
// list tabs, while the Machine tab shows the form's banner in its place.
std::optional<Banner> ContainersPage::banner() const {
  if (message_) return Banner{*message_, message_is_error_ ? Banner::kWarning : Banner::kInfo};
  if (tab_ == ContainersTab::Machine) return machine_.banner();
  if (ready_notice_) {
    return Banner{base::text_format(TextId::ContainerReady, {{"name", ready_notice_->name}}), Banner::kInfo};
  }
  return std::nullopt;
}

// A refresh in flight counts only before the first snapshot; later ones run without the page
// showing as refreshing.
bool ContainersPage::is_refreshing() const { return busy() || (!snapshot_ && refresh_in_flight()); }

PageAction ContainersPage::refresh_action() const { return page_action(act::kRefresh); }

// A build leaves just its stop button, on every tab, the Machine tab included. Otherwise the order
// is refresh, open shell, the main button for the state, then sizes.
std::vector<FooterButton> ContainersPage::buttons() const {
  if (building()) return {{page_action(act::kStopBuild), ui_text(TextId::StopBuild), FooterButton::kPrimary}};
  if (tab_ == ContainersTab::Machine) return machine_.buttons();
  std::vector<FooterButton> buttons{{page_action(act::kRefresh), ui_text(TextId::Refresh), FooterButton::kPlain}};
  // When the shell of a newly ready container is offered, it takes the primary style and the tab's
  // own button turns plain, so there is one primary button.
  const bool shell_offered = tab_ == ContainersTab::Containers && machine_running() && ready_notice_;
  if (shell_offered) {
    buttons.push_back({page_action(act::kOpenReadyShell), ui_text(TextId::OpenShell), FooterButton::kPrimary});
  }
  // Indexes kMain by the tab's number, so the entries must follow the tab order. The Machine tab
  // has no entry and has already returned above.
  const auto tab_button = [&](std::uint8_t style) {
    static constexpr std::array<std::pair<std::uint8_t, TextId>, 4> kMain{{
        {act::kNewContainer, TextId::NewContainer},
        {act::kBuildImage, TextId::BuildImage},
        {act::kNewVolume, TextId::NewVolume},
        {act::kNewNetwork, TextId::NewNetwork},
    }};
    const auto& [code, label] = kMain[static_cast<std::size_t>(tab_)];
    buttons.push_back({page_action(code), ui_text(label), style});
  };
  // Before the first listing the state is unknown and the tab's own button is offered. While the
  // machine is busy elsewhere, no create, start or tab button is added.
  if (!snapshot_) {
    tab_button(FooterButton::kPrimary);
  } else if (!snapshot_->busy) {
    std::visit(base::Overloaded{
                   [&](const machine::machine_states::NotCreated&) {
                     buttons.push_back({page_action(act::kCreateMachine), ui_text(TextId::CreateMachine),
                                        FooterButton::kPrimary});
                   },
                   [&](const machine::machine_states::Stopped&) {
                     buttons.push_back({page_action(act::kStartMachine), ui_text(TextId::StartMachine),
                                        FooterButton::kPrimary});
                   },
                   [&](const machine::machine_states::Running&) {
                     tab_button(shell_offered ? FooterButton::kPlain : FooterButton::kPrimary);
                   },
               },
               snapshot_->state);
  }
  // Stands outside the busy test, so the button stays visible during work elsewhere and
  // buttons_enabled turns it off.
  if (tab_ == ContainersTab::Containers && machine_running() && !snapshot_->containers.empty()) {
    buttons.push_back({page_action(act::kSizes), ui_text(TextId::CalculateSizes), FooterButton::kPlain});
  }
  return buttons;
}

bool ContainersPage::buttons_enabled() const {
  // Has to come first: a build is a job, so busy() is true during it and would disable the stop
  // button.
  if (building()) return true;
  // A pending job of the machine form blocks the buttons of its own tab only.
  if (tab_ == ContainersTab::Machine && machine_.job_pending()) return false;
  return !busy() && !(snapshot_ && snapshot_->busy);
}

std::vector<FormField> ContainersPage::form_fields() const {
  if (tab_ != ContainersTab::Machine) return {};
  return machine_.form_fields();
}

std::optional<std::vector<FieldChoice>> ContainersPage::field_choices(std::size_t field) const {
  if (tab_ != ContainersTab::Machine) return std::nullopt;
  return machine_.field_choices(field);
}

// The form fields belong to machine_, so other tabs answer null whatever the index.
base::TextField* ContainersPage::text_field_mut(std::size_t field) {
  if (tab_ != ContainersTab::Machine) return nullptr;
  return machine_.text_field(field);
}

// What activating a row does: a shell for a running container, details for any other, and the row
// menu on the remaining list tabs. While a job runs it does nothing.
PageAction ContainersPage::item_action(std::size_t row) const {
  if (busy()) return {};
  switch (tab_) {
    case ContainersTab::Containers: {
      const machine::ContainerRow* container = container_at(row);
      const bool running = container != nullptr && container->state == machine::ContainerRowState::Running;
      return page_action(running ? act::kOpenShell : act::kDetails);
    }
    case ContainersTab::Images:
    case ContainersTab::Volumes:
    case ContainersTab::Networks: return page_action(act::kOpenRowMenu);
    case ContainersTab::Machine: break;
  }
  return {};
}

// Must run before item_menu, which is const and only reads the flag set here. The mark works once:
// with row 2 marked, the first call for row 2 opens the signal menu and the next one the ordinary
// menu. A call for another row clears the mark as well.
void ContainersPage::prepare_item_menu(std::size_t row) {
  signal_menu_open_ = signal_menu_row_ == row;
  signal_menu_row_.reset();
}

// Hands out the row to focus once, then forgets it. The container is remembered by id, because its
// row is not known until a listing contains it.
std::optional<std::size_t> ContainersPage::take_row_focus() {
  if (!focus_container_) return std::nullopt;
  // The user went to another tab meanwhile: the focus stays where the user put it.
  if (tab_ != ContainersTab::Containers) {
    focus_container_.reset();
    return std::nullopt;
  }
  if (!snapshot_) return std::nullopt;
  const std::vector<machine::ContainerRow>& rows = snapshot_->containers;
  const auto found = std::find_if(rows.begin(), rows.end(), [&](const machine::ContainerRow& row) { return row.id == *focus_container_; });
  // Not listed yet: the id is kept, so a later call can still find it.
  if (found == rows.end()) return std::nullopt;
  // Cleared only after the search, whose comparison reads the id.
  focus_container_.reset();
  return static_cast<std::size_t>(found - rows.begin());
}

std::vector<MenuEntry> ContainersPage::item_menu(std::size_t row) const {
  // Tested before busy(), so a signal menu that was already asked for is still filled while a job
  // runs.
  if (signal_menu_open_ && tab_ == ContainersTab::Containers) {
    std::vector<MenuEntry> signals;
    for (std::uint8_t i = 0; i < 4; ++i) {
      // The same index picks the label and travels as the action's arg, so the third entry sends
      // 2.
      signals.push_back({line(TextId::SignalLabels, i), page_action(act::kSendSignal, i), 0});
    }
    return signals;
  }
  if (busy()) return {};
  switch (tab_) {
    case ContainersTab::Containers: {
      const machine::ContainerRow* container = container_at(row);
      // The row may be gone from the current listing; it then has no menu.
      if (container == nullptr) return {};
      if (container->state == machine::ContainerRowState::Running) {
        return {{ui_text(TextId::OpenShell), page_action(act::kOpenShell), 0},
                {ui_text(TextId::Logs), page_action(act::kLogs), 0},
                {ui_text(TextId::Details), page_action(act::kDetails), 0},
                {ui_text(TextId::Stop), page_action(act::kStop), 0},
                {ui_text(TextId::Restart), page_action(act::kRestart), 0},
                {ui_text(TextId::SendSignal), page_action(act::kChooseSignal), 0},
                {ui_text(TextId::Delete), page_action(act::kAskDelete), 0}};
      }
      // Every state other than Running gets this menu, not just Exited.
      return {{ui_text(TextId::Logs), page_action(act::kLogs), 0},
              {ui_text(TextId::Details), page_action(act::kDetails), 0},
              {ui_text(TextId::Start), page_action(act::kStart), 0},
              {ui_text(TextId::Delete), page_action(act::kAskDelete), 0}};
    }
    case ContainersTab::Images: return {{ui_text(TextId::Delete), page_action(act::kAskDeleteImage), 0}};
    case ContainersTab::Volumes: return {{ui_text(TextId::Delete), page_action(act::kAskDeleteVolume), 0}};
    case ContainersTab::Networks: return {{ui_text(TextId::Delete), page_action(act::kAskDeleteNetwork), 0}};
    case ContainersTab::Machine: break;
  }
  return {};
}

// Command 2 asks to delete on the open tab and 3 refreshes; other numbers, and any command during
// a job, give an empty action.
PageAction ContainersPage::command_action(std::uint8_t command) const {
  if (busy()) return {};
  static constexpr std::array<std::uint8_t, 4> kDeletes{act::kAskDelete, act::kAskDeleteImage,
                                                         act::kAskDeleteVolume, act::kAskDeleteNetwork};
  // kDeletes follows the tab order and has no entry for the Machine tab, so that tab must be
  // excluded before indexing.
  if (command == 2 && tab_ != ContainersTab::Machine) return page_action(kDeletes[static_cast<std::size_t>(tab_)]);
  if (command == 3) return page_action(act::kRefresh);
  return {};
}

}  // namespace vexa::app
