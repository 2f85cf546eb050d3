/*
 * Checks derived_name against a table: each row's input enters as bytes, four names are derived
 * from it, and each comes back through native_path to be compared byte for byte.
 */
#include "toolstart/derived_names.h"

#include <gtest/gtest.h>

#include "toolstart/byte_text.h"

namespace {

struct DerivedRow {
  const char* input;
  const char* reduced;  // suffix "_reduced", extension "xml"
  const char* matrix;   // extension "txt"
  const char* dot;      // extension "dot"
  const char* log;      // extension "log"
};

// Only what follows the last dot of the last component is replaced, so "a.b.xml" keeps "a.b", and
// the dot in "dir.d" is left alone as part of the directory.
const DerivedRow kRows[] = {
    {"dir/net.xml", "dir/net_reduced.xml", "dir/net.txt", "dir/net.dot",
     "dir/net.log"},
    {"net", "net_reduced.xml", "net.txt", "net.dot", "net.log"},
    {"a.b.xml", "a.b_reduced.xml", "a.b.txt", "a.b.dot", "a.b.log"},
    {"net.", "net_reduced.xml", "net.txt", "net.dot", "net.log"},
    {".net", ".net_reduced.xml", ".net.txt", ".net.dot", ".net.log"},
    {"/abs/dir.d/net.log", "/abs/dir.d/net_reduced.xml", "/abs/dir.d/net.txt",
     "/abs/dir.d/net.dot", "/abs/dir.d/net.log"},
    // Bytes that are no valid UTF-8 pass through unchanged.
    {"d\xE9/n\xC3\xA9t.xml", "d\xE9/n\xC3\xA9t_reduced.xml",
     "d\xE9/n\xC3\xA9t.txt", "d\xE9/n\xC3\xA9t.dot", "d\xE9/n\xC3\xA9t.log"},
};

TEST(DerivedNameTest, KeepsDirectoryAndReplacesExtension) {
  for (const DerivedRow& row : kRows) {
    // One character per byte, so the row with a lone 0xE9 gives the same result in any locale.
    const wxFileName input(wx_from_bytes(row.input));
    EXPECT_EQ(native_path(derived_name(input, "_reduced", "xml")), row.reduced)
        << row.input;
    EXPECT_EQ(native_path(derived_name(input, "", "txt")), row.matrix)
        << row.input;
    EXPECT_EQ(native_path(derived_name(input, "", "dot")), row.dot)
        << row.input;
    EXPECT_EQ(native_path(derived_name(input, "", "log")), row.log)
        << row.input;
  }
}

}  // namespace
