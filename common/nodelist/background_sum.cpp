/*
 * Sums fed blocks through the handoff: start, feed, then finish.
 */
#include "common/nodelist/background_sum.h"

namespace nl {

void BackgroundSum::start() {
  crc_ = NodelistCrc{};
  handoff_.start();
}

void BackgroundSum::feed(const char* data, std::size_t size) { handoff_.hand_over(data, size); }

const NodelistCrc& BackgroundSum::finish() {
  // Joins the thread first, so crc_ is final.
  handoff_.stop();
  return crc_;
}

}  // namespace nl
