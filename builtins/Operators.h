// Decimal rounding shared by the statistics built-ins.
#pragma once

// Rounds *x in place to n decimals, halves away from zero, with a bias of a ten-thousandth
// of a step that carries values just below a half over it. n <= 0 rounds to an integer.
void RoundToDecimals(double* x, int n);
