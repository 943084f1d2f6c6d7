// Textual tests on a formula's source that tell the formula creator which optional host data
// the formula could need. No parsing: a word inside a longer name, a comment or a string counts.
#pragma once

#include <vector>

// "INDEX", "BETA": the main index's bars.
bool FormulaUsesIndexData(const char* source);
// Chip, capital and finance words: capital records and the turnover series.
bool FormulaUsesExtraData(const char* source);
// Order-book and dynamic quote words: the quote snapshot.
bool FormulaUsesQuoteData(const char* source);
// "FINANCE": the finance block.
bool FormulaUsesFinance(const char* source);
// Appends the number inside every PFIN(...) call, in source order, duplicates included.
// The vector is not cleared first.
void CollectPfinIds(const char* source, std::vector<int>* ids);
// CollectPfinIds, then true when the vector is not empty.
bool FormulaUsesPfin(const char* source, std::vector<int>* ids);
