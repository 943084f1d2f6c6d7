// Reader of the host's quote-snapshot file (request 8), a key=value text file (UTF-8 or ASCII).
//
// One field per line, "key = value"; spaces around either are ignored, as are empty lines and
// lines starting with '#'. A field not named keeps 0 (the library then reads 0). Keys, with
// the built-ins that read them:
//   basePrice, rangeHigh, rangeLow, movePrice, lastPrice     prices (single precision)
//   dyna4, dyna5, dyna6, dyna9, dyna17                       single-precision values
//   dyna22, dyna23                                           32-bit signed integers
//   amount, volume, buyVolume, sellVolume, dyna39, dyna57    doubles
//   orderSide                                                B, S or - (none)
//   bidPrice1 ... bidPrice10, askPrice1 ... askPrice10       the order book, level 1 first
//   bidVolume1 ... bidVolume10, askVolume1 ... askVolume10   volumes, whole numbers 0-4294967295
// Keys are matched exactly (letter case counts). An unknown key, a key given twice, a value
// that is not a finite decimal number of the field's kind (no hexadecimal) or a line without
// '=' is refused with the file name and line number, as is a file that is not UTF-8 text or
// names no field at all.
#pragma once

#include <string>

#include "LumoCore.h"

namespace lumo_host {

bool ReadSnapshotFile(const std::string& path, QUOTE_SNAPSHOT& quote, std::string& error);

}  // namespace lumo_host
