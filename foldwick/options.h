// foldwick's own command-line values.
#ifndef FOLDWICK_OPTIONS_H_
#define FOLDWICK_OPTIONS_H_

#include <array>
#include <string>

// Returns the flags of rules A to F that `value` enables: a rule is enabled
// when its letter occurs in `value`, as a capital or a small letter.
std::array<bool, 6> rules_from_letters(const std::string& value);

#endif  // FOLDWICK_OPTIONS_H_
