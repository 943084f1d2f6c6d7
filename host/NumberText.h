// Numbers of a run's output as text.
#pragma once

#include <string>

namespace lumo_host {

// "%.*f" of a finite value (in full, however large); "inf", "-inf" and "nan" (never "-nan")
// for the others. The CSV output and the drawing listing print values so.
std::string FixedText(double value, int decimals);

// "%.6g": a short form for messages and listings.
std::string ShortNumberText(double value);

// The JSON form: FixedText of a finite value, null for the others.
std::string JsonNumberText(double value, int decimals);

}  // namespace lumo_host
