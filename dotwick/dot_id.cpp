#include "dotwick/dot_id.h"

#include <cstring>

namespace {

// Dot's letters are bytes, not characters: every byte of 128 and more is one,
// whatever the graph's charset and whether or not the bytes are valid UTF-8.
// Quoting such a name would hand dot the same bytes, so it is left bare.
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_keyword(const std::string& name) {
  static const char* const kKeywords[] = {"node",    "edge",     "graph",
                                          "digraph", "subgraph", "strict"};
  for (const char* keyword : kKeywords) {
    if (name.size() != std::strlen(keyword)) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == keyword[i];
    }
    if (same) return true;
  }
  return false;
}

bool is_bare_identifier(const std::string& name) {
  if (name.empty() || is_digit(name[0])) return false;
  for (char c : name) {
    if (!is_letter(c) && !is_digit(c) && c != '_') return false;
  }
  return !is_keyword(name);
}

// [-]?(.[0-9]+ | [0-9]+(.[0-9]*)?)
bool is_numeral(const std::string& name) {
  size_t i = name.empty() || name[0] != '-' ? 0 : 1;
  size_t digits_before = 0;
  while (i < name.size() && is_digit(name[i])) ++i, ++digits_before;
  if (i == name.size()) return digits_before > 0;
  if (name[i] != '.') return false;
  ++i;
  size_t digits_after = 0;
  while (i < name.size() && is_digit(name[i])) ++i, ++digits_after;
  return i == name.size() && digits_before + digits_after > 0;
}

}  // namespace

std::string dot_escaped(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"':
        escaped += "\\\"";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      // Literal line breaks would be legal inside quotes, but dot's own
      // escapes keep every node on one line of the file.
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string dot_id(const std::string& name) {
  if (is_bare_identifier(name) || is_numeral(name)) return name;
  return '"' + dot_escaped(name) + '"';
}
