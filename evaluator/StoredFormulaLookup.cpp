// The installable stored-formula finder used by reference resolution.
#include "evaluator/StoredFormulaLookup.h"

#include <atomic>

namespace {
std::atomic<StoredFormulaFinder> g_storedFormulaFinder{nullptr};
}  // namespace

StoredFormulaFinder SetStoredFormulaFinder(StoredFormulaFinder finder)
{
    // The swap is one atomic step, so of two threads installing at once each gets back the finder
    // it really replaced.
    return g_storedFormulaFinder.exchange(finder, std::memory_order_acq_rel);
}

FORMULA* FindStoredFormula(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Loaded once, so the finder tested is the one called even if another thread uninstalls it in
    // between.
    StoredFormulaFinder finder = g_storedFormulaFinder.load(std::memory_order_acquire);
    return finder != nullptr ? finder(name) : nullptr;
}
