#include "foldwick/options.h"

std::array<bool, 6> rules_from_letters(const std::string& value) {
  std::array<bool, 6> enabled{};
  for (int rule = 0; rule < 6; ++rule) {
    enabled[rule] = value.find(static_cast<char>('A' + rule)) != std::string::npos ||
                    value.find(static_cast<char>('a' + rule)) != std::string::npos;
  }
  return enabled;
}
