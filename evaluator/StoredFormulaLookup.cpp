// The installable stored-formula finder used by reference resolution.
#include "evaluator/StoredFormulaLookup.h"

#include <atomic>

namespace {
std::atomic<StoredFormulaFinder> g_storedFormulaFinder{nullptr};
}  // namespace

void SetStoredFormulaFinder(StoredFormulaFinder finder)
{
    g_storedFormulaFinder.store(finder, std::memory_order_release);
}

FORMULA* FindStoredFormula(const char* name)
{
    if (name == nullptr)
        return nullptr;
    StoredFormulaFinder finder = g_storedFormulaFinder.load(std::memory_order_acquire);
    return finder != nullptr ? finder(name) : nullptr;
}
