#include "base/random.h"

#include <time.h>

#include <utility>

namespace quorlen {

namespace {

// splitmix64: spreads a small seed (such as a time of day) over the whole state.
std::uint64_t splitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

TimeOfDay localTimeOfDay() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10'000'000)};
}

Random::Random(Clock clock) : clock_(std::move(clock)), state_(0) {
  seed(0);
}

void Random::seedRandom() {
  TimeOfDay t = clock_();
  long hundredths = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
  seed(static_cast<std::uint32_t>(hundredths));
}

void Random::seed(std::uint32_t value) {
  state_ = splitMix(value);
  if (state_ == 0) state_ = 1;  // xorshift never leaves 0
}

float Random::nextRandom() {
  // xorshift64*; the top 24 bits fill a float's mantissa exactly, so the result is below 1.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  std::uint64_t x = state_ * 0x2545F4914F6CDD1Dull;
  return static_cast<float>(x >> 40) * (1.0f / 16777216.0f);
}

}  // namespace quorlen
