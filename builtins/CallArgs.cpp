// Typed access to the arguments of a call.
#include "builtins/CallArgs.h"

#include <cfloat>

#include "VQHelper.h"
#include "runtime/Numbers.h"

namespace lumo::args {

namespace {

// An argument of another type still has its entry in argValues but takes up no payload, so
// argument and payload indexes can drift apart.
bool HasPayload(int type) {
  return type == VALUE_NUMBER || type == VALUE_STRING || type == VALUE_STRINGLIST;
}

}  // namespace

// A null payload array gets a count of 0, so the bounds test in Payload also covers that case.
CallArgs CallArgs::Begin(const CFunction* func, void* const* payloads, int payloadCount) {
  CallArgs a;
  a.func_ = func;
  a.payloads_ = payloads;
  a.payloadCount_ = payloads != nullptr && payloadCount > 0 ? payloadCount : 0;
  a.typed_ = func != nullptr && !func->argValues.empty();
  return a;
}

// With argValues, the payload index advances only past arguments that carry one: types number,
// unknown, string give payload indexes 0, -1, 1. Without them, arguments and payloads match one to
// one and the types stay unknown.
CallArgs CallArgs::Fixed(const CFunction* func, void* const* payloads, int payloadCount,
                         int declared, bool drawing) {
  CallArgs a = Begin(func, payloads, payloadCount);
  int next = 0;
  if (a.typed_) {
    const int values = static_cast<int>(func->argValues.size());
    a.count_ = values - (drawing ? 1 : 0);
    if (a.count_ < 0) a.count_ = 0;
    for (int i = 0; i < a.count_; ++i) {
      const CValue* v = func->argValues[static_cast<size_t>(i)];
      const int type = v != nullptr ? static_cast<int>(v->m_nType) : VALUE_UNKNOWN;
      a.types_.push_back(type);
      a.payloadOf_.push_back(HasPayload(type) ? next++ : -1);
    }
  } else {
    a.count_ = declared < 0 ? 0 : declared;
    // A drawing call keeps one payload back for its block: 4 declared arguments with 3 payloads
    // leave a count of 2.
    const int room = a.payloadCount_ - (drawing ? 1 : 0);
    if (a.count_ > room) a.count_ = room < 0 ? 0 : room;
    for (int i = 0; i < a.count_; ++i) {
      a.types_.push_back(VALUE_UNKNOWN);
      a.payloadOf_.push_back(next++);
    }
  }
  if (drawing) {
    // The call's own block takes precedence; otherwise it is the payload right after those of the
    // arguments.
    if (func != nullptr && func->drawBlock != nullptr) {
      a.block_ = func->drawBlock;
    } else if (next < a.payloadCount_) {
      a.block_ = static_cast<FORMULA_FUNCTION_OUTPUT*>(payloads[next]);
    }
    a.blockAt_ = next;
  }
  return a;
}

CallArgs CallArgs::Variadic(const CFunction* func, void* const* payloads, int payloadCount,
                            int fixedCount, bool drawing) {
  CallArgs a = Begin(func, payloads, payloadCount);
  if (a.typed_) {
    const int values = static_cast<int>(func->argValues.size());
    // The last entry of argValues is not counted, nor is one more for a drawing call: 5 entries
    // give 3 arguments when drawing, 4 otherwise.
    a.count_ = values - 1 - (drawing ? 1 : 0);
    if (a.count_ < 0) a.count_ = 0;
    int carried = 0;
    for (int i = 0; i < a.count_; ++i) {
      const CValue* v = func->argValues[static_cast<size_t>(i)];
      const int type = v != nullptr ? static_cast<int>(v->m_nType) : VALUE_UNKNOWN;
      a.types_.push_back(type);
      a.payloadOf_.push_back(HasPayload(type) ? carried++ : -1);
    }
    if (drawing) {
      // The dispatcher puts the block after the first argCount payloads.
      int at = func->argCount > 0 ? func->argCount : 0;
      if (at > carried) at = carried;
      a.blockAt_ = at;
      // Payloads from the block's position onwards sit one place later. With argCount 1 and three
      // carried payloads, the indexes 0, 1, 2 become 0, 2, 3 and the block is at 1; an argument
      // without a payload keeps -1.
      for (int& p : a.payloadOf_) {
        if (p >= at) ++p;
      }
      a.block_ = func->drawBlock;
      if (a.block_ == nullptr && at < a.payloadCount_) {
        a.block_ = static_cast<FORMULA_FUNCTION_OUTPUT*>(payloads[at]);
      }
    }
  } else {
    int p = 0;
    if (drawing) {
      a.blockAt_ = fixedCount;
      if (fixedCount >= 0 && fixedCount < a.payloadCount_) {
        a.block_ = static_cast<FORMULA_FUNCTION_OUTPUT*>(payloads[fixedCount]);
      }
    }
    for (; p < a.payloadCount_; ++p) {
      // The block's slot is passed over before the null test, so a null block does not end the
      // argument list early.
      if (p == a.blockAt_) continue;
      if (payloads[p] == nullptr) break;
      a.types_.push_back(VALUE_UNKNOWN);
      a.payloadOf_.push_back(p);
    }
    a.count_ = static_cast<int>(a.types_.size());
  }
  return a;
}

int CallArgs::Type(int i) const {
  if (i < 0 || i >= count_) return VALUE_UNKNOWN;
  return types_[static_cast<size_t>(i)];
}

void* CallArgs::Payload(int i) const {
  if (i < 0 || i >= count_) return nullptr;
  const int p = payloadOf_[static_cast<size_t>(i)];
  // Covers both an argument that carries no payload and a payload array shorter than argValues
  // implies.
  if (p < 0 || p >= payloadCount_) return nullptr;
  return payloads_[p];
}

// An untyped call has no type to check, so the payload is cast as it is and the caller must know
// that it is a series. The same goes for String and StringList.
const double* CallArgs::Series(int i) const {
  if (typed_ && Type(i) != VALUE_NUMBER) return nullptr;
  return static_cast<const double*>(Payload(i));
}

const std::string* CallArgs::String(int i) const {
  if (typed_ && Type(i) != VALUE_STRING) return nullptr;
  return static_cast<const std::string*>(Payload(i));
}

const std::vector<std::string>* CallArgs::StringList(int i) const {
  if (typed_ && Type(i) != VALUE_STRINGLIST) return nullptr;
  return static_cast<const std::vector<std::string>*>(Payload(i));
}

bool Holds(double v) { return v != DBL_MAX && !VQHELPER::CVQHelper::IsZero(v); }

// A fraction below one does not hold here: 0.9 truncates to 0, while -1.5 truncates to -1 and
// holds.
bool HoldsByTruncation(double v) { return TruncToInt32(v) != 0; }

}  // namespace lumo::args
