// Drops on the App: files over a shell's pane are taken as files and typed as quoted paths at
// the drop point, text is pasted (bracketed when asked), and a refused name types nothing. Files
// handed over by other programs gather on one hand-off page.
#include "app/app_core.h"

#include <gtest/gtest.h>

#include <array>

#include "app/fakes/fake_platform_services.h"
#include "app/model/page_record.h"
#include "app/pages/hand_off_page.h"
#include "app/testing/shell_app.h"
#include "app/testing/test_page.h"
#include "base/testing/temp_dir.h"

namespace vexa::app {
namespace {

// Drives the App through its public drag call and window events; the shells record what was typed
// into them.
class FileDropTest : public testing::ShellApp {
 protected:
  DropAnswer drag(std::span<const DropFormat> formats, PointPx at) { return app_->on_drag_over(formats, at); }
  // The drag event comes first because the drop event carries no position: the App uses the one
  // the last drag left.
  void drop(WindowEvent::FileDrop event, PointPx at) {
    app_->handle_window_event(WindowEvent::DragOver{at.x, at.y});
    app_->handle_window_event(std::move(event));
  }
};

// kBoth and kText are what a drag offers; with both, a local shell prefers the files.
constexpr std::array kBoth{DropFormat::Files, DropFormat::Text};
constexpr std::array kText{DropFormat::Text};

TEST_F(FileDropTest, FilesOverAPaneAreTypedQuoted) {
  const PointPx at = cell(2, 3);
  EXPECT_EQ(drag(kBoth, at), DropAnswer::AcceptFiles);
  EXPECT_EQ(drag(kText, at), DropAnswer::AcceptText);
  EXPECT_EQ(drag(kBoth, {-5, -5}), DropAnswer::Refuse) << "outside every pane";

  // Percent escapes are decoded before quoting, so %20 becomes a space inside the quotes. The
  // apostrophe closes the quote, adds an escaped one and opens it again: it's turns into
  // 'it'\''s'. Each path ends with a space.
  drop({std::vector<std::string>{"file:///tmp/a%20b", "file:///tmp/it's"}, std::nullopt, DropFormat::Files}, at);
  EXPECT_EQ(shells_[0].typed(), "'/tmp/a b' '/tmp/it'\\''s' ");

  // The program turns bracketed paste on, so the dropped text must arrive between the 200~ and
  // 201~ markers.
  output(0, "\x1b[?2004h");
  drop({std::nullopt, std::string("echo hi"), DropFormat::Text}, at);
  EXPECT_EQ(shells_[0].typed(), "\x1b[200~echo hi\x1b[201~");
}

TEST_F(FileDropTest, ARefusedNameTypesNothingAndSaysWhy) {
  // %1B decodes to the escape character, which is refused. The good path before it must not be
  // typed either.
  drop({std::vector<std::string>{"file:///tmp/ok", "file:///tmp/x%1B"}, std::nullopt, DropFormat::Files}, cell(0, 0));
  EXPECT_EQ(shells_[0].typed(), "");
  ASSERT_TRUE(active().tracked_target.has_value());
  EXPECT_EQ(active().tracked_target->tone, session::NoticeTone::Failure);
}

// With no drag before it, the drop has no stored position and so no target.
TEST_F(FileDropTest, ADropWithoutADragPositionIsIgnored) {
  app_->handle_window_event(WindowEvent::FileDrop{std::vector<std::string>{"file:///tmp/a"}, std::nullopt,
                                                   DropFormat::Files});
  EXPECT_EQ(shells_[0].typed(), "");
}

TEST_F(FileDropTest, HandedFilesJoinTheHandOffPageAlreadyOpen) {
  test_support::TempDir dir;
  const std::string a = dir.write("a.txt", "a").string();
  const std::string b = dir.write("b.txt", "b").string();
  const std::string c = dir.write("c.txt", "c").string();
  // Looks only at the page on top and gives null when that is another kind of page, so a non-null
  // result also proves the hand-off page is in front.
  const auto shown = [&]() -> const HandOffPage* {
    const PageRecord* record = app_->current_page();
    return record ? dynamic_cast<const HandOffPage*>(record->page.get()) : nullptr;
  };
  app_->open_handed_files({a});
  // The second batch repeats a, which must neither add a row nor become the file shown: b is new,
  // so the page moves to item 2 of 2.
  app_->open_handed_files({b, a});
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->list_items().size(), 2u) << "a is listed once";
  EXPECT_EQ(shown()->subtitle(), "2 of 2 · b.txt") << "the newly handed file shows";

  // Over another page, the hand-off page comes to the top with the new file.
  app_->push_page(std::make_unique<testing::TestPage>(testing::TestPageOptions{}));
  app_->open_handed_files({c});
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->list_items().size(), 3u);
  // Closing page by page shows the stack's order: hand-off page, then the test page, then nothing.
  // A second hand-off page would still be showing at the end.
  ASSERT_TRUE(app_->close_current_page());
  ASSERT_NE(app_->current_page(), nullptr);
  EXPECT_NE(dynamic_cast<const testing::TestPage*>(app_->current_page()->page.get()), nullptr);
  ASSERT_TRUE(app_->close_current_page());
  EXPECT_FALSE(app_->page_showing()) << "one hand-off page, not one for each hand-over";
}

}  // namespace
}  // namespace vexa::app
