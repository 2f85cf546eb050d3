// The lines of a dot file, built from plain item data.
#ifndef DOTWICK_DOT_LINES_H_
#define DOTWICK_DOT_LINES_H_

#include <cstdint>
#include <string>

#include "dotwick/dot_options.h"
#include "dotwick/node_item.h"

// The first two lines and the last line of every complete dot file.
constexpr const char* kDotHeader = "digraph PN\n{\n";
constexpr const char* kDotClosing = "}\n";

// The line of a place: a circle, labelled with its name and its aggregation
// part when `options.place_aggregation` is set, filled when joint.
std::string place_line(const NodeItem& place, const DotOptions& options);

// The line of a transition: a four-sided polygon labelled with its name and
// then, as `options` select them, its event, file and aggregation parts.
std::string transition_line(const NodeItem& transition,
                            const DotOptions& options);

// An arc of at most this many units is drawn as one arrow per unit.
constexpr int32_t kMostArrowsPerArc = 100;

// The lines of an arc of `units` units: "from -> to\n" once per unit when
// there are at most kMostArrowsPerArc, else one line "from -> to
// [label=\"units\"]\n", so that no arc makes the file grow out of proportion
// to the net. Empty for 0 or fewer units.
std::string arc_lines(const std::string& from, const std::string& to,
                      int32_t units);

#endif  // DOTWICK_DOT_LINES_H_
