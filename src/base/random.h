// Pseudo-random numbers for the final display.
#pragma once

#include <cstdint>
#include <functional>

namespace quorlen {

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

// The host's local time of day.
TimeOfDay localTimeOfDay();

class Random {
 public:
  using Clock = std::function<TimeOfDay()>;
  explicit Random(Clock clock = localTimeOfDay);

  // Seeds the generator from the time of day.
  void seedRandom();
  void seed(std::uint32_t value);
  // Uniform in [0, 1).
  float nextRandom();

 private:
  Clock clock_;
  std::uint64_t state_;
};

}  // namespace quorlen
