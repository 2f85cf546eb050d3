// Loading a file into the library's XML document tree with one pass of the
// parser, in time and memory that grow in proportion to the file whatever its
// shape (the library's own load slows down with the square of some shapes:
// many attributes on one element, one long text, one long token).
#ifndef NETDOC_DOCUMENT_TREE_H_
#define NETDOC_DOCUMENT_TREE_H_

#include <wx/xml/xml.h>

#include <string>

// The deepest nesting a document may have, the root element being level 1.
// The library frees a tree with one level of recursion per level of nesting,
// so a file of a few megabytes could nest deeply enough to overflow the
// stack, and the written form indents each level further, so that deep
// nesting makes the reduced net grow with the square of the depth. No net
// document comes anywhere near this depth; libxml2 draws its line at the same
// place. An element named "aggregates" at level 4 is no level of its own:
// foldwick writes one under an item (level 3) and copies the item's "info"
// (level 4) into it, so its output nests no deeper than the input it read.
constexpr int kMaxNesting = 256;

// Internal entities are expanded, in text and in attribute values. Once what
// the parser has read and expanded passes kEntityExpansionChecked bytes, a
// document may grow through its entities to at most this many times its own
// size. (The parser's default of 100 times let a file of two megabytes fill
// more than a gigabyte as the tree's wide strings.)
constexpr float kMaxEntityAmplification = 10.0f;

// The parser's default of 8 MiB let a file of a few hundred bytes expand its
// entities into a million nodes (elements, comments or processing
// instructions, each some hundred bytes of the tree) before it was refused;
// at this threshold a file of a few kilobytes builds at most some ten
// megabytes of tree. No net document expands its entities tenfold past a
// quarter of a megabyte.
//
// The attributes that the document type declaration gives elements by
// default count as expansion under the same rule, each as long as it would be
// written in the tag (` name="value"`): an element that entities multiply
// takes them all, each time.
constexpr unsigned long long kEntityExpansionChecked = 256 * 1024;

// Loads the file at `path` (bytes, as handed to the file system) into
// `document` and returns true. The tree is the one that wxXmlDocument::Load
// builds with the encoding "UTF-8" and the flags 0: element, text ("text"),
// CDATA ("cdata"), comment ("comment") and processing instruction nodes,
// attributes in document order, line numbers, and the doctype, version and
// encoding of the document. A text is dropped up to its first piece that
// holds anything but blanks, tabs, line feeds and carriage returns, a piece
// ending at a line break and at each reference. These things differ from the
// library's load:
// - an internal entity referenced in text is expanded, as in an attribute
//   value, where the library drops it;
// - where a text starts does not depend on where the library's reads of 1024
//   bytes happened to cut it;
// - a byte that the declared encoding does not define is a parse error,
//   where the library read it as the character of the byte before it;
// - a declared encoding for which encoding_wider_than_a_byte holds is
//   "unknown encoding", where the library read each byte as a character;
// - a name that holds U+00AA, U+00B5 or U+00BA, which the parser takes for
//   letters of a name in ISO-8859-1 and UTF-16 only, is refused as the same
//   document in UTF-8 is: "not well-formed (invalid token)" at its line. The
//   names checked are those of elements, attributes, processing
//   instructions and the document type, and those of the internal subset
//   (where an attribute with a default value is declared), each where it
//   stands. A document that the parser refuses for another fault before it
//   hands the name over (a later fault of the same tag, say) keeps the
//   parser's message.
//
// Returns false and leaves `document` as it was when the file cannot be
// opened or read (without a message), or when it is not well-formed XML,
// nests deeper than kMaxNesting or its entities or default attributes expand
// it more than kMaxEntityAmplification times: then the reason has been logged
// with wxLogError as "XML parsing error: '%s' at line %d". Reading stops at the
// first such error, so an endless source of bytes that are not XML ends.
bool load_document_tree(const std::string& path, wxXmlDocument& document);

// Whether `encoding`, declared by a document and unknown to the parser, has
// characters wider than one byte (UCS-2, UTF-32, UCS-4, in either byte
// order): load_document_tree refuses such a document as "unknown encoding"
// at the line where its declaration names the encoding, as the parser
// refuses an encoding it does not know, since the library's table of single
// bytes cannot describe it.
bool encoding_wider_than_a_byte(const std::string& encoding);

#endif  // NETDOC_DOCUMENT_TREE_H_
