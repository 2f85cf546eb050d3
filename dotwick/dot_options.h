// The label switches of dotwick.
#ifndef DOTWICK_DOT_OPTIONS_H_
#define DOTWICK_DOT_OPTIONS_H_

struct DotOptions {
  bool aggregation = false;        // transition labels show "aggregates"
  bool place_aggregation = false;  // places get a label with "aggregates"
  bool event = false;              // transition labels show the event
  bool file = false;               // transition labels show the file
};

#endif  // DOTWICK_DOT_OPTIONS_H_
