// The two tables a host hands over once per process: the block table (request 512: which
// industry, concept and region blocks each security belongs to, with the names of the blocks'
// lead securities) and the underlying table (request 2048: the underlying instrument of each
// financial future). The security, market and block built-ins read them.
//
// What a host hands over
// ----------------------
// Request 512 answers with the address of a pointer-sized word (`BLOCK_TABLE_HANDLE`) that holds
// the address of a `BLOCK_TABLE_MAP`. The map's key is the security key: the market in decimal,
// zero-padded to at least three digits, followed by the code ("%03d%s": market 1 and code
// 600000 give "001600000"). Its value is the address of that security's `SECURITY_BLOCKS`,
// whose three lists hold addresses of `BLOCK_INFO` records.
//
// Request 2048 answers with the address of an `UNDERLYING_TABLE_MAP` itself (one indirection
// fewer). Its key is the first two bytes of a future's name (the whole name when it is
// shorter); its value is the address of an `UNDERLYING_INFO`.
//
// The maps are the libstdc++ std::unordered_map keyed by std::string: host and library share
// one C++ runtime. Either answer may be null (the host has no such table); the built-ins then
// answer as if nothing were found. The library asks once per process, the first time an engine
// is made for a formula; it keeps the handle, the map and every record it reaches from them
// and reads them, never writes them, from then until FORMULA_Uninit gives the handle back
// through the free-data callback with the same request code. Until then the host must keep
// all of it alive and unchanged: engines on any thread read the tables while formulas run.
//
// Texts are zero-terminated GBK; the library never reads past the end of a text field, so a
// field that fills its array without a terminator is read as the whole array. A null element
// in a block list counts as a block with an empty name and no lead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "KLineData.h"

#pragma pack(push, 1)

// One block (sector). Bytes 0-11 are the host's and not read. 195 bytes.
struct BLOCK_INFO {
  uint8_t reserved[12];
  char blockName[151];  // 12: the block's name
  char leadName[32];    // 163: the name of the block's lead security; may be empty
};

// The blocks of one security. Bytes 0-62 are the host's and not read. Each list is a
// HOST_VECTOR whose elements are BLOCK_INFO addresses (8 bytes each), in the order the
// built-ins join them. 111 bytes in the 32-bit layout, 147 with 8-byte pointers.
struct SECURITY_BLOCKS {
  uint8_t reserved[63];
  HOST_VECTOR industryBlocks;  // 63
  HOST_VECTOR conceptBlocks;   // 79 in the 32-bit layout, 91 here
  HOST_VECTOR regionBlocks;    // 95 in the 32-bit layout, 119 here
};

// The underlying instrument of a financial future. Bytes 0-38 are the host's and not read.
// 91 bytes.
struct UNDERLYING_INFO {
  uint8_t reserved[39];
  char underlyingCode[48];   // 39: code of the underlying instrument
  int32_t underlyingMarket;  // 87: its market, 1 (sh) or 0 (sz)
};

#pragma pack(pop)

static_assert(sizeof(BLOCK_INFO) == 195);
static_assert(offsetof(BLOCK_INFO, blockName) == 12 && offsetof(BLOCK_INFO, leadName) == 163);
static_assert(sizeof(SECURITY_BLOCKS) == 111 + 9 * 4);
static_assert(offsetof(SECURITY_BLOCKS, industryBlocks) == 63 &&
              offsetof(SECURITY_BLOCKS, conceptBlocks) == 63 + sizeof(HOST_VECTOR) &&
              offsetof(SECURITY_BLOCKS, regionBlocks) == 63 + 2 * sizeof(HOST_VECTOR));
static_assert(sizeof(UNDERLYING_INFO) == 91);
static_assert(offsetof(UNDERLYING_INFO, underlyingCode) == 39 &&
              offsetof(UNDERLYING_INFO, underlyingMarket) == 87);

// Security key -> that security's blocks.
using BLOCK_TABLE_MAP = std::unordered_map<std::string, SECURITY_BLOCKS*>;
// The word that request 512 answers with the address of.
using BLOCK_TABLE_HANDLE = BLOCK_TABLE_MAP*;
// First two bytes of a future's name -> its underlying.
using UNDERLYING_TABLE_MAP = std::unordered_map<std::string, UNDERLYING_INFO*>;
