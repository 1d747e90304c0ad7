// Reads arbitrary text as the story's expressions: a condition, a value, an
// assignment statement and bare arithmetic, over a few story variables, and as
// text with variable tags. None may crash or hang; the arithmetic gives the
// same answer twice and an int32 always; their syntax checks name a column
// inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/story_syntax.h"
#include "engine/variable_store.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::player::VariableStore;
  static const bool quiet = [] {
    platform::Log::SetConsoleEnabled(false);  // malformed input warns by design
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  VariableStore store;
  store.variables = {{"love", "3"}, {"player", "Mia"}, {"big", "2147483647"}, {"neg", "-5"}, {"flag", "true"}};
  (void)store.Compare(text);
  (void)store.Eval(text);
  (void)store.EvalInt(text);
  (void)store.Execute(text);
  if (store.EvalInt(text) != store.EvalInt(text)) std::abort();

  double first = 0, second = 0;
  const bool ok = VariableStore::EvalNumberDouble(text, first);
  if (VariableStore::EvalNumberDouble(text, second) != ok) std::abort();
  if (ok && !(first == second || (first != first && second != second))) std::abort();  // NaN stays NaN
  (void)VariableStore::EvalNumber(text);

  (void)VariableStore::Substitute(std::string(text), store.variables);

  // The checks the tools and the engine run on the same texts; a column stays inside the text.
  using kestrova::player::StorySyntax;
  for (const auto& fault : {StorySyntax::CheckStatement(text), StorySyntax::CheckCondition(text)}) {
    if (fault && (fault->column < 1 || fault->column > size + 1)) std::abort();
  }
  return 0;
}
