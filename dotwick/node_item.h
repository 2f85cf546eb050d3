// What a node line of the dot file shows of a place or transition item.
#ifndef DOTWICK_NODE_ITEM_H_
#define DOTWICK_NODE_ITEM_H_

#include <wx/xml/xml.h>

#include <optional>
#include <string>
#include <vector>

struct NodeItem {
  std::string name;
  bool joint = false;  // drawn filled
  // Texts of the children of the item's info element; absent when the item
  // has no info element or the info element no such child.
  std::optional<std::string> event;
  std::optional<std::string> mscdocument;
  std::optional<std::string> filename;
  // Absent when no "aggregates" follows the info element; else the text of
  // the first "name" of each of its "info" children that has one.
  std::optional<std::vector<std::string>> aggregated_names;
};

// Reads the item of the place or transition `name`. Its info element is its
// first child node (processing instructions aside) when that is an element
// named "info"; its "aggregates" is the first sibling so named after that.
// `joint` is set when the attribute "joint" is exactly "true".
NodeItem read_node_item(const std::string& name, const wxXmlNode& item);

#endif  // DOTWICK_NODE_ITEM_H_
