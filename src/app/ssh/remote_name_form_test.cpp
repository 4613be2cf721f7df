// The new-folder and rename form without a server: its titles, the names it refuses before
// asking, the request it sends, Back while it runs, and the answers it takes.
#include "app/ssh/remote_name_form.h"

#include <gtest/gtest.h>

#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "base/text.h"

namespace vexa::app {
namespace {

namespace ops = transport::remote_files_ops;
namespace results = transport::remote_files_results;
using ssh_client::RemoteEntry;
using ssh_client::RemoteEntryKind;

std::shared_ptr<const transport::TransferServer> server() {
  auto s = std::make_shared<transport::TransferServer>();
  s->label = "box";
  s->server_id = 7;
  return s;
}

RemoteEntry entry(std::string name, RemoteEntryKind kind) {
  RemoteEntry e;
  e.path = "/srv/data/" + name;
  e.name = std::move(name);
  e.kind = kind;
  return e;
}

const PageRequest::RemoteFiles* request_of(const AppAction& action) {
  const auto* request = std::get_if<AppAction::Request>(&action.value);
  return request == nullptr ? nullptr : std::get_if<PageRequest::RemoteFiles>(&request->request.value);
}

void type_name(RemoteNameForm& form, std::string_view name) { base::text_field_set_text(*form.text_field_mut(0), name); }

AppAction save(RemoteNameForm& form) { return form.handle_action(remote_page_action(RemoteNameForm::kSave), std::nullopt); }

AppAction answer(RemoteNameForm& form, std::uint64_t request, transport::RemoteFilesResult result) {
  std::optional<PageEvent> event = RemoteFilesTaskResult{request, std::move(result)};
  return form.on_task_result(event);
}

TEST(RemoteNameFormTest, TitlesFollowWhatIsNamed) {
  EXPECT_EQ(RemoteNameForm(server(), "/srv", {}, nullptr).title(), "New folder");
  const struct {
    RemoteEntryKind kind;
    const char* title;
  } cases[] = {{RemoteEntryKind::Folder, "Rename folder"},
               {RemoteEntryKind::FolderLink, "Rename link"},
               {RemoteEntryKind::File, "Rename file"},
               {RemoteEntryKind::Link, "Rename link"},
               {RemoteEntryKind::Other, "Rename special file"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RemoteNameForm(server(), "/srv", {}, entry("x", c.kind), nullptr).title(), c.title);
  }
  EXPECT_EQ(RemoteNameForm(server(), "/D:/work", {}, nullptr).subtitle(), "D:\\work");
  EXPECT_EQ(RemoteNameForm(server(), "/srv/data", {}, nullptr).subtitle(), "/srv/data");
}

// Names that cannot be one path component, or that the folder holds, are refused before any
// request; the refusal shows until the name is edited.
TEST(RemoteNameFormTest, RefusedNamesAskNothingAndShowUntilEdited) {
  RemoteNameForm form(server(), "/srv/data", {"taken"}, nullptr);
  const struct {
    const char* name;
    const char* banner;
  } refused[] = {{"", "You can't use this name."},
                 {".", "You can't use this name."},
                 {"..", "You can't use this name."},
                 {"a/b", "You can't use this name."},
                 {"taken", "A file, folder, or link with this name already exists."}};
  for (const auto& r : refused) {
    type_name(form, r.name);
    EXPECT_TRUE(save(form).is_none()) << r.name;
    ASSERT_TRUE(form.banner()) << r.name;
    EXPECT_EQ(form.banner()->text, r.banner) << r.name;
  }
  type_name(form, "takenx");
  EXPECT_FALSE(form.banner()) << "the refusal goes with the first edit";
  type_name(form, "taken");
  EXPECT_TRUE(form.banner()) << "and shows again for the name it refused";
}

TEST(RemoteNameFormTest, AnUnchangedNameClosesWithoutARequest) {
  RemoteNameForm form(server(), "/srv/data", {"notes.txt"}, entry("notes.txt", RemoteEntryKind::File), nullptr);
  EXPECT_EQ(base::text_field_text(*form.text_field_mut(0)), "notes.txt");
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(save(form).value));
}

// A rename asks the worker for the move of the old path to the new one; the finished answer
// closes the form and tells the browser the new name.
TEST(RemoteNameFormTest, ARenameSendsItsPathsAndReportsTheNewName) {
  auto finished = std::make_shared<std::optional<std::string>>();
  RemoteNameForm form(server(), "/srv/data", {"notes.txt"}, entry("notes.txt", RemoteEntryKind::File), finished);
  type_name(form, "renamed.txt");
  const AppAction sent = save(form);
  const PageRequest::RemoteFiles* request = request_of(sent);
  ASSERT_NE(request, nullptr);
  const auto* rename = std::get_if<ops::Rename>(&request->operation);
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->from, "/srv/data/notes.txt");
  EXPECT_EQ(rename->to, "/srv/data/renamed.txt");
  EXPECT_EQ(rename->new_name, "renamed.txt");
  EXPECT_TRUE(form.is_refreshing());
  EXPECT_TRUE(save(form).is_none()) << "Save does nothing while the request runs";

  EXPECT_TRUE(answer(form, request->request + 1, results::Done{}).is_none()) << "another request's answer";
  EXPECT_FALSE(*finished);
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(answer(form, request->request, results::Done{}).value));
  EXPECT_EQ(*finished, "renamed.txt");
}

// A failure keeps the form with the reason; Back while a request runs stops it and keeps the
// form, and its late answer is not taken; a second Back leaves.
TEST(RemoteNameFormTest, FailuresAndBackKeepTheForm) {
  RemoteNameForm form(server(), "/srv/data", {}, nullptr);
  type_name(form, "new");
  const AppAction first = save(form);
  ASSERT_NE(request_of(first), nullptr);
  const auto* create = std::get_if<ops::CreateFolder>(&request_of(first)->operation);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->path, "/srv/data/new");
  EXPECT_TRUE(answer(form, request_of(first)->request, results::Failed{"Permission denied"}).is_none());
  ASSERT_TRUE(form.banner());
  EXPECT_EQ(form.banner()->text, "Couldn't create folder: Permission denied");
  EXPECT_FALSE(form.is_refreshing());

  const AppAction second = save(form);
  ASSERT_NE(request_of(second), nullptr);
  EXPECT_FALSE(form.banner()) << "a new try clears the old reason";
  EXPECT_TRUE(form.navigate_back().is_none());
  EXPECT_FALSE(form.is_refreshing());
  EXPECT_TRUE(request_of(second)->cancel.is_cancelled());
  EXPECT_TRUE(answer(form, request_of(second)->request, results::Done{}).is_none());
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(form.navigate_back().value));
}

}  // namespace
}  // namespace vexa::app
