// The remote folder page without a server: while its first listing runs it says so, and a
// listing that fails takes that line away and says why instead.
#include "app/ssh/remote_folder_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "app/model/remote_page_events.h"
#include "base/fake_time_source.h"

namespace vexa::app {
namespace {

namespace results = transport::remote_files_results;

TEST(RemoteFolderPageTest, AFailedListingTakesTheProgressLineAway) {
  auto server = std::make_shared<transport::TransferServer>();
  server->label = "box";
  const std::vector<std::pair<const char*, transport::RemoteFilesResult>> cases = {
      {"failed", results::Failed{"Connection refused"}},
      {"sign-in needed", results::SignInFirst{}},
      {"home not found", results::NotFound{}},
  };
  for (const auto& [name, result] : cases) {
    SCOPED_TRACE(name);
    RemoteFolderPage page(server, base::clock_new(std::make_shared<base::FakeTimeSource>()));
    AppAction opened = page.open_action();
    const auto& asked = std::get<PageRequest::RemoteFiles>(
        std::get<AppAction::Request>(opened.value).request.value);
    EXPECT_EQ(page.empty_message(), "Listing folder");

    std::optional<PageEvent> answer = RemoteFilesTaskResult{asked.request, result};
    (void)page.on_task_result(answer);
    EXPECT_EQ(page.empty_message(), "");
    ASSERT_TRUE(page.banner());
    EXPECT_EQ(page.banner()->tone, Banner::kWarning);
    EXPECT_TRUE(page.banner()->text.starts_with("Couldn't list folder: ")) << page.banner()->text;
  }
}

}  // namespace
}  // namespace vexa::app
