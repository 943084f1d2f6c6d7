// The block table (request 512) and the underlying table (request 2048) of the stand-in host,
// read from two small CSV files (UTF-8 or ASCII; texts are converted to GBK).
//
// Block file (--blocks), one membership per line, in the order the blocks are listed:
//     market,code,kind,block,lead
//     1,600000,industry,银行,招商银行
//     1,600000,concept,上证50,
// kind is industry, concept or region; lead (the name of the block's lead security) may be
// empty or left out. A block is one record per kind and name: every security listing it shares
// it, and its lead is the first non-empty lead given for it (a different one later is an
// error). Limits: code 15 bytes, block name 150 bytes, lead 31 bytes (in GBK).
//
// Underlying file (--underlying), one financial future prefix per line:
//     prefix,code,market
//     IF,000300,1
// prefix is what a future's name starts with, at most two bytes in GBK (two letters or one
// Chinese character); code (at most 47 bytes) and market (1 sh, 0 sz) are its underlying's.
//
// Both files follow the rules of every input file (CsvData.h: ',', tab or ';' separators,
// quoted fields, '#' comments); a first line whose first field is the column name (market,
// prefix) is a header. A file without any record is refused. Errors name the file, the line
// and the column.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "LumoCore.h"

namespace lumo_host {

struct HostTables {
  bool hasBlocks = false;
  bool hasUnderlying = false;
  // The records the maps point to; deques keep their addresses while they grow.
  std::deque<BLOCK_INFO> blocks;
  std::deque<std::vector<BLOCK_INFO*>> lists;
  std::deque<SECURITY_BLOCKS> securities;
  std::deque<UNDERLYING_INFO> underlyings;
  BLOCK_TABLE_MAP blockMap;
  BLOCK_TABLE_HANDLE blockHandle = &blockMap;  // request 512 answers with its address
  UNDERLYING_TABLE_MAP underlyingMap;           // request 2048 answers with its address
};

bool ReadBlockTable(const std::string& path, HostTables& tables, std::string& error);
bool ReadUnderlyingTable(const std::string& path, HostTables& tables, std::string& error);

// The tables GetData answers requests 512 and 2048 from (null: none).
void InstallHostTables(const HostTables* tables);
// The answer to request 512 or 2048 (null when there is no such table); recorded as handed out.
void* AnswerTableRequest(int request);
// True when data is a table handed out by AnswerTableRequest: it is taken back (a request code
// other than the one that produced it is counted as a bad free).
bool TakeBackTable(void* data, int request, size_t& badFrees);
// Tables handed out and not yet given back.
size_t TablesOutstanding();

// While it lives, the process's standard output goes to standard error: the library writes a
// trace line to standard output when it first takes a table ("g_hmStkBkData size:1"), and
// lumo's standard output carries the results only.
class StdoutToStderr {
 public:
  StdoutToStderr();
  ~StdoutToStderr();
  StdoutToStderr(const StdoutToStderr&) = delete;
  StdoutToStderr& operator=(const StdoutToStderr&) = delete;

 private:
  int saved_;
};

}  // namespace lumo_host
