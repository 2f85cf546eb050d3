// The lines of a dot file, built from plain item data.
#ifndef DOTWICK_DOT_LINES_H_
#define DOTWICK_DOT_LINES_H_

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

// One line "from -> to"; an arc of multiplicity n is n such lines.
std::string arc_line(const std::string& from, const std::string& to);

#endif  // DOTWICK_DOT_LINES_H_
