// Net documents of the shapes that made loading slow with the square of their
// size, or that a loader must refuse, made to any size: each repeats one part
// `units` times. Every one is a net that the three tools read when it loads.
// The unit tests load them small, the benchmark large.
#ifndef TESTS_NETDOC_HOSTILE_SHAPES_H_
#define TESTS_NETDOC_HOSTILE_SHAPES_H_

#include <cstddef>
#include <string>

namespace hostile {

inline std::string times(const std::string& part, size_t units) {
  std::string out;
  out.reserve(part.size() * units);
  for (size_t i = 0; i < units; ++i) out += part;
  return out;
}

// A net of one place "p", one transition "t" and an arc between them; `place`
// is the item of "p".
inline std::string net(const std::string& place,
                       const std::string& doctype = "") {
  return doctype + "<petrinet><placelist>" + place +
         "</placelist><transitionlist><t name=\"t\"/></transitionlist>"
         "<edgelist><e from=\"p\" to=\"t\"/></edgelist></petrinet>\n";
}

inline std::string with_name(const std::string& text) {
  return "<p name=\"p\"><info><name>" + text + "</name></info></p>";
}

inline std::string attributes(size_t units) {
  std::string place = "<p name=\"p\"";
  for (size_t i = 0; i < units; ++i)
    place += " a" + std::to_string(i) + "=\"\"";
  return net(place + "/>");
}

inline std::string attribute_value(size_t units) {
  return net("<p name=\"p\" v=\"" + std::string(units, 'v') + "\"/>");
}

inline std::string text_lines(size_t units) {
  return net(with_name(times("a line of text\n", units)));
}

inline std::string comment(size_t units) {
  return net("<p name=\"p\"><!--" + std::string(units, 'c') + "--></p>");
}

// Refused once `units` passes 252: the name then lies at level 257.
inline std::string nesting(size_t units) {
  return net("<p name=\"p\"><info>" + times("<a>", units) +
             times("</a>", units) + "</info></p>");
}

// Elements down to the deepest level allowed, again and again.
inline std::string nested_to_the_limit(size_t units) {
  return net("<p name=\"p\"><info>" +
             times(times("<a>", 252) + times("</a>", 252), units) +
             "</info></p>");
}

inline const char* const kHello = "<!DOCTYPE petrinet [<!ENTITY e \"hello\">]>";

inline std::string entity_in_text(size_t units) {
  return net(with_name(times("&e; ", units)), kHello);
}

inline std::string entity_in_attribute(size_t units) {
  return net("<p name=\"p\" v=\"" + times("&e; ", units) + "\"/>", kHello);
}

// Each reference of three bytes stands for `length` bytes, so the document
// grows through its entities about (3 + length) / 3 times.
inline std::string amplified(size_t units, size_t length) {
  return net(
      with_name(times("&e;", units)),
      "<!DOCTYPE petrinet [<!ENTITY e \"" + std::string(length, 'x') + "\">]>");
}

inline std::string amplified_9_times(size_t units) {
  return amplified(units, 24);
}

inline std::string amplified_20_times(size_t units) {
  return amplified(units, 57);
}

// Each reference stands for 3 * 10^9 bytes.
inline std::string billion_laughs(size_t units) {
  std::string doctype = "<!DOCTYPE petrinet [<!ENTITY l0 \"lol\">";
  for (int level = 1; level < 10; ++level)
    doctype += "<!ENTITY l" + std::to_string(level) + " \"" +
               times("&l" + std::to_string(level - 1) + ";", 10) + "\">";
  return net(with_name(times("&l9;", units)), doctype + "]>");
}

// Each reference stands for 10^4 copies of `markup`: a file of a few hundred
// bytes that would build a million nodes.
inline std::string entities_multiply(const std::string& markup, size_t units,
                                     const std::string& declarations = "") {
  std::string doctype =
      "<!DOCTYPE petrinet [" + declarations + "<!ENTITY m0 \"" + markup + "\">";
  for (int level = 1; level <= 4; ++level)
    doctype += "<!ENTITY m" + std::to_string(level) + " \"" +
               times("&m" + std::to_string(level - 1) + ";", 10) + "\">";
  return net(with_name(times("&m4;", units)), doctype + "]>");
}

inline std::string multiplied_elements(size_t units) {
  return entities_multiply("<a/>", units);
}

inline std::string multiplied_instructions(size_t units) {
  return entities_multiply("ha<?pi?>", units);
}

inline std::string multiplied_comments(size_t units) {
  return entities_multiply("<!---->", units);
}

// An element that the entities multiply takes ten attributes by default each
// time.
inline std::string multiplied_defaults(size_t units) {
  std::string attributes;
  for (char name = 'a'; name < 'k'; ++name)
    attributes += std::string(" ") + name + " CDATA ''";
  return entities_multiply("<a/>", units, "<!ATTLIST a" + attributes + ">");
}

struct Shape {
  const char* name;
  std::string (*document)(size_t units);
};

inline const Shape kShapes[] = {
    {"attributes", attributes},
    {"attribute_value", attribute_value},
    {"text_lines", text_lines},
    {"comment", comment},
    {"nesting", nesting},
    {"nested_to_the_limit", nested_to_the_limit},
    {"entity_in_text", entity_in_text},
    {"entity_in_attribute", entity_in_attribute},
    {"amplified_9_times", amplified_9_times},
    {"amplified_20_times", amplified_20_times},
    {"billion_laughs", billion_laughs},
    {"multiplied_elements", multiplied_elements},
    {"multiplied_instructions", multiplied_instructions},
    {"multiplied_comments", multiplied_comments},
    {"multiplied_defaults", multiplied_defaults},
};

}  // namespace hostile

#endif  // TESTS_NETDOC_HOSTILE_SHAPES_H_
