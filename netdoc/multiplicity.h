// The weight of an arc item.
#ifndef NETDOC_MULTIPLICITY_H_
#define NETDOC_MULTIPLICITY_H_

#include <wx/xml/xml.h>

#include <cstdint>
#include <string>

// Reads `text` as a base-10 integer: optional leading white space (blank,
// \t, \n, \v, \f, \r), an optional sign, then digits up to the end of the
// text. Returns true and sets `number` when the text has that form and the
// number fits a signed 32-bit integer; returns false otherwise.
bool parse_int32(const std::string& text, int32_t& number);

// Returns the multiplicity of an arc item: its attribute "multiplicity" read
// by parse_int32, or 1 when the attribute is absent or unreadable.
int32_t multiplicity_of(const wxXmlNode* arc);

#endif  // NETDOC_MULTIPLICITY_H_
