/*
 * Checks that "_tr" goes before the extension of an output path, or at its end without one.
 */
#include "matwick/transposed_name.h"

#include <gtest/gtest.h>

#include "toolstart/byte_text.h"

namespace {

TEST(TransposedNameTest, AppendsToTheNamePart) {
  // The last dot starts the extension, but a leading dot belongs to the name: ".net" becomes
  // ".net_tr".
  const struct {
    const char* output;
    const char* transposed;
  } rows[] = {
      {"net.txt", "net_tr.txt"}, {"data/net.txt", "data/net_tr.txt"},
      {"res.dat", "res_tr.dat"}, {"res", "res_tr"},
      {"a.b.c", "a.b_tr.c"},     {"net.", "net_tr."},
      {".net", ".net_tr"},       {"", "_tr"},
  };
  for (const auto& row : rows) {
    const wxFileName output(wx_from_bytes(row.output));
    EXPECT_EQ(native_path(transposed_name_of(output)), row.transposed)
        << row.output;
  }
}

}  // namespace
