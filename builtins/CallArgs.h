// Typed access to the arguments of a call as the dispatcher hands them over: the payload
// array together with the call's argValues. The value type of each argument comes from
// argValues whenever they describe the call, so a handler never reads a string or a string
// list as a number series (or the other way round).
#pragma once

#include <string>
#include <vector>

#include "FunctionInfo.h"
#include "Values.h"

namespace lumo::args {

// The arguments of one call. `count` is the number of formula arguments (trailing entries,
// the drawing block and end markers, excluded).
class CallArgs {
 public:
  // Fixed-count call: `declared` is the built-in's argument count.
  static CallArgs Fixed(const CFunction* func, void* const* payloads, int payloadCount, int declared,
                        bool drawing);
  // Variadic call whose payloads end with a null pointer; a drawing one has its block after
  // the first `fixedCount` payloads.
  static CallArgs Variadic(const CFunction* func, void* const* payloads, int payloadCount,
                           int fixedCount, bool drawing);

  int count() const { return count_; }
  // The value type of argument i (0-based), VALUE_UNKNOWN when it does not exist.
  int Type(int i) const;
  // Argument i when it has that type, else null.
  const double* Series(int i) const;
  const std::string* String(int i) const;
  const std::vector<std::string>* StringList(int i) const;
  // The drawing block of a drawing call (null when there is none).
  FORMULA_FUNCTION_OUTPUT* Block() const { return block_; }

 private:
  // The call and its payloads, before its arguments are laid out.
  static CallArgs Begin(const CFunction* func, void* const* payloads, int payloadCount);
  void* Payload(int i) const;

  const CFunction* func_ = nullptr;
  void* const* payloads_ = nullptr;
  int payloadCount_ = 0;
  int count_ = 0;
  int blockAt_ = -1;      // payload index of the drawing block, -1 without one
  bool typed_ = false;    // argValues describe the call
  FORMULA_FUNCTION_OUTPUT* block_ = nullptr;
  std::vector<int> payloadOf_;  // payload index of argument i (-1: none)
  std::vector<int> types_;
};

// True when a condition holds on a bar: not the null value and not zero (IsZero).
bool Holds(double v);
// True when a condition read by truncation holds: the value truncated to a 32-bit integer is
// not 0 (the null value truncates to -2147483648 and so holds).
bool HoldsByTruncation(double v);

}  // namespace lumo::args
