// Writing names and texts so that the dot language reads them back unchanged.
//
// Net names are free text: a blank, a quote or a keyword in a bare identifier
// would make dot reject the graph or read another one. Only names that are
// dot identifiers as they stand are written bare, so ordinary nets keep
// their plain look.
#ifndef DOTWICK_DOT_ID_H_
#define DOTWICK_DOT_ID_H_

#include <string>

// Returns `text` ready to stand between the double quotes of a dot string: a
// double quote and a backslash each get a backslash before them, a line feed
// becomes \n and a carriage return \r (two characters each). Every other byte
// is kept. Distinct texts give distinct results.
std::string dot_escaped(const std::string& text);

// Returns `name` as a dot ID: unchanged when it is a bare dot identifier
// (ASCII letters, digits and underscores, not starting with a digit, and not
// one of the keywords node, edge, graph, digraph, subgraph, strict in any
// letter case) or a dot numeral (12, -3.5, .5, 1.); otherwise dot_escaped
// between double quotes. Distinct names give distinct IDs.
std::string dot_id(const std::string& name);

#endif  // DOTWICK_DOT_ID_H_
