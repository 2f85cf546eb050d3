/*
 * Derives a name by editing a copy, so the directory carries over.
 */
#include "toolstart/derived_names.h"

wxFileName derived_name(const wxFileName& input, const char* suffix,
                        const char* extension) {
  wxFileName name = input;
  name.SetName(name.GetName() + suffix);
  name.SetExt(extension);
  return name;
}
