// The hand-off page steps through the handed files with their caption and preview, pastes their
// quoted paths, sends them to a server's home folder, and takes files handed over later.
#include "app/pages/hand_off_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/model/app_action.h"
#include "app/pages/dropped_items.h"
#include "base/testing/temp_dir.h"

namespace vexa::app {
namespace {

// Each test gets its own fixture, so its files land in a fresh temporary directory. The files are
// real because the page and text_file_head read previews from disk.
class HandOffPageTest : public ::testing::Test {
 protected:
  // The recorded size is the true content size, so the size check made before reading passes for
  // these small files.
  transport::LocalItem file(const std::string& name, const std::string& content) {
    const auto path = dir_.write(name, content);
    return transport::LocalItem{path.string(), name, content.size(), false};
  }
  // Any bytes make a 1 x 1 picture: which file shows a picture is what is looked at.
  static PictureDecoder decoder() {
    // It never fails, so whether a file shows a picture depends on the checks made before
    // decoding, such as the name's extension.
    return [](std::span<const std::uint8_t>,
              std::uint32_t) -> std::expected<terminal::RgbaImage, std::string> {
      return terminal::RgbaImage{std::vector<std::uint8_t>(4, 255), 0, 1, 1};
    };
  }
  // The value carries an action's argument, such as the server's index for Send; the actions that
  // need none leave it at 0.
  static AppAction run(HandOffPage& page, HandOffCode code, std::uint64_t value = 0) {
    return page.handle_action(
        PageAction{kHandOffFamily, static_cast<std::uint8_t>(code), 0, 0, value}, std::nullopt);
  }
  // Buttons come back in footer order, so comparing the labels checks the order as well as which
  // buttons are offered.
  static std::vector<std::string> labels(const Page& page) {
    std::vector<std::string> out;
    for (const FooterButton& button : page.buttons()) out.push_back(button.label);
    return out;
  }

  test_support::TempDir dir_;
};

TEST_F(HandOffPageTest, StepsThroughTheFilesWithCaptionAndPreview) {
  // One file for each kind of preview: text, picture and neither. The blob's length is given
  // explicitly because its first byte is NUL, which would otherwise end the string at once.
  HandOffPage page({file("notes.txt", "first line\nsecond line\n"), file("shot.png", "png bytes"),
                    file("blob.bin", std::string("\x00\x01\x02", 3))},
                   {}, decoder());
  EXPECT_EQ(page.subtitle(), "1 of 3 · notes.txt");
  EXPECT_EQ(page.description(), "first line\nsecond line\n");
  EXPECT_EQ(page.preview_image(), nullptr);
  EXPECT_EQ(page.preview_placeholder(), std::nullopt) << "the text stands in for a picture";
  EXPECT_EQ(labels(page), (std::vector<std::string>{"Paste Paths", "Previous", "Next"}));
  ASSERT_TRUE(page.banner().has_value()) << "no SSH tab: the page says how to send";

  // Stepping wraps at both ends: Previous from index 0 goes to index 2, captioned 3 of 3. The
  // action is none because the page handles the step itself and stays open.
  EXPECT_TRUE(run(page, HandOffCode::Previous).is_none());
  EXPECT_EQ(page.subtitle(), "3 of 3 · blob.bin");
  // The text head of notes.txt must be dropped on the step, or it would stand beside the wrong
  // file.
  EXPECT_EQ(page.description(), std::nullopt);
  EXPECT_EQ(page.preview_placeholder(), "No preview");
  (void)run(page, HandOffCode::Next);
  EXPECT_EQ(page.current(), 0u) << "Next from the last shows the first";
  (void)page.handle_action(page.item_action(1), std::nullopt);
  // The action of row 1 is passed back into the page, so this covers both what a row produces and
  // how it is handled.
  EXPECT_EQ(page.subtitle(), "2 of 3 · shot.png");
  EXPECT_NE(page.preview_image(), nullptr);
  EXPECT_EQ(page.description(), std::nullopt);
  // Rows 0 to 2 exist for three files, so row 3 is the first one past the end.
  EXPECT_TRUE(page.item_action(3).is_none());
}

TEST_F(HandOffPageTest, ATextHeadIsShortAndPlain) {
  std::string long_text;
  // Forty lines, numbered 0 to 39, stay far below the byte limit, so only the line limit cuts the
  // text.
  for (int i = 0; i < 40; ++i) long_text += "line " + std::to_string(i) + "\n";
  const auto head = text_file_head(file("long.txt", long_text).path);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(std::count(head->begin(), head->end(), '\n'), static_cast<long>(kTextPreviewLines) - 1);
  EXPECT_TRUE(head->ends_with("line 15"));
  // An escape character, a byte that UTF-8 does not allow, and an empty file each give no head.
  for (const std::string& refused :
       {std::string("\x1b[2Jclear"), std::string("bad \xff utf-8"), std::string()}) {
    EXPECT_EQ(text_file_head(file("refused.txt", refused).path), std::nullopt) << refused;
  }
  // One byte above the limit, 65,537 in all, refuses the whole file instead of showing its start.
  EXPECT_EQ(text_file_head(file("big.txt", std::string(kTextPreviewLimit + 1, 'a')).path),
            std::nullopt);
}

TEST_F(HandOffPageTest, OneFileHasNoCaptionAndNoStepping) {
  HandOffPage page({file("only.txt", "x")}, {}, decoder());
  EXPECT_EQ(page.subtitle(), std::nullopt);
  EXPECT_EQ(labels(page), (std::vector<std::string>{"Paste Paths"}));
}

TEST_F(HandOffPageTest, PastesTheQuotedPathsAndRefusesAControlCharacter) {
  // The name has a quote and a space, both of which the shell would treat specially if left
  // unquoted.
  const transport::LocalItem a = file("it's here.txt", "a");
  const transport::LocalItem b = file("b.txt", "b");
  HandOffPage page({a, b}, {}, decoder());
  // The action is kept in a variable because the pointers taken below point into it.
  AppAction pasted = run(page, HandOffCode::PastePaths);
  auto* then = std::get_if<AppAction::CloseThen>(&pasted.value);
  ASSERT_NE(then, nullptr);
  auto* paste =
      std::get_if<PageRequest::PasteIntoTerminal>(&std::get<PageRequest>(then->next).value);
  ASSERT_NE(paste, nullptr);
  // The two quoted paths follow each other directly, so the page itself adds no separator between
  // them.
  EXPECT_EQ(paste->text, shell_quote_path(a.path) + shell_quote_path(b.path));

  HandOffPage hostile({file("esc\x1b[2J", "x")}, {}, decoder());
  // Quoting does not make up for a control character: no action comes out, so the page stays open
  // and can show its warning.
  EXPECT_TRUE(run(hostile, HandOffCode::PastePaths).is_none());
  ASSERT_TRUE(hostile.banner().has_value());
  EXPECT_EQ(hostile.banner()->tone, Banner::kWarning);
}

TEST_F(HandOffPageTest, SendsEveryFileToTheChosenServersHomeFolder) {
  auto first = std::make_shared<transport::TransferServer>();
  auto second = std::make_shared<transport::TransferServer>();
  const std::vector<transport::LocalItem> files{file("a.txt", "a"), file("b.txt", "b")};
  HandOffPage page(files, {{"one", first}, {"two", second}}, decoder());
  EXPECT_EQ(labels(page), (std::vector<std::string>{"Paste Paths", "Send to one", "Send to two",
                                                    "Previous", "Next"}));
  EXPECT_FALSE(page.banner().has_value());
  // The value is an index into the servers as given, so 1 picks "two".
  AppAction sent = run(page, HandOffCode::Send, 1);
  auto* then = std::get_if<AppAction::CloseThen>(&sent.value);
  ASSERT_NE(then, nullptr);
  auto* jobs = std::get_if<PageRequest::EnqueueTransfers>(&std::get<PageRequest>(then->next).value);
  ASSERT_NE(jobs, nullptr);
  // Shared pointers compare by address, so this proves that the very server handed in is used, not
  // an equal one.
  EXPECT_EQ(jobs->server, second);
  // Both files travel in a single upload job, in the order they were handed over.
  ASSERT_EQ(jobs->jobs.size(), 1u);
  const auto& upload = std::get<transport::transfer_jobs::UploadItems>(jobs->jobs[0]);
  EXPECT_EQ(upload.items, files);
  EXPECT_EQ(upload.destination, "") << "the home folder";
  // With two servers the valid indexes are 0 and 1; an index past them does nothing.
  EXPECT_TRUE(run(page, HandOffCode::Send, 2).is_none());
}

TEST_F(HandOffPageTest, FilesHandedOverLaterJoinTheListWithTheServersOpenNow) {
  const transport::LocalItem a = file("a.txt", "first");
  HandOffPage page({a}, {}, decoder());
  ASSERT_TRUE(page.banner().has_value());
  auto server = std::make_shared<transport::TransferServer>();
  // The known file comes last here. The list becomes a.txt, b.png, so the new file has index 1 and
  // the caption counts it as 2 of 2.
  page.hand_over({file("b.png", "png bytes"), a}, {{"one", server}});
  EXPECT_EQ(page.list_items().size(), 2u) << "a file listed already is not listed again";
  EXPECT_EQ(page.subtitle(), "2 of 2 · b.png") << "the first new file shows";
  EXPECT_NE(page.preview_image(), nullptr);
  EXPECT_FALSE(page.banner().has_value()) << "a server is offered now";
  // The second file brings the stepping buttons, and the new server brings its Send button.
  EXPECT_EQ(labels(page), (std::vector<std::string>{"Paste Paths", "Send to one", "Previous",
                                                    "Next"}));

  // The server list is replaced even when no file is new: an empty one removes the Send button and
  // brings the banner back.
  page.hand_over({a}, {});
  EXPECT_EQ(page.current(), 1u) << "nothing new: the shown file stays";
  EXPECT_TRUE(page.banner().has_value()) << "the SSH tab has closed";
  EXPECT_EQ(labels(page), (std::vector<std::string>{"Paste Paths", "Previous", "Next"}));
}

}  // namespace
}  // namespace vexa::app
