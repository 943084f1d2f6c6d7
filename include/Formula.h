// Stored formula records: FORMULA, FORMULA_PARA, FORMULA_EXTRAPROP and the parameter codecs.
//
// A stored formula travels between the host, the store and the engine as one packed
// FORMULA record; its parameters as an array of packed FORMULA_PARA records. In the store
// both are text: the parameters as one line ("%s,%.2f,..." items joined by ";"), the
// y positions as comma lists. The records keep the host interface's field order and
// packing; pointer fields are native 8-byte pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LumoExport.h"
#include "VQHelper.h"

#pragma pack(push, 1)

// One input parameter of a formula (242 bytes).
struct FORMULA_PARA {
  char name[50];      // zero-terminated, at most 49 bytes; never holds "," or ";"
  double d0;          // carried and stored, not interpreted
  double d1;          // carried and stored, not interpreted
  double def;         // default value
  double d3;          // carried and stored, not interpreted
  double value[20];   // current value per K-line period code
};

// Extra properties of one output line, one row of table dec (164 bytes).
struct FORMULA_EXTRAPROP {
  char line_name[40];  // at most 39 bytes
  int32_t line_type;
  int32_t line_color_type;
  int32_t line_color;
  int32_t line_width;
  int32_t line_dist_type;
  double line_dist;     // stored with five decimals
  char s_prop1[20];     // at most 19 bytes each
  char s_prop2[20];
  char s_prop3[20];
  int32_t i_prop1;
  int32_t i_prop2;
  int32_t i_prop3;
  double f_prop1;       // stored with five decimals
  double f_prop2;
  double f_prop3;
};

#pragma pack(pop)

// Output-line name -> properties (byte-wise, case-sensitive key order).
using FormulaExtraPropMap = std::map<std::string, FORMULA_EXTRAPROP*>;

#pragma pack(push, 1)

// A stored formula as the interface passes it. 318 bytes with 32-bit pointers; with the
// seven native 8-byte pointers it is 346 bytes, same field order, packed.
struct FORMULA {
  int32_t fid;            // row id in table formula; -1: not stored yet
  int32_t type;           // 0 indicator, 1 screening condition, 2 trading system, 3 coloured K-line
  char name[50];
  char des[100];
  int32_t subtype;
  int32_t drawtype;
  int32_t paracount;      // records in para
  FORMULA_PARA* para;
  int32_t yposcount;      // 0 to 10
  double ypos[10];
  int32_t ypos2count;     // 0 to 4
  double ypos2[4];
  char* pwd;              // password of a protected formula; empty or null when none
  char* src;              // formula source
  char* paratip;
  char* help;
  char* flag;             // "[S]" inside (ignoring case) marks a system formula
  FormulaExtraPropMap* extraprops;  // output-line properties, or null
};

#pragma pack(pop)

static_assert(sizeof(FORMULA_PARA) == 242, "FORMULA_PARA is 242 bytes");
static_assert(offsetof(FORMULA_PARA, def) == 66 && offsetof(FORMULA_PARA, value) == 82,
              "FORMULA_PARA field offsets");
static_assert(sizeof(FORMULA_EXTRAPROP) == 164, "FORMULA_EXTRAPROP is 164 bytes");
static_assert(offsetof(FORMULA_EXTRAPROP, line_dist) == 60 &&
                  offsetof(FORMULA_EXTRAPROP, s_prop1) == 68 &&
                  offsetof(FORMULA_EXTRAPROP, i_prop1) == 128 &&
                  offsetof(FORMULA_EXTRAPROP, f_prop3) == 156,
              "FORMULA_EXTRAPROP field offsets");
static_assert(sizeof(FORMULA) == 318 + 7 * 4, "FORMULA: 318 bytes plus 4 per pointer field");
static_assert(offsetof(FORMULA, name) == 8 && offsetof(FORMULA, des) == 58 &&
                  offsetof(FORMULA, subtype) == 158 && offsetof(FORMULA, paracount) == 166 &&
                  offsetof(FORMULA, para) == 170 && offsetof(FORMULA, yposcount) == 178 &&
                  offsetof(FORMULA, ypos) == 182 && offsetof(FORMULA, ypos2count) == 262 &&
                  offsetof(FORMULA, ypos2) == 266 && offsetof(FORMULA, pwd) == 298 &&
                  offsetof(FORMULA, flag) == 330 && offsetof(FORMULA, extraprops) == 338,
              "FORMULA field offsets");

// Formula type codes.
enum FORMULA_TYPE_CODE {
  FORMULA_TYPE_INDICATOR = 0,
  FORMULA_TYPE_SCREENING = 1,
  FORMULA_TYPE_TRADING = 2,
  FORMULA_TYPE_COLOUR_KLINE = 3,
};

// Parameter text of the first count records ("" when count < 1) into *out.
LUMO_EXPORT void Para2Str(int count, const FORMULA_PARA* params, std::string* out);
// Parses a parameter text. The array lives in owner's registry; items without exactly 25
// fields are skipped. Empty text: *count 0 and null.
LUMO_EXPORT FORMULA_PARA* Str2Para(VQHELPER::CAllocRegistry* owner, const char* text, int* count);
// Y-position text ("%.2f" joined by ",") of the first count values into *out.
LUMO_EXPORT void YPos2Str(int count, const double* values, std::string* out);
// Parses a y-position text into out, at most max values; returns how many were stored.
LUMO_EXPORT int Str2YPos(const char* text, double* out, int max);
// Splits text at each sep byte; an empty text leaves *out as it was.
LUMO_EXPORT void SplitString(const char* text, char sep, std::vector<std::string>* out);
// True when a parameter other than the one at skipIndex is named name (ASCII case ignored).
LUMO_EXPORT bool IsParaExist(int count, const FORMULA_PARA* params, const char* name, int skipIndex);
// Sets all 20 period values of *param to its default.
LUMO_EXPORT void SetUserParaToDefault(FORMULA_PARA* param);
// Quarter 1 to 4 of a date yyyymmdd; a month outside 1..12 gives 1.
LUMO_EXPORT int get_quarter(double date);

// Display name of a formula type code (static GBK text; "未知类型" for an unknown code).
const char* FormulaTypeName(int type);
