#include "ssh_client/sftp_body_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vexa::ssh_client::sftp {
namespace {

constexpr std::size_t kAnswer = 255 * 1024 + 13;

TEST(BodyPool, KeepsBigBodiesOnlyWhileLeasedAndHandsThemOutAgain) {
  const auto pool = std::make_shared<BodyPool>();
  pool->give_back(pool->take(kAnswer));
  EXPECT_EQ(pool->kept(), 0u) << "kept with no lease";

  BodyPool::Lease lease(pool);
  PacketBody body = pool->take(kAnswer);
  const std::uint8_t* buffer = body.data();
  pool->give_back(std::move(body));
  pool->give_back(PacketBody(BodyPool::kPooledBytes - 1));
  EXPECT_EQ(pool->kept(), 1u) << "only the big body is kept";

  // A small body does not take a big one; an answer that fits does, at its own length.
  EXPECT_EQ(pool->take(100).size(), 100u);
  EXPECT_EQ(pool->kept(), 1u);
  const PacketBody again = pool->take(kAnswer - 1000);
  EXPECT_EQ(again.data(), buffer);
  EXPECT_EQ(again.size(), kAnswer - 1000);
  EXPECT_EQ(pool->kept(), 0u);

  // Full: what comes back past the bound is freed.
  for (std::size_t i = 0; i < BodyPool::kKept + 3; ++i) pool->give_back(PacketBody(kAnswer));
  EXPECT_EQ(pool->kept(), BodyPool::kKept);

  // A moved lease still holds the pool; the last lease's end lets the bodies go.
  BodyPool::Lease other(pool);
  BodyPool::Lease moved(std::move(lease));
  other = BodyPool::Lease();
  EXPECT_EQ(pool->kept(), BodyPool::kKept);
  moved = BodyPool::Lease();
  EXPECT_EQ(pool->kept(), 0u);
}

}  // namespace
}  // namespace vexa::ssh_client::sftp
