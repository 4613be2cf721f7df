// What the Containers page does: its actions and confirmations, the jobs they start, the refresh
// cycle with its polling, and how each job's outcome changes the page.
#include "app/containers/containers_page.h"

#include <algorithm>
#include <utility>

#include "app/containers/build_image_form.h"
#include "app/containers/container_details_page.h"
#include "app/containers/container_object_forms.h"
#include "app/containers/container_tabs.h"
#include "app/containers/new_container_form.h"
#include "app/model/page_event.h"
#include "base/name_pruning.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "machine/container_error.h"

namespace vexa::app {

namespace {

using base::TextId;
namespace act = containers_action;
namespace ds = job_descriptors;

PageAction page_action(std::uint8_t code) { return PageAction{kContainersFamily, code, 0, 0, 0}; }

bool allowed_while_busy(std::uint8_t code) { return code == act::kStopBuild; }

bool needs_running_machine(std::uint8_t code) {
  return code == act::kNewContainer || code == act::kNewVolume || code == act::kNewNetwork ||
         code == act::kBuildImage;
}

}  // namespace

AppAction container_job_action(std::uint64_t request, machine::ContainerJob job) {
  return AppAction::Request{PageRequest::RunContainerJob{request, std::move(job)}};
}

AppAction cancel_container_job_action(std::uint64_t request) {
  return AppAction::Request{PageRequest::CancelContainerJob{request}};
}

ContainersPage::ContainersPage(ContainersPageSetup setup)
    : clock_(std::move(setup.clock)),
      host_processors_(setup.host.processors),
      machine_(std::move(setup.machine), setup.host, std::move(setup.machine_name)),
      container_shells_(std::move(setup.container_shells)),
      tab_shell_(std::move(setup.tab_shell)) {}

AppAction ContainersPage::start_refresh(bool start_machine) {
  refresh_again_ = false;
  starting_machine_ = start_machine;
  return container_job_action(refresh_.renew().first, machine::jobs::Refresh{start_machine});
}

AppAction ContainersPage::refresh_or_mark() {
  if (refresh_in_flight()) {
    refresh_again_ = true;
    return {};
  }
  return start_refresh(false);
}

template <class Descriptor>
AppAction ContainersPage::run_job(machine::ContainerJob job, Descriptor descriptor) {
  message_.reset();
  stage_.reset();
  layer_status_.reset();
  output_line_.reset();
  const std::uint64_t request = job_.request.renew().first;
  job_.payload.emplace(std::in_place_type<Descriptor>, std::move(descriptor));
  return container_job_action(request, std::move(job));
}

AppAction ContainersPage::ask(TextId title, TextId body, const std::string& name, std::string target,
                              std::uint8_t confirm) {
  confirm_target_ = std::move(target);
  return AppAction::Prompt{base::text_string(title), base::text_format(body, {{"name", name}}),
                           base::text_string(TextId::Delete),
                           PromptAction::RunPageAction{std::nullopt, page_action(confirm)}};
}

AppAction ContainersPage::engine_changed() { return refresh_or_mark(); }

void ContainersPage::forget_container_shells(const std::vector<std::string>& gone) {
  base::remove_named_entries(container_shells_, gone);
}

AppAction ContainersPage::open_action() { return start_refresh(false); }

ContainersPage::TickAnswer ContainersPage::tick(base::Instant now) {
  machine_.tick(now);
  const bool polling = snapshot_ && (!machine_running() || snapshot_->busy);
  TickAnswer answer;
  answer.keep_ticking = busy() || polling || machine_.job_pending() || refresh_in_flight();
  const std::int64_t wall_millis = base::wall_clock_now(clock_).millis_since_epoch;
  if (const std::optional<std::int64_t> change = next_age_change(wall_millis / 1000)) {
    answer.age_change = now + base::Duration::from_millis(static_cast<std::uint64_t>(std::max<std::int64_t>(*change * 1000 - wall_millis, 0)));
  }
  if (!polling || busy() || refresh_in_flight()) return answer;
  if (last_poll_ && (now - *last_poll_).seconds < kPollSeconds) return answer;
  last_poll_ = now;
  answer.action = start_refresh(false);
  return answer;
}

AppAction ContainersPage::resume_action() { return take_form_result(); }

AppAction ContainersPage::take_form_result() {
  std::optional<ContainerFormResult> result = std::exchange(*form_slot_, std::nullopt);
  if (!result) return refresh_or_mark();
  return std::visit(
      base::Overloaded{
          [&](form_results::NewVolume& volume) {
            return run_job(machine::jobs::CreateVolume{std::move(volume.name)}, ds::Plain{});
          },
          [&](form_results::NewNetwork& network) {
            return run_job(machine::jobs::CreateNetwork{std::move(network.name), network.internal, network.enable_ipv6},
                           ds::Plain{});
          },
          [&](form_results::BuildImage& build) {
            tab_ = ContainersTab::Images;
            ds::Build descriptor{build.job};
            return run_job(std::move(build.job), std::move(descriptor));
          },
          [&](form_results::NewContainer& create) {
            tab_ = ContainersTab::Containers;
            const machine::NewContainerRequest& request = *create.request;
            const bool on_machine =
                snapshot_ && std::any_of(snapshot_->images.begin(), snapshot_->images.end(),
                                         [&](const machine::ImageRow& image) { return image.name == request.image; });
            ds::CreateContainer descriptor{std::string(machine::image_preset_name(request.image)),
                                           request.name.value_or(std::string()), request.keep_running,
                                           !on_machine};
            return run_job(machine::jobs::CreateContainer{std::move(create.request)}, std::move(descriptor));
          },
      },
      *result);
}

AppAction ContainersPage::row_action(std::uint8_t code, const machine::ContainerRow& row) {
  switch (code) {
    case act::kOpenShell:
      if (ready_notice_ && ready_notice_->id == row.id) ready_notice_.reset();
      return open_container_shell_tab(row.name, row.id);
    case act::kLogs: return open_container_logs_tab(row.name, row.id);
    case act::kStart: return run_job(machine::jobs::Start{row.id}, ds::Plain{});
    case act::kStop: return run_job(machine::jobs::Stop{row.id}, ds::Plain{});
    case act::kRestart: return run_job(machine::jobs::Restart{row.id}, ds::Plain{});
    case act::kAskDelete:
      return ask(TextId::DeleteContainerTitle, TextId::DeleteContainerBody, row.name, row.id, act::kDelete);
    default: return {};
  }
}

AppAction ContainersPage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  if (action.tag == kContainersFamily && action.flag == kMachineTabGroup) {
    if (busy()) return {};
    message_.reset();
    return machine_.handle_action(action);
  }
  if (action.tag != kContainersFamily || action.flag != 0) return {};
  const std::uint8_t code = action.code;
  if (allowed_while_busy(code)) {
    if (!building()) return {};
    return cancel_container_job_action(job_.request.number());
  }
  if (busy()) return {};
  if (needs_running_machine(code) && !machine_running()) return {};
  const auto take_target = [&]() { return std::exchange(confirm_target_, std::nullopt).value_or(std::string()); };
  switch (code) {
    case act::kOpenShell:
    case act::kLogs:
    case act::kStart:
    case act::kStop:
    case act::kRestart:
    case act::kAskDelete: {
      const machine::ContainerRow* row = container_at(selection);
      if (row == nullptr) return {};
      const machine::ContainerRow copy = *row;
      return row_action(code, copy);
    }
    case act::kDetails: {
      const machine::ContainerRow* row = container_at(selection);
      if (row == nullptr) return {};
      std::optional<std::string> shell;
      if (const auto chosen = container_shells_.find(row->id); chosen != container_shells_.end()) shell = chosen->second;
      return AppAction::PushPage{
          std::make_unique<ContainerDetailsPage>(*row, std::move(shell), tab_shell_ ? tab_shell_(row->id) : std::nullopt)};
    }
    case act::kDelete:
    case act::kDeleteVolume:
    case act::kDeleteNetwork:
    case act::kDeleteImage:
    case act::kUntagImage: {
      std::string target = take_target();
      if (target.empty()) return {};
      if (code == act::kDelete) return run_job(machine::jobs::Delete{std::move(target)}, ds::Plain{});
      if (code == act::kDeleteVolume) return run_job(machine::jobs::DeleteVolume{std::move(target)}, ds::Plain{});
      if (code == act::kDeleteNetwork) return run_job(machine::jobs::DeleteNetwork{std::move(target)}, ds::Plain{});
      if (code == act::kUntagImage) return run_job(machine::jobs::DeleteImage{std::move(target), true}, ds::Plain{});
      std::string reference = target;
      return run_job(machine::jobs::DeleteImage{std::move(target), false}, ds::DeleteImage{std::move(reference)});
    }
    case act::kAskDeleteImage: {
      if (!snapshot_ || !selection || *selection >= snapshot_->images.size()) return {};
      const machine::ImageRow& image = snapshot_->images[*selection];
      std::string target = image.name ? *image.name : image.id;
      const std::string name(machine::image_preset_name(target));
      return ask(TextId::DeleteImageTitle, TextId::DeleteImageBody, name, std::move(target), act::kDeleteImage);
    }
    case act::kAskDeleteVolume: {
      if (!snapshot_ || !selection || *selection >= snapshot_->volumes.size()) return {};
      const std::string name = snapshot_->volumes[*selection].name;
      return ask(TextId::DeleteVolumeTitle, TextId::DeleteVolumeBody, name, name, act::kDeleteVolume);
    }
    case act::kAskDeleteNetwork: {
      if (!snapshot_ || !selection || *selection >= snapshot_->networks.size()) return {};
      const std::string name = snapshot_->networks[*selection].name;
      return ask(TextId::DeleteNetworkTitle, TextId::DeleteNetworkBody, name, name, act::kDeleteNetwork);
    }
    case act::kOpenRowMenu:
      if (!selection || *selection >= list_items().size()) return {};
      return AppAction::OpenRowMenu{*selection};
    case act::kStartMachine:
      message_.reset();
      return start_refresh(true);
    case act::kCreateMachine:
      message_.reset();
      refresh_again_ = false;
      creating_machine_ = true;
      return container_job_action(refresh_.renew().first, machine::jobs::CreateMachine{});
    case act::kChooseSignal: {
      const machine::ContainerRow* row = container_at(selection);
      if (row == nullptr || row->state != machine::ContainerRowState::Running) return {};
      signal_target_ = row->id;
      signal_menu_row_ = *selection;
      return AppAction::OpenRowMenu{*selection};
    }
    case act::kSendSignal: {
      std::optional<std::string> target = std::exchange(signal_target_, std::nullopt);
      if (!target || target->empty() || action.arg >= 4) return {};
      return run_job(machine::jobs::Kill{std::move(*target), action.arg}, ds::Plain{});
    }
    case act::kOpenReadyShell: {
      std::optional<ReadyNotice> notice = std::exchange(ready_notice_, std::nullopt);
      if (!notice) return {};
      return open_container_shell_tab(notice->name, notice->id);
    }
    case act::kNewContainer:
      return AppAction::PushPage{std::make_unique<NewContainerPage>(snapshot_.get(), host_processors_, form_slot_)};
    case act::kNewVolume: return AppAction::PushPage{std::make_unique<NewVolumePage>(form_slot_)};
    case act::kBuildImage: return AppAction::PushPage{std::make_unique<BuildImagePage>(form_slot_, failed_build_)};
    case act::kNewNetwork: return AppAction::PushPage{std::make_unique<NewNetworkPage>(form_slot_)};
    case act::kSizes: return run_job(machine::jobs::Sizes{}, ds::Sizes{});
    case act::kRefresh:
      message_.reset();
      return refresh_or_mark();
    default: return {};
  }
}

AppAction ContainersPage::on_task_result(std::optional<PageEvent>& event) {
  auto* result = std::get_if<ContainerJobResult>(&*event);
  if (result == nullptr) return {};
  if (refresh_.awaits(result->request)) {
    if (!machine::is_final_outcome(result->outcome)) {
      event.reset();
      return {};
    }
    (void)refresh_.take(result->request);
    machine::JobOutcome outcome = std::move(result->outcome);
    event.reset();
    return apply_refresh(std::move(outcome));
  }
  if (machine_.on_job_outcome(*result)) {
    event.reset();
    return refresh_or_mark();
  }
  if (!job_.request.awaits(result->request)) return {};
  machine::JobOutcome outcome = std::move(result->outcome);
  event.reset();
  return apply_job_outcome(std::move(outcome));
}

AppAction ContainersPage::apply_refresh(machine::JobOutcome outcome) {
  starting_machine_ = false;
  const bool was_creating = std::exchange(creating_machine_, false);
  if (auto* snapshot = std::get_if<machine::outcomes::Snapshot>(&outcome)) {
    if (ready_notice_) {
      const auto row = std::find_if(snapshot->snapshot->containers.begin(), snapshot->snapshot->containers.end(),
                                    [&](const machine::ContainerRow& container) {
                                      return container.id == ready_notice_->id &&
                                             container.state == machine::ContainerRowState::Running;
                                    });
      if (row == snapshot->snapshot->containers.end()) {
        ready_notice_.reset();
      } else {
        ready_notice_->name = row->name;
      }
    }
    base::retain_listed_entries(written_sizes_, snapshot->snapshot->containers,
                                [](const machine::ContainerRow& row) -> const std::string& { return row.id; });
    machine_.take_snapshot(*snapshot->snapshot);
    if (was_creating) {
      message_ = machine_.with_limits_note(base::text_string(TextId::MachineCreated));
      message_is_error_ = false;
    }
    snapshot_ = std::move(snapshot->snapshot);
  } else if (const auto* failed = std::get_if<machine::outcomes::Failed>(&outcome)) {
    if (!snapshot_) {
      auto empty = std::make_shared<machine::MachineSnapshot>();
      empty->state = machine::machine_states::Stopped{};
      snapshot_ = std::move(empty);
    }
    message_ = machine::container_error_text(failed->error);
    message_is_error_ = true;
  }
  if (refresh_again_) return start_refresh(false);
  return {};
}

AppAction ContainersPage::apply_job_outcome(machine::JobOutcome outcome) {
  if (auto* stage = std::get_if<machine::outcomes::Stage>(&outcome)) {
    stage_ = stage->stage;
    fraction_ = stage->fraction;
    return {};
  }
  if (auto* layer = std::get_if<machine::outcomes::LayerStatus>(&outcome)) {
    layer_status_ = std::move(*layer);
    return {};
  }
  if (auto* line = std::get_if<machine::outcomes::OutputLine>(&outcome)) {
    output_line_ = std::move(line->line);
    return {};
  }
  std::optional<JobDescriptor> descriptor = job_.take(job_.request.number());
  stage_.reset();
  output_line_.reset();
  const auto* failed = std::get_if<machine::outcomes::Failed>(&outcome);
  const auto show = [&](std::string text, bool error) {
    message_ = std::move(text);
    message_is_error_ = error;
  };
  if (auto* build = descriptor ? std::get_if<ds::Build>(&*descriptor) : nullptr) {
    if (failed != nullptr && failed->error.kind == machine::ContainerErrorKind::BuildStopped) {
      show(base::text_string(TextId::BuildStopped), false);
    } else if (failed != nullptr) {
      show(machine::container_error_text(failed->error), true);
    } else {
      show(base::text_format(TextId::ImageBuilt, {{"name", build->job.name}}), false);
    }
    if (failed != nullptr) {
      failed_build_ = std::move(build->job);
    } else {
      failed_build_.reset();
    }
    return refresh_or_mark();
  }
  if (const auto* image = descriptor ? std::get_if<ds::DeleteImage>(&*descriptor) : nullptr;
      image != nullptr && failed != nullptr && failed->error.kind == machine::ContainerErrorKind::ImageInUse) {
    const std::string name(machine::image_preset_name(image->reference));
    return ask(TextId::UntagImageTitle, TextId::UntagImageBody, name, image->reference, act::kUntagImage);
  }
  if (auto* sizes = std::get_if<machine::outcomes::Sizes>(&outcome)) {
    written_sizes_.clear();
    for (machine::ContainerSize& size : sizes->sizes) written_sizes_.insert_or_assign(std::move(size.id), size.size);
    return {};
  }
  if (const auto* stopped = std::get_if<machine::outcomes::Details>(&outcome); stopped && stopped->details && snapshot_) {
    auto updated = std::make_shared<machine::MachineSnapshot>(*snapshot_);
    for (machine::ContainerRow& row : updated->containers) {
      if (row.id == stopped->details->id) row = machine::container_row_with(std::move(row), *stopped->details);
    }
    snapshot_ = std::move(updated);
  }
  const auto* created = std::get_if<machine::outcomes::Created>(&outcome);
  const auto* create = descriptor ? std::get_if<ds::CreateContainer>(&*descriptor) : nullptr;
  if (created != nullptr && create != nullptr) {
    const std::string name = create->name.empty() ? created->id.substr(0, 12) : create->name;
    focus_container_ = created->id;
    if (create->open_shell) {
      ready_notice_ = ReadyNotice{name, created->id};
    } else {
      show(base::text_format(TextId::ContainerCreated, {{"name", name}}), false);
    }
  } else if (failed != nullptr) {
    show(machine::container_error_text(failed->error), true);
  }
  return refresh_or_mark();
}

}  // namespace vexa::app
