/*
 * Hands out large packet buffers and takes them back under one mutex, keeping returned ones only
 * while the lease count is above zero.
 */
#include "ssh_client/sftp_body_pool.h"

#include <utility>

namespace vexa::ssh_client::sftp {

BodyPool::Lease::Lease(std::shared_ptr<BodyPool> pool) : pool_(std::move(pool)) {
  std::lock_guard lock(pool_->mutex_);
  ++pool_->leases_;
}

BodyPool::Lease& BodyPool::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    end();
    pool_ = std::move(other.pool_);
  }
  return *this;
}

BodyPool::Lease::~Lease() { end(); }

void BodyPool::Lease::end() {
  if (!pool_) return;
  // The kept bodies move here under the lock and are freed after it is released, so other callers
  // do not wait for the unmapping.
  std::vector<PacketBody> freed;
  {
    std::lock_guard lock(pool_->mutex_);
    if (--pool_->leases_ == 0) freed.swap(pool_->kept_);
  }
  pool_.reset();
}

PacketBody BodyPool::take(std::size_t length) {
  PacketBody body;
  if (length >= kPooledBytes) {
    std::lock_guard lock(mutex_);
    // Only the body handed back last is looked at; if it is too small, it stays and a new one is
    // made.
    if (!kept_.empty() && kept_.back().capacity() >= length) {
      body = std::move(kept_.back());
      kept_.pop_back();
    }
  }
  body.resize(length);
  return body;
}

void BodyPool::give_back(PacketBody body) {
  if (body.capacity() < kPooledBytes) return;
  body.clear();
  std::lock_guard lock(mutex_);
  if (leases_ > 0 && kept_.size() < kKept) kept_.push_back(std::move(body));
}

std::size_t BodyPool::kept() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

}  // namespace vexa::ssh_client::sftp
