/*
 * Builds finished dot text from plain values and keeps no state between calls. Node and arc names
 * go through dot_id, which adds quotes where needed, while text inside a label goes through
 * dot_escaped because the quotes around it are written here. The part functions return an empty
 * string for absent data, so the line builders append them unchecked.
 */
#include "dotwick/dot_lines.h"

#include "dotwick/dot_id.h"

namespace {

// A line break inside a dot label.
constexpr const char* kBreak = "\\n";

// The mscdocument appears only beneath an event; without an event the part is empty even when
// mscdocument is set.
std::string event_part(const NodeItem& node) {
  if (!node.event) return std::string();
  std::string part = kBreak + dot_escaped(*node.event);
  if (node.mscdocument) part += kBreak + dot_escaped(*node.mscdocument);
  return part;
}

// File f with mscdocument d gives a break and then f::d.
std::string file_part(const NodeItem& node) {
  if (!node.filename) return std::string();
  std::string part = kBreak + dot_escaped(*node.filename);
  if (node.mscdocument) part += "::" + dot_escaped(*node.mscdocument);
  return part;
}

// An empty list still shows as (), unlike an absent one; names a and b give (a b ).
std::string aggregation_part(const NodeItem& node) {
  if (!node.aggregated_names) return std::string();
  std::string part = kBreak;
  part += '(';
  for (const std::string& name : *node.aggregated_names)
    part += dot_escaped(name) + ' ';
  part += ')';
  return part;
}

// The style begins with a comma, so at least one attribute must already stand in the brackets.
const char* ending(const NodeItem& node) {
  return node.joint ? ",style=filled];\n" : "];\n";
}

}  // namespace

std::string place_line(const NodeItem& place, const DotOptions& options) {
  std::string line = dot_id(place.name) + "[shape=circle";
  if (options.place_aggregation)
    line +=
        ",label=\"" + dot_escaped(place.name) + aggregation_part(place) + '"';
  return line + ending(place);
}

std::string transition_line(const NodeItem& transition,
                            const DotOptions& options) {
  std::string line = dot_id(transition.name) +
                     "[shape=polygon,sides=4,label=\"" +
                     dot_escaped(transition.name);
  if (options.event) line += event_part(transition);
  if (options.file) line += file_part(transition);
  if (options.aggregation) line += aggregation_part(transition);
  return line + '"' + ending(transition);
}

std::string arc_lines(const std::string& from, const std::string& to,
                      int32_t units) {
  // This must precede the reserve below, where a negative count would convert to a huge size.
  if (units <= 0) return std::string();
  const std::string arrow = dot_id(from) + " -> " + dot_id(to);
  if (units > kMostArrowsPerArc)
    return arrow + " [label=\"" + std::to_string(units) + "\"]\n";
  std::string lines;
  lines.reserve(units * (arrow.size() + 1));
  for (int32_t unit = 0; unit < units; ++unit) lines += arrow + '\n';
  return lines;
}
