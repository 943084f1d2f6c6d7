// Record logger: LOGGER appends one record block per call (the security's code and name, then
// every bar's values of the logged series) to a file in the logger folder, and gives every bar
// the number of bytes written, or the error number of the refusal or failed open.
//
// Argument 1 must be a string: anything else is refused (EINVAL on every bar, nothing
// written). After it, the number series are logged in argument order; a string or a string
// list there is skipped (never read as numbers). The name must be a plain file name.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ParserBase.h"
#include "builtins/CallArgs.h"
#include "builtins/Handlers.h"
#include "builtins/LoggerFile.h"
#include "runtime/TextCodec.h"

namespace {

using lumo::args::CallArgs;
namespace lg = lumo::logger;

void Fill(void* out, int barCount, double v) {
  if (out == nullptr) return;
  double* o = static_cast<double*>(out);
  for (int i = 0; i < barCount; ++i) o[i] = v;
}

// A zero-terminated field of a packed record, read by value.
template <size_t N>
std::string Field(const char (&field)[N]) {
  char copy[N];
  std::memcpy(copy, field, N);
  return std::string(copy, strnlen(copy, N));
}

}  // namespace

LUMO_HANDLER(Builtin_LOGGER) {
  (void)index;
  const CallArgs a = CallArgs::Variadic(func, payloads, payloadCount, 1, false);
  const std::string* fileName = a.Type(0) == VALUE_STRING ? a.String(0) : nullptr;
  if (fileName == nullptr) {
    Fill(out, barCount, EINVAL);
    return out;
  }
  std::vector<lg::Column> columns;
  for (int i = 1; i < a.count(); ++i) {
    if (a.Type(i) != VALUE_NUMBER) continue;
    if (const double* s = a.Series(i)) columns.push_back(lg::Column{s});
  }
  std::string code, name;
  if (parser != nullptr) {
    const STOCK_INFO info = parser->m_stockInfo;
    code = Field(info.code);
    name = Field(info.name);
  }
  const std::string text = lg::BuildBlock(code, name, columns, barCount);
  const std::string utf8Name = GbkToUtf8(std::string_view(*fileName));
  const lg::AppendResult r = lg::AppendToFile(lg::LoggerFolder(), utf8Name, text);
  Fill(out, barCount, r.error != 0 ? static_cast<double>(r.error) : static_cast<double>(r.written));
  return out;
}
