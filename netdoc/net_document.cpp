/*
 * Loads a net document and searches its node tree by following sibling links from a first child.
 * The nodes handed out belong to the document's tree, so they must not be used after it is
 * destroyed. Null stands for "not found" or "no more", and only first_item_of_list prints a
 * message about it.
 */
#include "netdoc/net_document.h"

#include <iostream>

#include "netdoc/document_tree.h"
#include "netdoc/utf8.h"

bool load_net_document(const std::string& path, wxXmlDocument& document) {
  return load_document_tree(path, document) && document.GetRoot() != nullptr;
}

const wxXmlNode* find_list(const wxXmlNode& root, const char* list_name) {
  const wxString wanted(list_name);
  for (const wxXmlNode* child = root.GetChildren(); child != nullptr;
       child = child->GetNext()) {
    if (child->GetName() == wanted) return child;
  }
  return nullptr;
}

// Accepts null, so an empty list and the last item need no test in the callers.
static const wxXmlNode* skip_instructions(const wxXmlNode* node) {
  while (node != nullptr && node->GetType() == wxXML_PI_NODE)
    node = node->GetNext();
  return node;
}

const wxXmlNode* first_item(const wxXmlNode& list) {
  return skip_instructions(list.GetChildren());
}

const wxXmlNode* next_item(const wxXmlNode& item) {
  return skip_instructions(item.GetNext());
}

const wxXmlNode* first_item_of_list(const wxXmlNode& root,
                                    const char* list_name, const char* no_list,
                                    const char* no_items) {
  const wxXmlNode* list = find_list(root, list_name);
  if (list == nullptr) {
    std::cout << no_list;
    return nullptr;
  }
  const wxXmlNode* item = first_item(*list);
  if (item == nullptr) std::cout << no_items;
  return item;
}

const wxXmlNode* first_child_named(const wxXmlNode& parent, const char* name) {
  const wxString wanted(name);
  for (const wxXmlNode* child = parent.GetChildren(); child != nullptr;
       child = child->GetNext()) {
    // Text and comment nodes have names too ("text", "comment"), so without the type test a search
    // for "text" could return a text node.
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == wanted)
      return child;
  }
  return nullptr;
}

std::string text_content(const wxXmlNode& element) {
  for (const wxXmlNode* child = element.GetChildren(); child != nullptr;
       child = child->GetNext()) {
    // Later pieces are not joined: "ab<!--x-->cd" gives "ab".
    if (child->GetType() == wxXML_TEXT_NODE ||
        child->GetType() == wxXML_CDATA_SECTION_NODE)
      return utf8_of(child->GetContent());
  }
  return std::string();
}

std::string name_of(const wxXmlNode& node) { return utf8_of(node.GetName()); }
