// Writing names and texts into a dot file so that dot reads every name as a
// node of its own and its labels show each name and text as it is.
//
// Net names are free text: a blank, a quote or a keyword in a bare identifier
// would make dot reject the graph or read another one. Names that are dot
// IDs as they stand are written as they are, so ordinary nets keep their
// plain look; only the others are quoted.
//
// Graphviz undoes only \" when it reads a quoted ID: \\, \n and \r stay in
// the name it holds (the net's a\b is its a\\b). Its labels undo them all,
// showing one backslash, and a line break for each \n and \r.
#ifndef DOTWICK_DOT_ID_H_
#define DOTWICK_DOT_ID_H_

#include <string>

// Returns `text` ready to stand between the double quotes of a dot string: a
// double quote and a backslash each get a backslash before them, a line feed
// becomes \n and a carriage return \r (two characters each). Every other byte
// is kept. Distinct texts give distinct results.
std::string dot_escaped(const std::string& text);

// Returns `name` as a dot ID: unchanged when it is a bare dot identifier
// (ASCII letters, bytes of 128 and more, digits and underscores, not
// starting with a digit, and not one of the keywords node, edge, graph,
// digraph, subgraph, strict in any letter case) or a dot numeral (12, -3.5,
// .5, 1.); otherwise dot_escaped between double quotes. Distinct names give
// distinct IDs.
std::string dot_id(const std::string& name);

#endif  // DOTWICK_DOT_ID_H_
