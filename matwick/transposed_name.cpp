/*
 * Renames a copy, so directory and extension stay: net.txt gives net_tr.txt.
 */
#include "matwick/transposed_name.h"

wxFileName transposed_name_of(const wxFileName& output_file_name) {
  wxFileName transposed = output_file_name;
  transposed.SetName(transposed.GetName() + "_tr");
  return transposed;
}
