// The net document: loading, the vocabulary and how readers find lists, items
// and texts. Every program reads documents through these functions.
#ifndef NETDOC_NET_DOCUMENT_H_
#define NETDOC_NET_DOCUMENT_H_

#include <wx/xml/xml.h>

#include <string>

// Messages that every reader writes to standard output, each at its failure.
namespace message {
constexpr const char* kCantOpenInput = "Can't open input file\n";
constexpr const char* kWrongInput = "Wrong input file\n";
constexpr const char* kNoPlacelist = "No placelist found\n";
constexpr const char* kNoPlaces = "No places found\n";
constexpr const char* kNoPlaceName = "Can't find the place name\n";
constexpr const char* kNoTransitionlist = "No transitionlist found\n";
constexpr const char* kNoTransitions = "No transitions found\n";
constexpr const char* kNoTransitionName = "Can't find the transition name\n";
constexpr const char* kNoEdgelist = "No edgelist found\n";
constexpr const char* kNoEdges = "No edges found\n";
constexpr const char* kNoFrom = "Can't find the from edge\n";
constexpr const char* kNoTo = "Can't find the to edge\n";
constexpr const char* kWrongEdge = "Wrong edge \n";
}  // namespace message

// Loads the file at `path` (bytes, as handed to the file system) into
// `document` with load_document_tree (netdoc/document_tree.h). Returns false
// when the file cannot be opened or read, or is not a well-formed XML
// document within the nesting limit; a parse error has then been logged.
bool load_net_document(const std::string& path, wxXmlDocument& document);

// Returns the first child of `root` named `list_name`, or null.
const wxXmlNode* find_list(const wxXmlNode& root, const char* list_name);

// Items are the child nodes of a list, whatever their kind, except processing
// instructions, which are not part of a document's content.
const wxXmlNode* first_item(const wxXmlNode& list);
const wxXmlNode* next_item(const wxXmlNode& item);

// Returns the first item of the list `list_name` under `root`. Returns null
// after printing `no_list` when there is no such list, or `no_items` when the
// list has no item.
const wxXmlNode* first_item_of_list(const wxXmlNode& root,
                                    const char* list_name, const char* no_list,
                                    const char* no_items);

// Returns the first child element of `parent` named `name`, or null.
const wxXmlNode* first_child_named(const wxXmlNode& parent, const char* name);

// Returns the content of the first child of `element` that is a text node or
// a CDATA section, as UTF-8; empty when there is none.
std::string text_content(const wxXmlNode& element);

// Returns the node's element name as UTF-8.
std::string name_of(const wxXmlNode& node);

#endif  // NETDOC_NET_DOCUMENT_H_
