/*
 * Lends one static pooled array to a single holder at a time and allocates a private one for
 * larger or overlapping reads.
 */
#include "content/shared_read_buffer.h"

namespace kestrova::player {

std::shared_ptr<std::vector<std::uint8_t>> SharedReadBuffer::pool_;
bool SharedReadBuffer::inUse_ = false;

SharedReadBuffer::SharedReadBuffer(int n) {
  if (n < 0) return;
  size = n;
  if (n > kMaxPooled || inUse_) {
    data = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(n));
    return;
  }
  inUse_ = true;
  shared = true;
  if (pool_ && pool_->size() > static_cast<std::size_t>(n)) {
    data = pool_;
    return;
  }
  // Rounds up to whole steps: 1,500,000 bytes get 2,097,152.
  const int length = n <= kPoolStep ? kPoolStep : (n + kPoolStep - 1) / kPoolStep * kPoolStep;
  pool_ = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(length));
  data = pool_;
}

void SharedReadBuffer::Dispose() {
  if (!shared) return;
  // Cleared first, so a repeated call cannot release a pool that another buffer has since taken.
  shared = false;
  inUse_ = false;
  data.reset();
}

void SharedReadBuffer::ResetPool() {
  pool_.reset();
  inUse_ = false;
}

}  // namespace kestrova::player
