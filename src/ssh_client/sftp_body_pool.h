// The big packet bodies of a download's answers, handed back once their bytes are written and
// taken again for the next answers. The program maps every block past 128 KiB on its own
// (base/free_heap.h), so a fresh body for each answer of about 255 KiB cost a mapping, a fault
// and a zeroed page for every 4 KiB, and the unmapping after the write: a sixth of a download's
// time. Bodies are kept only while a reader leases the pool; the last lease's end lets them go.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "ssh_client/sftp_client.h"

namespace vexa::ssh_client::sftp {

class BodyPool {
 public:
  // Bodies smaller than this come from the heap as before.
  static constexpr std::size_t kPooledBytes = 64 * 1024;
  // Enough for what a download holds at once: its reads in flight and its writer's queue.
  static constexpr std::size_t kKept = 96;

  // While a lease lives, the bodies handed back are kept.
  class Lease {
   public:
    Lease() = default;
    explicit Lease(std::shared_ptr<BodyPool> pool);
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&& other) noexcept;
    ~Lease();
    [[nodiscard]] const std::shared_ptr<BodyPool>& pool() const { return pool_; }

   private:
    void end();
    std::shared_ptr<BodyPool> pool_;
  };

  // A body of `length` bytes, unset: a kept one when it fits, else a new one.
  PacketBody take(std::size_t length);
  // Keeps a big body while leased and not full; otherwise it is freed.
  void give_back(PacketBody body);
  [[nodiscard]] std::size_t kept() const;

 private:
  mutable std::mutex mutex_;
  std::vector<PacketBody> kept_;
  int leases_ = 0;
};

}  // namespace vexa::ssh_client::sftp
