#pragma once
// What went wrong, as a code a caller decides by and the sentence the user reads: the shape every
// generator and engine reports a failure in, each with its own code enum. Checks (issues.h) and
// their one-click fixes choose by the code, never by the words, so a sentence can be reworded without
// losing what acts on it.
#include <string>

namespace corvane::model {

// The code's first value (`none`) means nothing went wrong.
template <class Code>
struct Status {
  Code code{};
  std::string message;
  bool ok() const { return code == Code{}; }
  friend bool operator==(const Status&, const Status&) = default;
};

}  // namespace corvane::model
