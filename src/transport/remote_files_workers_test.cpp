// Remote-files workers without a server: byte sizes and error texts, and a browser worker
// that goes idle while requests keep coming, losing none of them.
#include "transport/remote_files_session.h"
#include "transport/remote_files_workers.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "transport/remote_files_text.h"

namespace vexa::transport {
namespace {

namespace errors = ssh_client::remote_files_errors;
using namespace std::chrono_literals;

TEST(RemoteFilesText, ByteSizes) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0 B"},           {999, "999 B"},       {1000, "1.0 kB"},        {1500, "1.5 kB"},
      {9999, "10.0 kB"},    {12345, "12 kB"},     {999999, "1000 kB"},     {5000000, "5.0 MB"},
      {1ULL << 40, "1.1 TB"}, {5'000'000'000'000'000ULL, "5000 TB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(format_byte_size(bytes), text) << bytes;
}

TEST(RemoteFilesText, ErrorTexts) {
  const std::vector<std::pair<RemoteFilesError, std::string>> cases = {
      {{errors::Canceled{}}, "Operation canceled."},
      {{errors::TooLarge{5'000'001, 5'000'000}}, "This file is 5.0 MB. Files over 5 MB can't be opened here."},
      {{errors::Message{"Failure"}}, "SFTP error: Failure"},
      {{errors::FolderMissing{"/tmp"}}, "/tmp isn't on the server."},
      {{errors::LocalWrite{"No space left on device"}},
       "Couldn't write the temporary download file: No space left on device"},
      {{errors::PermissionDenied{}}, "Permission denied on the server."},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(transfer_error_text(error), text);
}

TEST(RemoteFilesResult, FailuresBecomeTheirResults) {
  EXPECT_TRUE(std::holds_alternative<remote_files_results::Canceled>(
      remote_files_error_result({errors::Canceled{}})));
  EXPECT_TRUE(std::holds_alternative<remote_files_results::SignInFirst>(
      remote_files_error_result({errors::Ssh{{ssh_client::ssh_errors::Authentication{}}}})));
  const auto failed = remote_files_error_result({errors::NotFound{}});
  ASSERT_TRUE(std::holds_alternative<remote_files_results::Failed>(failed));
  EXPECT_EQ(std::get<remote_files_results::Failed>(failed).text, "Not found.");
}

// What a worker posted, for a test to wait on.
struct Posted {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::uint64_t> ids;

  void add(std::uint64_t id) {
    std::lock_guard lock(mutex);
    ids.insert(id);
    changed.notify_all();
  }
  bool wait_for(std::uint64_t id) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 30s, [&] { return ids.contains(id); });
  }
};

// A worker that idles for a moment only, fed at random moments around its timeout: every send
// that goes through is answered, and every other one finds the worker gone, never a queue that
// nobody reads. (Cancelled requests are answered without a server.)
TEST(RemoteFilesWorker, ARequestToAnIdleWorkerIsNeverLost) {
  Posted posted;
  std::mt19937 random(7);
  auto server = std::make_shared<TransferServer>();
  std::uint64_t next_id = 1;
  int restarts = 0;
  for (int round = 0; round < 100; ++round) {
    auto [sender, receiver] = session::make_unbounded<RemoteFilesRequest>();
    std::thread worker([receiver = std::move(receiver), &posted]() mutable {
      remote_files_worker_b(std::move(receiver), [&posted](std::uint64_t id, RemoteFilesResult result) {
        EXPECT_TRUE(std::holds_alternative<remote_files_results::Canceled>(result));
        posted.add(id);
      }, 200us);
    });
    for (;;) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
      ssh_client::CancelToken cancel;
      cancel.cancel();
      const std::uint64_t id = next_id++;
      auto sent = sender.try_send({id, cancel, server, remote_files_ops::List{}});
      if (!sent) {
        ++restarts;
        break;
      }
      ASSERT_TRUE(posted.wait_for(id)) << "request " << id << " was queued and never answered";
    }
    worker.join();
  }
  EXPECT_EQ(restarts, 100);
}

}  // namespace
}  // namespace vexa::transport
