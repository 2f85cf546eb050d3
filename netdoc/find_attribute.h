// Attribute lookup shared by every reader and the writer of net documents.
#ifndef NETDOC_FIND_ATTRIBUTE_H_
#define NETDOC_FIND_ATTRIBUTE_H_

#include <wx/xml/xml.h>

#include <string>

// Looks for the first attribute of `element` whose name equals
// `attribute_name` byte for byte. Returns true and sets `value` to its UTF-8
// bytes when there is one; returns false and leaves `value` unchanged when
// `element` is null or has no such attribute.
bool find_attribute(const wxXmlNode* element, const std::string& attribute_name,
                    std::string& value);

#endif  // NETDOC_FIND_ATTRIBUTE_H_
