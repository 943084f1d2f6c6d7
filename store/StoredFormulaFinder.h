// Connects the compiler's stored-formula lookup to the formula list.
#pragma once

// Installs the finder that answers the compiler's references from the cached formula list.
void InstallStoredFormulaFinder();
