// Compile-time argument checkers of the built-ins.
#include "builtins/ArgCheckers.h"

#include <cstdarg>

#include "ParserBase.h"
#include "Values.h"
#include "runtime/BoundedFormat.h"

namespace {

// Formats a checker message into a zero-filled 100-byte buffer (cut at a character
// boundary) and hands it to the caller's string.
__attribute__((format(printf, 2, 3))) void SetMessage(std::string* msg, const char* fmt, ...) {
  char buf[CHECKER_MESSAGE_SIZE] = {};
  va_list ap;
  va_start(ap, fmt);
  FormatBoundedV(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  // A null msg is allowed throughout: the text is formatted and then dropped, so checkers need no
  // test of their own.
  if (msg != nullptr) msg->assign(buf);
}

void ClearMessage(std::string* msg) {
  if (msg != nullptr) msg->clear();
}

int ArgCount(const std::vector<CExpress*>* args) {
  // A null list counts as empty, which lets the loops below run zero times instead of
  // dereferencing it.
  return args == nullptr ? 0 : static_cast<int>(args->size());
}

// True, with the message, when the call has fewer than need arguments.
bool TooFewArgs(const std::vector<CExpress*>* args, int need, std::string* msg) {
  if (ArgCount(args) >= need) return false;
  SetMessage(msg, "参数数量不足");
  return true;
}

int TypeOf(CExpress* arg, CMyParserBase* parser) {
  // A null argument yields VALUE_UNKNOWN rather than a dereference, so callers can compare the
  // result directly.
  return arg == nullptr ? VALUE_UNKNOWN : arg->GetValueType(parser);
}

bool IsText(int type) { return type == VALUE_STRING || type == VALUE_STRINGLIST; }

// One argument of CheckArgs_Numeric; number is 1-based.
bool CheckNumericArg(CExpress* arg, int number, CMyParserBase* parser, std::string* msg) {
  // There are two kinds of failure here. A wrong type writes a message, while a null argument, an
  // unresolved name or a missing value returns false and leaves msg as it was.
  if (arg == nullptr) return false;
  switch (arg->m_nKind) {
    case EXPRESS_CALL:
      if (arg->GetValueType(parser) != VALUE_NUMBER) {
        // The function pointer may be null, in which case the message carries an empty name.
        const char* name = arg->m_pFunction != nullptr ? arg->m_pFunction->name.c_str() : "";
        SetMessage(msg, "第%d个参数, 函数%s返回不是数值类型", number, name);
        return false;
      }
      return true;
    case EXPRESS_VARIABLE: {
      CValue* var = parser != nullptr ? parser->GetVar(arg->m_strName.c_str()) : nullptr;
      if (var == nullptr) return false;
      if (var->m_nType != VALUE_NUMBER) {
        SetMessage(msg, "第%d个参数, 变量%s不是数值类型", number, arg->m_strName.c_str());
        return false;
      }
      return true;
    }
    case EXPRESS_LITERAL:
      if (arg->m_pValue == nullptr) return false;
      if (arg->m_pValue->m_nType != VALUE_NUMBER) {
        SetMessage(msg, "第%d个参数不是数值类型", number);
        return false;
      }
      return true;
    case EXPRESS_CONST: {
      // A value already attached to the constant decides the matter; the parser is asked by name
      // only when there is none.
      if (arg->m_pValue != nullptr) {
        if (arg->m_pValue->m_nType != VALUE_NUMBER) {
          SetMessage(msg, "第%d个参数不是数值类型", number);
          return false;
        }
        return true;
      }
      if (arg->m_strName.empty() || parser == nullptr) return false;
      CValue* constant = parser->GetConst(arg->m_strName.c_str());
      if (constant == nullptr) return false;
      if (constant->m_nType != VALUE_NUMBER) {
        SetMessage(msg, "第%d个参数, 变量%s不是数值类型", number, arg->m_strName.c_str());
        return false;
      }
      return true;
    }
    default:
      // Other expression kinds pass without their type being asked for, which makes this check
      // looser than ExpectNumber.
      return true;
  }
}

// Argument `index` (0-based) is a number series, else the "not of type" message.
bool ExpectNumber(const std::vector<CExpress*>& args, size_t index, CMyParserBase* parser,
                  std::string* msg) {
  // The index is not checked against the list size, so callers must establish the argument count
  // first.
  if (TypeOf(args[index], parser) == VALUE_NUMBER) return true;
  SetMessage(msg, "第%d个参数不是%s类型", static_cast<int>(index + 1), ValueTypeLabel(VALUE_NUMBER));
  return false;
}

// Argument `index` (0-based) is a string or a string list.
bool ExpectText(const std::vector<CExpress*>& args, size_t index, CMyParserBase* parser,
                std::string* msg) {
  if (IsText(TypeOf(args[index], parser))) return true;
  SetMessage(msg, "第%d个参数不是%s或%s类型", static_cast<int>(index + 1),
             ValueTypeLabel(VALUE_STRING), ValueTypeLabel(VALUE_STRINGLIST));
  return false;
}

// Number, number, then a text: the third-argument rule of the DRAWTEXT family.
bool CheckNumberNumberText(const std::vector<CExpress*>& args, CMyParserBase* parser,
                           std::string* msg) {
  // Evaluation stops at the first mismatch, so the message names the leftmost wrong argument. The
  // list must hold at least three entries.
  return ExpectNumber(args, 0, parser, msg) && ExpectNumber(args, 1, parser, msg) &&
         ExpectText(args, 2, parser, msg);
}

// Tries each signature in turn (the message cleared between tries); all failing gives
// the fallback message.
template <size_t K, size_t L>
bool CheckAlternatives(const int (&signatures)[K][L], const char* fallback,
                       const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  // Order does not affect the result, since one matching signature is enough. The
  // argument-specific messages of failed tries are discarded in favour of the fallback.
  for (size_t k = 0; k < K; ++k) {
    if (CheckArgTypes(signatures[k], static_cast<int>(L), args, parser, msg)) return true;
    ClearMessage(msg);
  }
  // The fallback goes through "%s" so that a percent sign in it would be printed, not read as a
  // conversion.
  SetMessage(msg, "%s", fallback);
  return false;
}

}  // namespace

// Stops at the first argument that fails and passes an empty or null list. It does not clear msg
// on entry, so after a failure without a message the caller still sees its earlier text.
bool CheckArgs_Numeric(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  const int n = ArgCount(args);
  for (int i = 0; i < n; ++i) {
    if (!CheckNumericArg((*args)[i], i + 1, parser, msg)) return false;
  }
  return true;
}

// Stricter than ExpectText: a string list is rejected here, and only VALUE_STRING passes. An empty
// list is accepted.
bool CheckArgs_String(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  const int n = ArgCount(args);
  for (int i = 0; i < n; ++i) {
    if (TypeOf((*args)[i], parser) != VALUE_STRING) {
      SetMessage(msg, "第%d个参数不是字符串类型", i + 1);
      return false;
    }
  }
  return true;
}

bool CheckArgs_Any(const std::vector<CExpress*>*, CMyParserBase*, std::string*) { return true; }

// Compares the arguments given with the start of the expected table, which must hold at least
// largestCount entries. Fewer arguments than that still pass, so a minimum count has to be
// enforced elsewhere.
bool CheckArgTypes(const int* expected, int largestCount, const std::vector<CExpress*>* args,
                   CMyParserBase* parser, std::string* msg) {
  ClearMessage(msg);
  const int n = ArgCount(args);
  // This test must come before the loop, because it is what keeps expected[i] within the table.
  if (n > largestCount) {
    SetMessage(msg, "函数参数过多！");
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (TypeOf((*args)[i], parser) != expected[i]) {
      SetMessage(msg, "第%d个参数不是%s类型", i + 1, ValueTypeLabel(expected[i]));
      return false;
    }
  }
  return true;
}

bool CheckArgs_STKINDI(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  // The unlisted elements are zero-initialised, so the table relies on VALUE_NUMBER being 0;
  // renumbering the value types would silently change what positions 3 to 22 accept.
  int expected[22] = {VALUE_STRING, VALUE_STRING};  // then twenty numbers (0)
  return CheckArgTypes(expected, 22, args, parser, msg);
}

bool CheckArgs_STRLEFT(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  static const int expected[2] = {VALUE_STRING, VALUE_NUMBER};
  return CheckArgTypes(expected, 2, args, parser, msg);
}

bool CheckArgs_STRRIGHT(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  static const int expected[2] = {VALUE_STRING, VALUE_NUMBER};
  return CheckArgTypes(expected, 2, args, parser, msg);
}

// A call with just one string passes, as does string and number; a fourth argument, or a string in
// second place, fails with a message.
bool CheckArgs_STRMID(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  static const int expected[3] = {VALUE_STRING, VALUE_NUMBER, VALUE_NUMBER};
  return CheckArgTypes(expected, 3, args, parser, msg);
}

// The number comes last, so a call that leaves it out still matches the first two entries.
bool CheckArgs_STRFIND(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  static const int expected[3] = {VALUE_STRING, VALUE_STRING, VALUE_NUMBER};
  return CheckArgTypes(expected, 3, args, parser, msg);
}

bool CheckArgs_DRAWTEXT_FIX(const std::vector<CExpress*>* args, CMyParserBase* parser,
                            std::string* msg) {
  // The rows differ only in the fifth entry, because CheckArgTypes compares for one exact type and
  // cannot express "string or string list" in a single row.
  static const int signatures[2][5] = {
      {VALUE_NUMBER, VALUE_NUMBER, VALUE_NUMBER, VALUE_NUMBER, VALUE_STRING},
      {VALUE_NUMBER, VALUE_NUMBER, VALUE_NUMBER, VALUE_NUMBER, VALUE_STRINGLIST}};
  return CheckAlternatives(
      signatures, "参数类型不支持,本函数参数前4个是数值,第五个参数应该是字符串或字符串序列.", args,
      parser, msg);
}

// For two numbers, the first signature fails at argument 2, its message is cleared, and the second
// signature accepts the call.
bool CheckArgs_DRAWGBK(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  static const int signatures[2][2] = {{VALUE_NUMBER, VALUE_STRING}, {VALUE_NUMBER, VALUE_NUMBER}};
  return CheckAlternatives(signatures, "参数类型不支持", args, parser, msg);
}

bool CheckArgs_DRAWTEXT(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg) {
  // Requires exactly three arguments and, unlike the two checkers below, returns false without
  // writing a message. It also makes the dereference of args valid, since a null list counts as
  // zero.
  if (ArgCount(args) != 3) return false;
  return CheckNumberNumberText(*args, parser, msg);
}

bool CheckArgs_DRAWFLAGTEXT(const std::vector<CExpress*>* args, CMyParserBase* parser,
                            std::string* msg) {
  // Sets a minimum only: arguments after the third are neither counted nor type-checked. A null
  // list ends here as well.
  if (TooFewArgs(args, 3, msg)) return false;
  return CheckNumberNumberText(*args, parser, msg);
}

bool CheckArgs_DRAWMOVETEXT(const std::vector<CExpress*>* args, CMyParserBase* parser,
                            std::string* msg) {
  // Takes a single number before the text, so the shared number-number-text rule does not fit;
  // anything after the second argument goes unchecked.
  if (TooFewArgs(args, 2, msg)) return false;
  return ExpectNumber(*args, 0, parser, msg) && ExpectText(*args, 1, parser, msg);
}
