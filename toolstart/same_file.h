// Telling whether an output would overwrite the input.
#ifndef TOOLSTART_SAME_FILE_H_
#define TOOLSTART_SAME_FILE_H_

#include <string>

// Returns true when the paths `a` and `b` (bytes) name the same file: the
// same file system object when both exist (links and other spellings
// included); when neither exists, the same name in the same folder (the
// folders' links and other spellings included), as the file that either
// creates will be the other's.
bool same_file(const std::string& a, const std::string& b);

#endif  // TOOLSTART_SAME_FILE_H_
