// The New Container form, its list editors and the Build Image form: choices, the entries the
// editors add to the shared lists, refusals, and what Create and Build hand to the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/containers/build_image_form.h"
#include "app/containers/containers_page.h"
#include "app/containers/list_item_editor.h"
#include "app/containers/new_container_form.h"
#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "base/text.h"

namespace vexa::app {
namespace {

using base::TextId;

std::string ui_text(TextId id) { return base::text_string(id); }

// The form number comes first here but is the fourth member of PageAction, its flag. arg names the
// field or list, and value the choice or entry.
PageAction of_form(std::uint8_t form, std::uint8_t code, std::uint8_t arg = 0, std::uint64_t value = 0) {
  return PageAction{kContainersFamily, code, arg, form, value};
}

// An absent list and an empty one both come out as an empty vector, so a test that must tell them
// apart cannot use this helper.
std::vector<std::string> labels(const std::optional<std::vector<FieldChoice>>& choices) {
  std::vector<std::string> out;
  if (choices) {
    for (const FieldChoice& choice : *choices) out.push_back(choice.label);
  }
  return out;
}

// ASSERT_NE needs a function returning void, and on failure it leaves this helper alone: the
// calling test runs on with the field unchanged.
void type(Page& page, std::size_t field, std::string_view text) {
  base::TextField* input = page.text_field_mut(field);
  ASSERT_NE(input, nullptr) << field;
  base::text_field_set_text(*input, text);
}

// Pushes the editor an Add opens and returns it.
std::unique_ptr<Page> pushed(AppAction action) {
  // The action is taken by value so that its page can be moved out. An action of another kind
  // gives nullptr, which callers have to check before use.
  auto* push = std::get_if<AppAction::PushPage>(&action.value);
  if (push == nullptr) return nullptr;
  return std::move(push->page);
}

bool closes(const AppAction& action) { return std::holds_alternative<AppAction::ClosePage>(action.value); }

namespace nc = new_container_action;
namespace le = list_editor_action;

// Starts without a machine snapshot, where the presets stand alone, then adds one with images and
// a network and follows the choices into the request.
TEST(NewContainerFormTest, ImagesLimitsAndShell) {
  auto slot = std::make_shared<std::optional<ContainerFormResult>>();
  NewContainerPage fresh(nullptr, 3, slot);
  ASSERT_EQ(fresh.image_choices().size(), 5u) << "the presets without a machine";
  EXPECT_EQ(fresh.form_fields()[0].value, "Ubuntu 24.04");
  EXPECT_EQ(labels(fresh.field_choices(10)), std::vector<std::string>{"The machine's own"});
  // The processor choices stop at the count given to the constructor: 3 offers up to 2. A count of
  // 0 still offers 0.5 and 1, as checked further down.
  EXPECT_EQ(labels(fresh.field_choices(6)), (std::vector<std::string>{"0.5", "1", "2", "No limit"}));
  EXPECT_EQ(labels(fresh.field_choices(5)),
            (std::vector<std::string>{"512 MB", "1 GB", "2 GB", "4 GB", "8 GB", "16 GB", "No limit"}));
  EXPECT_EQ(labels(NewContainerPage(nullptr, 0, slot).field_choices(6)), (std::vector<std::string>{"0.5", "1", "No limit"}));

  machine::MachineSnapshot snapshot;
  // The first image has no name and is missing from the expected choices. The second is an Alpine
  // image under its full name, which the form shows as "Alpine 3.22".
  snapshot.images = {machine::ImageRow{"sha256:1", std::nullopt, 0, 0},
                     machine::ImageRow{"sha256:2", "public.ecr.aws/docker/library/alpine:3.22", 0, 0},
                     machine::ImageRow{"sha256:3", "localhost/mine:1", 0, 0}};
  snapshot.networks = {machine::NetworkRow{"inner", "bridge", {}, false, false}};
  NewContainerPage page(&snapshot, 8, slot);
  std::vector<std::string> names;
  for (const ImageChoice& image : page.image_choices()) names.push_back(image.display_name);
  // The machine's two named images come first, then the presets it does not have yet. Alpine is
  // not listed again, so five presets and one other image make six entries.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpine 3.22", "localhost/mine:1", "Ubuntu 24.04", "Debian 12",
                                             "Fedora 42", "Azure Linux 3.0"}));
  EXPECT_EQ(page.form_fields()[3].value, "sh") << "Alpine's own shell";
  (void)page.handle_action(of_form(kNewContainerForm, nc::kChoose, 3, 1), 3);
  EXPECT_EQ(page.form_fields()[3].value, "bash");
  // The field shows the shell's name, while the request holds its path.
  EXPECT_EQ(page.request().shell, "/bin/bash");
  (void)page.handle_action(of_form(kNewContainerForm, nc::kChoose, 5, 2), 5);
  // The value sent is not the place in the list: "1 GB" stands at index 1 among the memory choices
  // checked above, yet value 2 picks it. 1'073'741'824 is 1 << 30.
  EXPECT_EQ(page.request().memory_limit, 1'073'741'824u);
  EXPECT_EQ(page.form_fields()[5].value, "1 GB");
  (void)page.handle_action(of_form(kNewContainerForm, nc::kChoose, 10, 1), 10);
  EXPECT_EQ(page.request().network, "inner");
  (void)page.handle_action(of_form(kNewContainerForm, nc::kChoose, 10, 9), 10);
  EXPECT_EQ(page.request().network, std::nullopt) << "out of range: the machine's own";
}

// Names and working folders: refusals in the banner block Create; a valid form hands over a
// trimmed copy with empty texts absent.
TEST(NewContainerFormTest, ChecksAndCreate) {
  // Columns are the name, the working folder and the expected refusal, with nullopt where Create
  // goes through. Names of 2 and 255 bytes lie just inside the limits, 1 and 256 just outside.
  const std::vector<std::tuple<std::string, std::string, std::optional<TextId>>> cases{
      {"a", "", TextId::ContainerNameInvalid},
      {"ab", "", std::nullopt},
      {std::string(255, 'a'), "", std::nullopt},
      {std::string(256, 'a'), "", TextId::ContainerNameInvalid},
      {"-ab", "", TextId::ContainerNameInvalid},
      {"a b", "", TextId::ContainerNameInvalid},
      {"", "data", TextId::ContainerPathInvalid},
      {"", "/", TextId::ContainerPathInvalid},
      {"", "/a/../b", std::nullopt},
  };
  for (const auto& [name, folder, refusal] : cases) {
    // A new slot and page for each case, so that no banner or result carries over from the one
    // before.
    auto slot = std::make_shared<std::optional<ContainerFormResult>>();
    NewContainerPage page(nullptr, 4, slot);
    type(page, 1, name);
    type(page, 13, folder);
    const AppAction create = page.handle_action(of_form(kNewContainerForm, nc::kCreate), std::nullopt);
    if (refusal) {
      // value_or turns a missing banner into a failed comparison; reading an empty optional
      // directly would be undefined.
      EXPECT_EQ(page.banner().value_or(Banner{}).text, ui_text(*refusal)) << name << " " << folder;
      EXPECT_FALSE(slot->has_value());
    } else {
      EXPECT_FALSE(page.banner()) << name << " " << folder;
      EXPECT_TRUE(closes(create));
      EXPECT_TRUE(slot->has_value());
    }
  }
  auto slot = std::make_shared<std::optional<ContainerFormResult>>();
  NewContainerPage page(nullptr, 4, slot);
  type(page, 1, "  web  ");
  type(page, 13, " /srv ");
  ASSERT_TRUE(closes(page.handle_action(of_form(kNewContainerForm, nc::kCreate), std::nullopt)));
  // The first star follows the shared pointer and the second opens the optional, so this line
  // relies on Create having filled the slot. std::get throws if the result is of another kind.
  const auto& request = *std::get<form_results::NewContainer>(**slot).request;
  EXPECT_EQ(request.name, "web");
  EXPECT_EQ(request.working_dir, "/srv");
  EXPECT_EQ(request.user, std::nullopt);
  EXPECT_TRUE(request.keep_running);
  EXPECT_EQ(page.request().name, std::nullopt) << "the form's own request is left as it was";
}

// Editors add to the form's request; the form lists and removes the entries.
TEST(NewContainerFormTest, ListEditorsAddEntries) {
  auto slot = std::make_shared<std::optional<ContainerFormResult>>();
  machine::MachineSnapshot snapshot;
  // The volume editor further down needs a volume to offer. The test makes no choice there, so the
  // expected "data" is the editor's own default.
  snapshot.volumes = {machine::VolumeRow{"data", "local"}};
  NewContainerPage form(&snapshot, 4, slot);

  // The arg of kAdd picks the list: 0 ports, 2 volumes, 3 variables, 4 capabilities. The last
  // number is the form field that was selected.
  std::unique_ptr<Page> port = pushed(form.handle_action(of_form(kNewContainerForm, nc::kAdd, 0), 7));
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->title(), "Add a Port");
  EXPECT_FALSE(port->banner()) << "nothing typed yet";
  // A refused Add returns no action, so the editor stays open, and it brings up the banner that
  // was held back while nothing was typed.
  EXPECT_TRUE(port->handle_action(of_form(kListEditorForm, le::kAdd), std::nullopt).is_none());
  EXPECT_EQ(port->banner()->text, ui_text(TextId::ContainerPortInvalid));
  // Ports run from 1 to 65535, so 0 and 65536 are the nearest values outside. "8x" starts with a
  // digit but is no number.
  for (const auto& [text, ok] : std::vector<std::pair<std::string, bool>>{{"0", false}, {"65536", false}, {"8x", false}}) {
    type(*port, 0, text);
    EXPECT_EQ(!port->banner(), ok) << text;
  }
  // A leading plus sign is accepted, and the request then holds the number 80.
  type(*port, 0, "+80");
  type(*port, 2, "8080");
  EXPECT_TRUE(closes(port->handle_action(of_form(kListEditorForm, le::kAdd), std::nullopt)));
  ASSERT_EQ(form.request().ports.size(), 1u);
  EXPECT_EQ(form.request().ports[0].container_port, 80);

  std::unique_ptr<Page> variable = pushed(form.handle_action(of_form(kNewContainerForm, nc::kAdd, 3), 14));
  type(*variable, 0, " LANG ");
  type(*variable, 1, " C.UTF-8 ");
  EXPECT_TRUE(closes(variable->handle_action(of_form(kListEditorForm, le::kAdd), std::nullopt)));
  // The name loses the spaces around it, but the value keeps its own, since they may be part of
  // what the user wants to set.
  EXPECT_EQ(form.request().variables, std::vector<std::string>{"LANG= C.UTF-8 "});

  std::unique_ptr<Page> volume = pushed(form.handle_action(of_form(kNewContainerForm, nc::kAdd, 2), 9));
  type(*volume, 1, "/");
  // The refusal shows as soon as something is typed, without an Add before it.
  EXPECT_EQ(volume->banner()->text, ui_text(TextId::ContainerPathInvalid));
  type(*volume, 1, "/data");
  EXPECT_TRUE(closes(volume->handle_action(of_form(kListEditorForm, le::kAdd), std::nullopt)));

  // Capabilities: adding one moves it between given and taken away; removal indexes run across both.
  const auto capability = [&](std::uint64_t name, bool take_away, bool added = true) {
    // A new editor for each capability. The calls below address its two choices by arg 10, the
    // capability, and 11, given or taken away, while the selected fields are 0 and 1.
    std::unique_ptr<Page> editor = pushed(form.handle_action(of_form(kNewContainerForm, nc::kAdd, 4), 11));
    (void)editor->handle_action(of_form(kListEditorForm, le::kChoose, 10, name), 0);
    (void)editor->handle_action(of_form(kListEditorForm, le::kChoose, 11, take_away ? 1 : 0), 1);
    EXPECT_EQ(closes(editor->handle_action(of_form(kListEditorForm, le::kAdd), std::nullopt)), added) << name;
  };
  capability(9, true);   // NET_ADMIN taken away
  capability(9, false);  // then given
  capability(2, false);  // CHOWN
  capability(21, false, false);  // no such capability: refused
  capability(20, true);  // SYS_TIME
  // NET_ADMIN went to cap_drop first and left it when it was given. A move that only added would
  // leave it in both lists. The order is that of adding.
  EXPECT_EQ(form.request().cap_add, (std::vector<std::string>{"NET_ADMIN", "CHOWN"}));
  EXPECT_EQ(form.request().cap_drop, std::vector<std::string>{"SYS_TIME"});

  const std::vector<FormField> fields = form.form_fields();
  EXPECT_EQ(fields[7].value, "1 ports");
  EXPECT_EQ(fields[9].value, "1 volumes");
  // Two given and one taken away are counted together.
  EXPECT_EQ(fields[11].value, "3 capabilities");
  EXPECT_EQ(labels(form.field_choices(7)),
            (std::vector<std::string>{"Add", "Remove 8080 \u2192 80/TCP \u00b7 This computer only"}));
  // Index 0 is "Add", so the first entry's removal is at 1. The volume is read-only because the
  // test did not choose otherwise.
  EXPECT_EQ(labels(form.field_choices(9))[1], "Remove data \u2192 /data \u00b7 Read-only");
  (void)form.handle_action(of_form(kNewContainerForm, nc::kRemove, 4, 2), 11);
  (void)form.handle_action(of_form(kNewContainerForm, nc::kRemove, 4, 0), 11);
  // The removal indexes run over NET_ADMIN, CHOWN, SYS_TIME. Index 2 is past the two given ones
  // and removes SYS_TIME; index 0 then removes NET_ADMIN. Taking the higher index first leaves the
  // lower one valid.
  EXPECT_EQ(form.request().cap_add, std::vector<std::string>{"CHOWN"});
  EXPECT_TRUE(form.request().cap_drop.empty());
  (void)form.handle_action(of_form(kNewContainerForm, nc::kRemove, 0, 0), 7);
  EXPECT_EQ(form.form_fields()[7].value, "None");
}

// Runs the editor on a request of its own, with no form behind it, and plays the folder picker's
// answers by hand.
TEST(ListItemEditorTest, VolumesFoldersAndThePicker) {
  auto request = std::make_shared<machine::NewContainerRequest>();
  ListItemEditorPage no_volumes(request, ListEntryKind::Volume, {});
  EXPECT_EQ(no_volumes.banner()->text, ui_text(TextId::NoVolumesYet)) << "shown before anything is typed";

  ListItemEditorPage folder(request, ListEntryKind::Folder, {});
  EXPECT_EQ(folder.buttons().size(), 2u);
  // Two picks are started without an answer between them, so the second takes the place of the
  // first and the first number goes stale.
  AppAction first = folder.handle_action(of_form(kListEditorForm, le::kChooseFolder), std::nullopt);
  AppAction second = folder.handle_action(of_form(kListEditorForm, le::kChooseFolder), std::nullopt);
  // Digs out the number the picker's outcome has to carry. std::get throws if the action is not a
  // folder request.
  const auto number = [](AppAction& action) {
    return std::get<PageRequest::PickFolder>(std::get<AppAction::Request>(action.value).request.value).request;
  };
  // This text has to outlast both the stale answer and the closed picker.
  type(folder, 0, "/home/me/old");
  std::optional<PageEvent> stale = PageEvent{PickerOutcome{number(first), PickerOutcome::Folder{"/home/me/a", "a"}}};
  (void)folder.on_task_result(stale);
  EXPECT_TRUE(stale.has_value()) << "the first pick was replaced";
  std::optional<PageEvent> closed = PageEvent{PickerOutcome{number(second), PickerOutcome::Closed{}}};
  (void)folder.on_task_result(closed);
  EXPECT_EQ(folder.form_fields()[0].input != nullptr ? base::text_field_text(*folder.form_fields()[0].input) : "",
            "/home/me/old");
  AppAction third = folder.handle_action(of_form(kListEditorForm, le::kChooseFolder), std::nullopt);
  std::optional<PageEvent> chosen = PageEvent{PickerOutcome{number(third), PickerOutcome::Folder{"/home/me/src", "src"}}};
  (void)folder.on_task_result(chosen);
  // An event that was used is emptied, in contrast to the stale one above, which keeps its value.
  EXPECT_FALSE(chosen.has_value());
  type(folder, 1, "/src");
  (void)folder.handle_action(of_form(kListEditorForm, le::kChoose, 7, 1), 2);
  EXPECT_TRUE(closes(folder.handle_action(of_form(kListEditorForm, le::kAdd), std::nullopt)));
  ASSERT_EQ(request->folders.size(), 1u);
  // The picked path has replaced the typed one.
  EXPECT_EQ(request->folders[0].host_folder, "/home/me/src");
  EXPECT_TRUE(request->folders[0].writable);
}

namespace bi = build_image_action;

TEST(BuildImageFormTest, ChecksArgumentsAndBuild) {
  auto slot = std::make_shared<std::optional<ContainerFormResult>>();
  BuildImagePage page(slot);
  EXPECT_FALSE(page.banner());
  // An empty build file field takes the folder's Containerfile first, its Dockerfile otherwise.
  EXPECT_EQ(page.form_fields()[1].hint, "optional · Containerfile, else Dockerfile, if empty");
  // A first Build on the untouched form is refused and brings up the banner; from then on the
  // banner follows the typing.
  EXPECT_TRUE(page.handle_action(of_form(kBuildImageForm, bi::kBuild), std::nullopt).is_none());
  EXPECT_EQ(page.banner()->text, ui_text(TextId::HostFolderMissing));
  type(page, 0, " /home/me/tool ");
  // One refusal shows at a time, the folder's before the image name's, so filling in the folder
  // uncovers the next.
  EXPECT_EQ(page.banner()->text, ui_text(TextId::ImageNameInvalid));
  type(page, 2, "localhost:5000/tool");
  // A registry with a port is refused: the text after the last colon contains a slash, so it is
  // not taken for a tag.
  EXPECT_EQ(page.banner()->text, ui_text(TextId::ImageNameInvalid));
  type(page, 2, "my-tool:V1");
  // Upper case is allowed in the tag, though not in the name before it.
  EXPECT_FALSE(page.banner());
  // White space alone counts as no build file, which the absent job.dockerfile confirms at the
  // end.
  type(page, 1, "  ");

  std::unique_ptr<Page> argument = pushed(page.handle_action(of_form(kBuildImageForm, bi::kAdd), 3));
  ASSERT_NE(argument, nullptr);
  EXPECT_EQ(argument->title(), "Add a Build Argument");
  type(*argument, 0, "1X");
  // A build argument's name follows the rule for variables: "1X" starts with a digit and fails,
  // "_VERSION" passes.
  EXPECT_EQ(argument->banner()->text, ui_text(TextId::VariableNameInvalid));
  type(*argument, 0, "_VERSION");
  type(*argument, 1, "2");
  EXPECT_TRUE(closes(argument->handle_action(of_form(kListEditorForm, le::kAdd), std::nullopt)));
  // The editor wrote into the list it shares with the form, so the count changes without anything
  // being handed back.
  EXPECT_EQ(page.form_fields()[3].value, "1 arguments");
  (void)page.handle_action(of_form(kBuildImageForm, bi::kChoose, 4, 1), 4);
  (void)page.handle_action(of_form(kBuildImageForm, bi::kChoose, 5, 1), 5);
  ASSERT_TRUE(closes(page.handle_action(of_form(kBuildImageForm, bi::kBuild), std::nullopt)));
  const machine::jobs::BuildImage& job = std::get<form_results::BuildImage>(**slot).job;
  // The spaces typed around the folder are gone in the job.
  EXPECT_EQ(job.folder, "/home/me/tool");
  EXPECT_EQ(job.name, "my-tool:V1");
  EXPECT_EQ(job.build_args, std::vector<std::string>{"_VERSION=2"});
  EXPECT_EQ(job.dockerfile, std::nullopt);
  EXPECT_TRUE(job.no_cache);
  EXPECT_TRUE(job.pull);
}

}  // namespace
}  // namespace vexa::app
