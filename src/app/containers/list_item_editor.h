// ListItemEditorPage: the small form that adds one entry (a port, folder, volume, variable or
// capability of a new container, or a build argument) to the list of the form that pushed it.
// The list is shared with that form, so the entry shows there as soon as the editor closes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "base/text.h"
#include "base/text_field.h"
#include "machine/container_job.h"

namespace vexa::app {

// The editor's actions carry this in PageAction::flag.
inline constexpr std::uint8_t kListEditorForm = 4;

enum class ListEntryKind : std::uint8_t { Port = 0, Folder = 1, Volume = 2, Variable = 3, Capability = 4, BuildArgument = 5 };

namespace list_editor_action {
inline constexpr std::uint8_t kChoose = 0;  // arg: the field id, value: the choice
inline constexpr std::uint8_t kAdd = 1;
inline constexpr std::uint8_t kChooseFolder = 2;
}  // namespace list_editor_action

inline constexpr std::array<std::string_view, 21> kCapabilityNames{
    "ALL",    "AUDIT_WRITE", "CHOWN",  "DAC_OVERRIDE", "FOWNER",    "FSETID",     "IPC_LOCK",
    "KILL",   "MKNOD",       "NET_ADMIN", "NET_BIND_SERVICE", "NET_RAW", "SETFCAP", "SETGID",
    "SETPCAP", "SETUID",     "SYS_ADMIN", "SYS_CHROOT", "SYS_NICE", "SYS_PTRACE", "SYS_TIME"};

// Whose list the entry joins: a new container's request or a build's arguments.
using ListEditorTarget =
    std::variant<std::shared_ptr<machine::NewContainerRequest>, std::shared_ptr<std::vector<std::string>>>;

// Takes a folder picker's answer to the pending pick: a chosen folder replaces the field's text.
// False when the event is not that answer, which is then left for other pages.
bool take_picked_folder(RequestHolder& pick, std::optional<PageEvent>& event, base::TextField& field);

class ListItemEditorPage final : public Page {
 public:
  ListItemEditorPage(ListEditorTarget target, ListEntryKind kind, std::vector<std::string> volume_names);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::vector<FormField> form_fields() const override;
  std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  base::TextField* text_field_mut(std::size_t field) override;
  std::vector<FooterButton> buttons() const override;
  bool has_footer() const override { return true; }
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  AppAction on_task_result(std::optional<PageEvent>& event) override;

 private:
  struct Capability {
    std::string name;
    bool take_away = false;
  };
  using Entry = std::variant<machine::PortRequest, machine::FolderRequest, machine::VolumeRequest, std::string, Capability>;

  [[nodiscard]] std::vector<std::uint8_t> field_ids() const;
  [[nodiscard]] const base::TextField* text_of(std::uint8_t id) const;
  [[nodiscard]] std::string value_of(std::uint8_t id) const;
  [[nodiscard]] std::vector<std::string> choices_of(std::uint8_t id) const;
  // The entry the fields describe, or the text of what is wrong.
  [[nodiscard]] std::variant<Entry, base::TextId> parse() const;
  void add(Entry entry);

  ListEditorTarget target_;
  base::TextField first_;
  base::TextField second_;
  std::optional<std::size_t> capability_;
  std::vector<std::string> volume_names_;
  RequestHolder pick_;
  std::size_t volume_index_ = 0;
  std::uint8_t protocol_ = 0;
  bool public_ = false;
  bool writable_ = false;
  bool take_away_ = false;
  bool attempted_ = false;
  ListEntryKind kind_;
};

}  // namespace vexa::app
