// The block routines of the security built-ins: the security key, the block lists of the
// current security and what HYBLOCK, GNBLOCK, DQBLOCK, their LEAD forms, GNBLOCKNUM and INBLOCK
// make of them. They read the host's block table (HostTables.h) through the data context.
#pragma once

#include <cstdint>
#include <string>

#include "KLineData.h"

class CMyParserBase;

// Block kinds.
enum : int {
  BLOCK_KIND_REGION = 1,
  BLOCK_KIND_INDUSTRY = 2,
  BLOCK_KIND_CONCEPT = 3,
};

// The block table's key of a security: "%03d%s" of market and code ("001600000"), at most 39
// bytes.
void MakeSecurityKey(uint32_t market, const char* code, std::string& out);
// The current security's list of that kind, or null (no table, no entry, another kind).
const HOST_VECTOR* GetSecurityBlocks(CMyParserBase* parser, int kind);
// The block names joined with "、" (an empty name keeps its separator); the block count.
int JoinBlockNames(CMyParserBase* parser, int kind, std::string& out);
// The non-empty lead names joined with "、".
void JoinBlockLeads(CMyParserBase* parser, int kind, std::string& out);
int CountBlocks(CMyParserBase* parser, int kind);
// Some block of that kind is named text, ASCII case ignored (GBK-aware).
bool IsInBlock(CMyParserBase* parser, int kind, const char* text);
