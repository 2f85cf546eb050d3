#include "netdoc/find_attribute.h"

#include "netdoc/utf8.h"

bool find_attribute(const wxXmlNode* element, const std::string& attribute_name,
                    std::string& value) {
  if (element == nullptr) return false;
  // Equal code points are equal UTF-8 bytes, so comparing in the library's
  // own encoding is exact and spares a conversion per attribute.
  const wxString wanted = wx_from_utf8(attribute_name);
  for (const wxXmlAttribute* attribute = element->GetAttributes();
       attribute != nullptr; attribute = attribute->GetNext()) {
    if (attribute->GetName() == wanted) {
      value = utf8_of(attribute->GetValue());
      return true;
    }
  }
  return false;
}
