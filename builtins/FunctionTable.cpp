// The static table of the built-in functions: one row per built-in, grouped by category.
// CFunctionManage sorts it by name once at load; nothing may depend on the order here.
#include "builtins/FunctionTable.h"

#include <cstddef>

#include "builtins/ArgCheckers.h"
#include "builtins/Handlers.h"

namespace {

// Result types (ValueType codes)
constexpr uint32_t N = 0;   // number series
// The result type belongs to the row, not to its group: in the string group STRLEFT yields this
// type while STRFIND and STRCMP yield a number series, and in the block group GNBLOCK is a string
// but GNBLOCKNUM a number. A new row has to state its own type, since Row derives nothing from the
// category.
constexpr uint32_t S = 1;   // string
// VAR2STR and VARCAT are the two rows with this type. Both also carry F_SL and C_STRINGLIST, and
// since Row does not tie the three columns together, a further string list built-in has to set all
// of them by hand.
constexpr uint32_t SL = 2;  // string list

// flags
constexpr uint32_t F_STD = FUNCFLAG_DEFAULT;     // every ordinary built-in
// This stands in place of F_STD in the block rows and is not or-ed with it there. IsBlockFunction
// reads this mask and not the category, so a block built-in entered with F_STD would still report
// CATEGORY_BLOCK from GetCategory while IsBlockFunction judged it by the bits of FUNCFLAG_DEFAULT
// alone.
constexpr uint32_t F_BLK = FUNCFLAG_BLOCK;       // the block membership built-ins
// Like F_BLK, this takes the place of F_STD in its rows instead of being added to it. If a row
// ever needs two of these flags, they can be or-ed, because the getters test single masks and do
// not compare the whole value.
constexpr uint32_t F_SL = FUNCFLAG_STRINGLIST;   // VAR2STR, VARCAT

// Row compares the draw type with DRAWTYPE_NONE to fill isDrawing, so passing this constant is
// what makes a built-in a non-drawing one. The name of the built-in plays no part: DRAWNULL sits
// in the series group with NODRAW, so IsDrawFunction("DRAWNULL") returns false. The keyword
// "NODRAW" in the registry is a plain string with no link to this constant.
constexpr uint32_t NODRAW = DRAWTYPE_NONE;

// These aliases keep the category column narrow and are local to this file; the value that ends up
// in a record, and that GetCategory returns, is the CATEGORY_ constant behind the alias. In the
// quote group the short names are full rows with handlers of their own, so changing the row of
// "CLOSE" leaves "C" as it was. The price and volume built-ins for ask and bid take one argument,
// the other quote rows none.
constexpr uint32_t C_QUOTE = CATEGORY_QUOTE;
// No row of this group takes an argument. Names such as INDEXC and INDEXH are matched whole,
// because the comparison runs up to the terminator: looking up "INDEX" finds nothing, although
// several names begin with it.
constexpr uint32_t C_INDEX = CATEGORY_INDEX;
// Rows here take no argument, except the conversions such as DATETODAY or SECTOTIME, which take
// one. The sort breaks the group up: DAYTODATE ends up right before DCLOSE, a quote built-in.
// After load the category field is therefore what still tells the groups apart, not the position
// in the table.
constexpr uint32_t C_TIME = CATEGORY_TIME;
// Argument counts in this group run from 0 (BARPOS) to 5 (TFILT, TTFILTER). SUMBAR and SUMBARS are
// two names for one handler, so a change to Builtin_SUMBAR shows under both. The repeated
// BARSSINCE row takes a slot of its own in the array and so counts towards MAX_FUNCTION_COUNT.
constexpr uint32_t C_SERIES = CATEGORY_SERIES;
// IF, IFC and IFF share the handler Builtin_IF and differ in nothing but the name, whereas IFN has
// its own. An alias is a complete row, so the argument count and the other columns must be kept
// equal by hand when one of the three changes.
constexpr uint32_t C_LOGIC = CATEGORY_LOGIC;
// BETWEEN is filed here while RANGE is filed under series, so GetCategory gives different answers
// for the two. Code that groups built-ins by category should not expect related functions to share
// one.
constexpr uint32_t C_MATH = CATEGORY_MATH;
// STDP shares its handler with STDDEV, not with STD, and BETAEX shares its handler with BETA2, not
// with BETA. The argument counts differ as well: BETA takes 1 argument, BETA2 and BETAEX take 3,
// so pointing a row at the handler of its shorter namesake would not fit its count.
constexpr uint32_t C_STATISTICS = CATEGORY_STATISTICS;
// PWINNERB is a second name for the handler of PWINNER. The EX names are no such aliases: WINNEREX
// and COSTEX have handlers of their own, and COSTEX takes 2 arguments where COST takes 1.
constexpr uint32_t C_INDICATOR = CATEGORY_INDICATOR;
// The two rows differ in how they are called: CAPITAL takes no argument, FINANCE takes exactly
// one.
constexpr uint32_t C_FINANCE = CATEGORY_FINANCE;
// This is held by the single row PFIN and is separate from CATEGORY_FINANCE, so a test for the
// finance category alone does not cover PFIN.
constexpr uint32_t C_PFIN = CATEGORY_PFIN;
// DYNAINFO is the one row of this category. It is an ordinary one-argument number built-in in its
// other columns, so the category is what sets it apart.
constexpr uint32_t C_REALTIME = CATEGORY_REALTIME;
// The category does not make a row a drawing one; IsDrawFunction goes by isDrawing, which follows
// the draw type. A new row with C_DRAWING but NODRAW would report CATEGORY_DRAWING and still be
// answered with false there. FLOATRGN, FILLRGN, PARTLINE and FLOATSTICK have a maxArgs above 0 and
// are the ones for which IsVariadicDrawFunction returns true.
constexpr uint32_t C_DRAWING = CATEGORY_DRAWING;
// Only RGB, a callable built-in, uses this. The fixed colours such as COLOR_RED are reserved words
// in the keyword set and have no record here: IsKeyword("COLOR_RED") is true, while
// GetCategory("COLOR_RED") returns CATEGORY_UNKNOWN.
constexpr uint32_t C_COLOR = CATEGORY_COLOR;
// The one row, STKINDI, has a maxArgs of 20 and no draw type, so IsVariadic returns true for it
// and IsVariadicDrawFunction false.
constexpr uint32_t C_REFERENCE = CATEGORY_REFERENCE;
// The group gathers functions that deal with strings, whichever side the string is on: CON2STR
// returns one, while STR2CON, CODELIKE and NAMELIKE return numbers. The category can therefore not
// stand in for resultType. MARKET and MARKETLABEL share one handler and carry the same help text,
// which has to be edited in both rows.
constexpr uint32_t C_STRING = CATEGORY_STRING;
// The two rows differ in their calling form: VAR2STR takes exactly 2 arguments, while VARCAT is
// variadic, with an argCount of 0 and a maxArgs of 20.
constexpr uint32_t C_STRINGLIST = CATEGORY_STRINGLIST;
// LOGGER has the highest maxArgs of the table, 50, so a fixed buffer sized for the 20 of the other
// large rows would be too small for its arguments.
constexpr uint32_t C_LOGGER = CATEGORY_LOGGER;
// Every row of this group carries F_BLK too. GetCategory reads this value and IsBlockFunction
// reads the flag, so a new block built-in needs both for the two answers to agree.
constexpr uint32_t C_BLOCK = CATEGORY_BLOCK;

// One record; attr is 15 and reserved 0 on every record, isDrawing follows the draw type.
template <size_t L>
constexpr FUNCTION_INFO Row(const char (&name)[L], int32_t argCount, int32_t maxArgs,
                            BuiltinHandler handler, uint32_t resultType, uint32_t category,
                            uint32_t flags, uint32_t drawType, uint8_t noDefaultCheck,
                            ArgChecker checker, const char* help) {
  // L is the size of the literal with its terminator: "HIGH" gives 5, and UNDERLYINGMARKET, with
  // 16 letters, gives 17. A name may thus fill the field exactly, terminator included, and a
  // longer one stops the build instead of being cut. A second limit applies at run time: Lookup
  // refuses names of 93 bytes or more, so a name beyond 92 characters could be stored if the field
  // had room, but never found.
  static_assert(L <= sizeof(FUNCTION_INFO::name), "built-in name too long");
  // The braces matter: they clear the record, so the bytes of the name behind its terminator are
  // zero and two rows with equal arguments give equal names over the whole field. They also leave
  // no member indeterminate, which the compiler would reject once Row is evaluated for the
  // constinit table.
  FUNCTION_INFO r{};
  // A plain loop is used because memcpy and strcpy cannot run in a constant expression. It goes up
  // to L and not L - 1, so the terminator is copied too: for "MA", L is 3 and the bytes are 'M',
  // 'A' and 0. CompareFunctionName stops only at a difference or at a zero byte, so each stored
  // name needs one. The spelling is kept as given, but comparison ignores ASCII case, so "Ma"
  // beside "MA" would be a duplicate, and a lookup would return whichever of the two the search
  // meets first.
  for (size_t i = 0; i < L; ++i) r.name[i] = name[i];
  // argCount and maxArgs are neighbours of the same type, so swapping them in a row compiles
  // without complaint: MA entered as 0, 2 instead of 2, 0 would turn into a variadic function. No
  // getter returns this count by itself; it is reached through the record from FindFunction or
  // GetFunctionTable.
  r.argCount = argCount;
  // Only the address is stored and nothing is called while the table is built. The address of a
  // function is a constant, which lets the table be filled without running code at start-up, even
  // though the handlers are defined elsewhere. The handler need not be named after the built-in,
  // as HIGH with HighSeries shows, and several rows may share one.
  r.handler = handler;
  // Zero means that the count in argCount is exact; a value above 0 marks the function as
  // variadic, and that is all IsVariadic looks at. MA with 2 and 0 is therefore fixed, STRCAT with
  // 2 and 20 variadic. Entering a fixed count here as well, say 2 and 2, would make IsVariadic
  // return true.
  r.maxArgs = maxArgs;
  // The columns for result type, category, flags and draw type are all uint32_t, so the compiler
  // does not notice when two of them are exchanged in a row. The order of the parameters, which
  // the table follows, differs from the order of the assignments here; check a new row against the
  // signature.
  r.flags = flags;
  // No getter of CFunctionManage returns the result type, so a caller that needs it has to take
  // the whole record. It is independent of the handler's name and of the category, and a wrong
  // value here raises no error when the table is built.
  r.resultType = resultType;
  // This is not a parameter, so no row can deviate from it and the field cannot serve to tell
  // built-ins apart. Giving one row another value means adding a parameter to Row and touching
  // every call.
  r.attr = 15;
  r.reserved = 0;
  // The flag is derived so that it cannot disagree with the draw type: MA passes NODRAW and gets
  // 0, DRAWLINE passes DRAWTYPE_DRAWLINE and gets 1. IsDrawFunction and IsVariadicDrawFunction
  // test this flag and not drawType, so code that changes drawType in the writable table later has
  // to update both fields.
  r.isDrawing = drawType != DRAWTYPE_NONE ? 1 : 0;
  // IsDrawFunction and IsVariadicDrawFunction hand this value out for any name they find, drawing
  // or not. For MA the caller gets false together with DRAWTYPE_NONE; for an unknown name the
  // output is left untouched. The returned bool, not the output value, is therefore what tells
  // whether the function draws.
  r.drawType = drawType;
  // The section a row stands in has no effect on the record; what counts is the category argument.
  // A row placed under the wrong heading still works, and one moved to another section keeps its
  // old category until the argument is changed too.
  r.category = category;
  // VARCAT is the one row that sets this to 1, and IsNoDefaultCheck takes any value other than 0
  // as true. The field is independent of the checker: VARCAT sets it and has a null checker, while
  // STRCAT leaves it at 0 and has one.
  r.noDefaultCheck = noDefaultCheck;
  // Null is the usual value and means that the row has no checker of its own, so whoever takes the
  // pointer from a record must test it before calling. A checker can serve several rows:
  // DRAWTEXTABS and DRAWTEXTREL use the one of DRAWFLAGTEXT, all three with 3 arguments, so a
  // change to it affects them all.
  r.checker = checker;
  // Only the pointer is kept. The texts in the table are string literals, which live as long as
  // the program, so the pointer stays valid when the sort moves records or FindFunction copies one
  // to its caller, and nobody may free it. It is null in every row without a help text, so test it
  // before printing.
  r.help = help;
  // The record is returned by value into a table that is constant-initialized, so all rows are in
  // place before any constructor runs. The constructor of g_FunctionManage, which sorts the table
  // from another source file, relies on that. MAX_FUNCTION_COUNT has to change along with the
  // rows: one row too many does not compile, but one too few leaves a cleared record with an empty
  // name, which sorts to the front and which a lookup of an empty string would find.
  return r;
}

}  // namespace

// Writable: sorted in place at load.
constinit FUNCTION_INFO g_FunctionTable[MAX_FUNCTION_COUNT] = {
    //  name             args max handler                result category flags draw type            ndc checker                help

    // ---- 0 quote
    Row("HIGH",            0,  0,  HighSeries,              N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("H",               0,  0,  Builtin_H,               N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("CLOSE",           0,  0,  Builtin_CLOSE,           N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("C",               0,  0,  Builtin_C,               N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LOW",             0,  0,  Builtin_LOW,             N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("L",               0,  0,  Builtin_L,               N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("OPEN",            0,  0,  Builtin_OPEN,            N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("O",               0,  0,  Builtin_O,               N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("VOL",             0,  0,  Builtin_VOL,             N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("V",               0,  0,  Builtin_V,               N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("VOL2",            0,  0,  Builtin_VOL2,            N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("AMOUNT",          0,  0,  Builtin_AMOUNT,          N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ASKPRICE",        1,  0,  Builtin_ASKPRICE,        N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ASKVOL",          1,  0,  Builtin_ASKVOL,          N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BIDPRICE",        1,  0,  Builtin_BIDPRICE,        N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BIDVOL",          1,  0,  Builtin_BIDVOL,          N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BUYVOL",          0,  0,  Builtin_BUYVOL,          N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SELLVOL",         0,  0,  Builtin_SELLVOL,         N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ISBUYORDER",      0,  0,  Builtin_ISBUYORDER,      N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ISSELLORDER",     0,  0,  Builtin_ISSELLORDER,     N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DHIGH",           0,  0,  Builtin_DHIGH,           N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DLOW",            0,  0,  Builtin_DLOW,            N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DCLOSE",          0,  0,  Builtin_DCLOSE,          N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DOPEN",           0,  0,  Builtin_DOPEN,           N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DVOL",            0,  0,  Builtin_DVOL,            N,  C_QUOTE,       F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 1 index
    Row("ADVANCE",         0,  0,  Builtin_ADVANCE,         N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DECLINE",         0,  0,  Builtin_DECLINE,         N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("INDEXA",          0,  0,  Builtin_INDEXA,          N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("INDEXADV",        0,  0,  Builtin_INDEXADV,        N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("INDEXC",          0,  0,  Builtin_INDEXC,          N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("INDEXDEC",        0,  0,  Builtin_INDEXDEC,        N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("INDEXH",          0,  0,  Builtin_INDEXH,          N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("INDEXL",          0,  0,  Builtin_INDEXL,          N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("INDEXO",          0,  0,  Builtin_INDEXO,          N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("INDEXV",          0,  0,  Builtin_INDEXV,          N,  C_INDEX,       F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 2 time
    Row("DATE",            0,  0,  Builtin_DATE,            N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TIME",            0,  0,  Builtin_TIME,            N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("YEAR",            0,  0,  Builtin_YEAR,            N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("MONTH",           0,  0,  Builtin_MONTH,           N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("WEEK",            0,  0,  Builtin_WEEK,            N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DAY",             0,  0,  Builtin_DAY,             N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("HOUR",            0,  0,  Builtin_HOUR,            N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("MINUTE",          0,  0,  Builtin_MINUTE,          N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("PERIOD",          0,  0,  Builtin_PERIOD,          N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DATATYPE",        0,  0,  Builtin_DATATYPE,        N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("CURRENTDATE",     0,  0,  Builtin_CURRENTDATE,     N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("CURRENTTIME",     0,  0,  Builtin_CURRENTTIME,     N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DATETOD1970",     1,  0,  Builtin_DATETOD1970,     N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("D1970TODATE",     1,  0,  Builtin_D1970TODATE,     N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DATETODAY",       1,  0,  Builtin_DATETODAY,       N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DAYTODATE",       1,  0,  Builtin_DAYTODATE,       N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TIMETOSEC",       1,  0,  Builtin_TIMETOSEC,       N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SECTOTIME",       1,  0,  Builtin_SECTOTIME,       N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FROMOPEN",        0,  0,  Builtin_FROMOPEN,        N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ISSUEDATE",       0,  0,  Builtin_ISSUEDATE,       N,  C_TIME,        F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 3 series
    Row("MA",              2,  0,  Builtin_MA,              N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SUM",             2,  0,  Builtin_SUM,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("MULAR",           2,  0,  Builtin_MULAR,           N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("EMA",             2,  0,  Builtin_EMA,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("EXPMA",           2,  0,  Builtin_EXPMA,           N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("EXPMEMA",         2,  0,  Builtin_EXPMEMA,         N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SMA",             3,  0,  Builtin_SMA,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("MEMA",            2,  0,  Builtin_MEMA,            N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DMA",             2,  0,  Builtin_DMA,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("WMA",             2,  0,  Builtin_WMA,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TMA",             3,  0,  Builtin_TMA,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("XMA",             2,  0,  Builtin_XMA,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("REF",             2,  0,  Builtin_REF,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("REFV",            2,  0,  Builtin_REFV,            N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("REFX",            2,  0,  Builtin_REFX,            N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("REFXV",           2,  0,  Builtin_REFXV,           N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("REFDATE",         2,  0,  Builtin_REFDATE,         N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BARSCOUNT",       1,  0,  Builtin_BARSCOUNT,       N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BARSLAST",        1,  0,  Builtin_BARSLAST,        N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BARSLASTCOUNT",   1,  0,  Builtin_BARSLASTCOUNT,   N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BARSNEXT",        1,  0,  Builtin_BARSNEXT,        N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BARSSINCE",       1,  0,  Builtin_BARSSINCE,       N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    // BARSSINCE is stored twice; the two records are identical and adjacent after the sort.
    Row("BARSSINCE",       1,  0,  Builtin_BARSSINCE,       N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BARSSINCEN",      2,  0,  Builtin_BARSSINCEN,      N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BARPOS",          0,  0,  Builtin_BARPOS,          N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("CURRBARSCOUNT",   0,  0,  Builtin_CURRBARSCOUNT,   N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TOTALBARSCOUNT",  0,  0,  Builtin_TOTALBARSCOUNT,  N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ISLASTBAR",       0,  0,  Builtin_ISLASTBAR,       N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("CONST",           1,  0,  Builtin_CONST,           N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("COUNT",           2,  0,  Builtin_COUNT,           N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("HHV",             2,  0,  Builtin_HHV,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("HHVBARS",         2,  0,  Builtin_HHVBARS,         N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LLV",             2,  0,  Builtin_LLV,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LLVBARS",         2,  0,  Builtin_LLVBARS,         N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("REVERSE",         1,  0,  Builtin_REVERSE,         N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SUMBAR",          2,  0,  Builtin_SUMBAR,          N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SUMBARS",         2,  0,  Builtin_SUMBAR,          N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TOPRANGE",        1,  0,  Builtin_TOPRANGE,        N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LOWRANGE",        1,  0,  Builtin_LOWRANGE,        N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DRAWNULL",        0,  0,  Builtin_DRAWNULL,        N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("HOD",             2,  0,  Builtin_HOD,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LOD",             2,  0,  Builtin_LOD,             N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FINDHIGH",        4,  0,  Builtin_FINDHIGH,        N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FINDHIGHBARS",    4,  0,  Builtin_FINDHIGHBARS,    N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FINDLOW",         4,  0,  Builtin_FINDLOW,         N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FINDLOWBARS",     4,  0,  Builtin_FINDLOWBARS,     N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TFILT",           5,  0,  Builtin_TFILT,           N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FILTER",          2,  0,  Builtin_FILTER,          N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FILTERX",         2,  0,  Builtin_FILTERX,         N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BACKSET",         2,  0,  Builtin_BACKSET,         N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TFILTER",         3,  0,  Builtin_TFILTER,         N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TTFILTER",        5,  0,  Builtin_TTFILTER,        N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TR",              0,  0,  Builtin_TR,              N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    // RANGE: X strictly between A and B; same body as BETWEEN, listed with the series built-ins.
    Row("RANGE",           3,  0,  Builtin_RANGE,           N,  C_SERIES,      F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 4 logic
    Row("CROSS",           2,  0,  Builtin_CROSS,           N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LONGCROSS",       3,  0,  Builtin_LONGCROSS,       N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("UPNDAY",          2,  0,  Builtin_UPNDAY,          N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DOWNNDAY",        2,  0,  Builtin_DOWNNDAY,        N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("NDAY",            3,  0,  Builtin_NDAY,            N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("EXIST",           2,  0,  Builtin_EXIST,           N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("EVERY",           2,  0,  Builtin_EVERY,           N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LAST",            3,  0,  Builtin_LAST,            N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ANY",             2,  0,  Builtin_ANY,             N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ALL",             2,  0,  Builtin_ALL,             N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("IF",              3,  0,  Builtin_IF,              N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("IFC",             3,  0,  Builtin_IF,              N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("IFF",             3,  0,  Builtin_IF,              N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("IFN",             3,  0,  Builtin_IFN,             N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TESTSKIP",        1,  0,  Builtin_TESTSKIP,        N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("VALUEWHEN",       2,  0,  Builtin_VALUEWHEN,       N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("NOT",             1,  0,  Builtin_NOT,             N,  C_LOGIC,       F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 5 math
    Row("ABS",             1,  0,  Builtin_ABS,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ACOS",            1,  0,  Builtin_ACOS,            N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ASIN",            1,  0,  Builtin_ASIN,            N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ATAN",            1,  0,  Builtin_ATAN,            N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("COS",             1,  0,  Builtin_COS,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SIN",             1,  0,  Builtin_SIN,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TAN",             1,  0,  Builtin_TAN,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("EXP",             1,  0,  Builtin_EXP,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LN",              1,  0,  Builtin_LN,              N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LOG",             1,  0,  Builtin_LOG,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SQRT",            1,  0,  Builtin_SQRT,            N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("POW",             2,  0,  Builtin_POW,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("CEILING",         1,  0,  Builtin_CEILING,         N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FLOOR",           1,  0,  Builtin_FLOOR,           N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("INTPART",         1,  0,  Builtin_INTPART,         N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FRACPART",        1,  0,  Builtin_FRACPART,        N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ROUND",           1,  0,  Builtin_ROUND,           N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SIGN",            1,  0,  Builtin_SIGN,            N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SGN",             1,  0,  Builtin_SGN,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("RAND",            1,  0,  Builtin_RAND,            N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("MAX",             2,  0,  Builtin_MAX,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("MIN",             2,  0,  Builtin_MIN,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BETWEEN",         3,  0,  Builtin_BETWEEN,         N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("MOD",             2,  0,  Builtin_MOD,             N,  C_MATH,        F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 6 statistics
    Row("AVEDEV",          2,  0,  Builtin_AVEDEV,          N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("DEVSQ",           2,  0,  Builtin_DEVSQ,           N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FORCAST",         2,  0,  Builtin_FORCAST,         N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("VAR",             2,  0,  Builtin_VAR,             N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("VARP",            2,  0,  Builtin_VARP,            N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("STD",             2,  0,  Builtin_STD,             N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("STDDEV",          2,  0,  Builtin_STDDEV,          N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("STDP",            2,  0,  Builtin_STDDEV,          N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SLOPE",           2,  0,  Builtin_SLOPE,           N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("COVAR",           3,  0,  Builtin_COVAR,           N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("RELATE",          3,  0,  Builtin_RELATE,          N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BETA",            1,  0,  Builtin_BETA,            N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BETA2",           3,  0,  Builtin_BETA2,           N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BETAEX",          3,  0,  Builtin_BETA2,           N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BETAUP",          1,  0,  Builtin_BETAUP,          N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("BETADOWN",        1,  0,  Builtin_BETADOWN,        N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LFS",             0,  0,  Builtin_LFS,             N,  C_STATISTICS,  F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 7 indicator
    Row("COST",            1,  0,  Builtin_COST,            N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("COSTEX",          2,  0,  Builtin_COSTEX,          N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("WINNER",          1,  0,  Builtin_WINNER,          N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("WINNEREX",        1,  0,  Builtin_WINNEREX,        N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("LWINNER",         2,  0,  Builtin_LWINNER,         N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("PWINNER",         2,  0,  Builtin_PWINNER,         N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("PWINNERB",        2,  0,  Builtin_PWINNER,         N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("PPART",           1,  0,  Builtin_PPART,           N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SAR",             3,  0,  Builtin_SAR,             N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("SARTURN",         3,  0,  Builtin_SARTURN,         N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("ZIG",             2,  0,  Builtin_ZIG,             N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FLATZIG",         2,  0,  Builtin_FLATZIG,         N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("PEAK",            3,  0,  Builtin_PEAK,            N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("PEAKBARS",        3,  0,  Builtin_PEAKBARS,        N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TROUGH",          3,  0,  Builtin_TROUGH,          N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("TROUGHBARS",      3,  0,  Builtin_TROUGHBARS,      N,  C_INDICATOR,   F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 8 finance
    Row("CAPITAL",         0,  0,  Builtin_CAPITAL,         N,  C_FINANCE,     F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("FINANCE",         1,  0,  Builtin_FINANCE,         N,  C_FINANCE,     F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 9 pfin
    Row("PFIN",            1,  0,  Builtin_PFIN,            N,  C_PFIN,        F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 10 realtime
    Row("DYNAINFO",        1,  0,  Builtin_DYNAINFO,        N,  C_REALTIME,    F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 11 drawing
    Row("POLYLINE",        2,  0,  Builtin_POLYLINE,        N,  C_DRAWING,     F_STD, DRAWTYPE_POLYLINE,        0, nullptr,                  nullptr),
    Row("DRAWLINE",        5,  0,  Builtin_DRAWLINE,        N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWLINE,        0, nullptr,                  nullptr),
    Row("DRAWKLINE",       4,  0,  Builtin_DRAWKLINE,       N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWKLINE,       0, nullptr,                  nullptr),
    Row("STICKLINE",       5,  0,  Builtin_STICKLINE,       N,  C_DRAWING,     F_STD, DRAWTYPE_STICKLINE,       0, nullptr,                  nullptr),
    Row("DRAWICON",        3,  0,  Builtin_DRAWICON,        N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWICON,        0, nullptr,                  nullptr),
    Row("DRAWTEXT",        3,  0,  Builtin_DRAWTEXT,        N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWTEXT,        0, CheckArgs_DRAWTEXT,       nullptr),
    Row("DRAWNUMBER",      3,  0,  Builtin_DRAWNUMBER,      N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWNUMBER,      0, nullptr,                  nullptr),
    Row("DRAWBAND",        4,  0,  Builtin_DRAWBAND,        N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWBAND,        0, nullptr,                  nullptr),
    Row("DRAWBARCHART",    4,  0,  Builtin_DRAWBARCHART,    N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWBARCHART,    0, nullptr,                  nullptr),
    Row("FLOATRGN",        4,  20, Builtin_FLOATRGN,        N,  C_DRAWING,     F_STD, DRAWTYPE_FLOATRGN,        0, nullptr,                  nullptr),
    Row("DRAWTWR",         1,  0,  Builtin_DRAWTWR,         N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWTWR,         0, nullptr,                  nullptr),
    Row("FILLRGN",         4,  10, Builtin_FILLRGN,         N,  C_DRAWING,     F_STD, DRAWTYPE_FILLRGN,         0, nullptr,                  nullptr),
    Row("DRAWGBK",         2,  0,  Builtin_DRAWGBK,         N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWGBK,         0, CheckArgs_DRAWGBK,        nullptr),
    Row("HORILINE",        3,  0,  Builtin_HORILINE,        N,  C_DRAWING,     F_STD, DRAWTYPE_HORILINE,        0, nullptr,                  nullptr),
    Row("DRAWFLAGTEXT",    3,  0,  Builtin_DRAWFLAGTEXT,    N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWFLAGTEXT,    0, CheckArgs_DRAWFLAGTEXT,   nullptr),
    Row("DRAWMOVETEXT",    2,  0,  Builtin_DRAWMOVETEXT,    N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWMOVETEXT,    0, CheckArgs_DRAWMOVETEXT,   nullptr),
    Row("DRAWTEXTABS",     3,  0,  Builtin_DRAWTEXTABS,     N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWTEXTABS,     0, CheckArgs_DRAWFLAGTEXT,   nullptr),
    Row("DRAWTEXTREL",     3,  0,  Builtin_DRAWTEXTREL,     N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWTEXTREL,     0, CheckArgs_DRAWFLAGTEXT,   nullptr),
    Row("PARTLINE",        3,  10, Builtin_PARTLINE,        N,  C_DRAWING,     F_STD, DRAWTYPE_PARTLINE,        0, nullptr,                  nullptr),
    Row("PERCENTBAR",      2,  0,  Builtin_PERCENTBAR,      N,  C_DRAWING,     F_STD, DRAWTYPE_PERCENTBAR,      0, nullptr,                  nullptr),
    Row("VERTLINE",        2,  0,  Builtin_VERTLINE,        N,  C_DRAWING,     F_STD, DRAWTYPE_VERTLINE,        0, nullptr,                  nullptr),
    Row("FLOATSTICK",      4,  20, Builtin_FLOATSTICK,      N,  C_DRAWING,     F_STD, DRAWTYPE_FLOATSTICK,      0, nullptr,                  nullptr),
    Row("DRAWRECTABS",     5,  0,  Builtin_DRAWRECTABS,     N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWRECTABS,     0, nullptr,                  nullptr),
    Row("DRAWRECTREL",     5,  0,  Builtin_DRAWRECTREL,     N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWRECTREL,     0, nullptr,                  nullptr),
    Row("DRAWURL",         4,  0,  Builtin_DRAWURL,         N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWURL,         0, nullptr,                  nullptr),
    Row("DRAWTEXT_FIX",    5,  0,  Builtin_DRAWTEXT_FIX,    N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWTEXT_FIX,    0, CheckArgs_DRAWTEXT_FIX,   nullptr),
    Row("DRAWBMP",         3,  0,  Builtin_DRAWBMP,         N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWBMP,         0, nullptr,                  nullptr),
    Row("STRIP",           3,  0,  Builtin_STRIP,           N,  C_DRAWING,     F_STD, DRAWTYPE_STRIP,           0, nullptr,                  nullptr),
    Row("DRAWNUMBER_FIX",  5,  0,  Builtin_DRAWNUMBER_FIX,  N,  C_DRAWING,     F_STD, DRAWTYPE_DRAWNUMBER_FIX,  0, nullptr,                  nullptr),

    // ---- 12 color
    Row("RGB",             3,  0,  Builtin_RGB,             N,  C_COLOR,       F_STD, NODRAW,                   0, nullptr,                  nullptr),

    // ---- 14 reference
    Row("STKINDI",         2,  20, Builtin_STKINDI,         N,  C_REFERENCE,   F_STD, NODRAW,                   0, CheckArgs_STKINDI,        nullptr),

    // ---- 15 string
    Row("STRLEFT",         2,  0,  Builtin_STRLEFT,         S,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_STRLEFT,        nullptr),
    Row("STRRIGHT",        2,  0,  Builtin_STRRIGHT,        S,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_STRRIGHT,       nullptr),
    Row("STRMID",          3,  0,  Builtin_STRMID,          S,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_STRMID,         nullptr),
    Row("STRFIND",         3,  0,  Builtin_STRFIND,         N,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_STRFIND,        nullptr),
    Row("STRCAT",          2,  20, Builtin_STRCAT,          S,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_String,         nullptr),
    Row("UPPERSTR",        1,  0,  Builtin_UPPERSTR,        S,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_String,         nullptr),
    Row("LOWERSTR",        1,  0,  Builtin_LOWERSTR,        S,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_String,         nullptr),
    Row("STRCMP",          2,  0,  Builtin_STRCMP,          N,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_String,         nullptr),
    Row("STR2CON",         1,  0,  Builtin_STR2CON,         N,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_String,         nullptr),
    Row("STRTONUM",        1,  0,  Builtin_STRTONUM,        N,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_String,         nullptr),
    Row("CON2STR",         2,  0,  Builtin_CON2STR,         S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("NUMTOSTRN",       2,  0,  Builtin_NUMTOSTRN,       S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("NUMTOSTR",        1,  0,  Builtin_NUMTOSTR,        S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("STR",             1,  0,  Builtin_STR,             S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  nullptr),
    Row("MARKET",          0,  0,  Builtin_MARKET,          S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  "取得当前股票的市场代码。"),
    Row("MARKETLABEL",     0,  0,  Builtin_MARKET,          S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  "取得当前股票的市场代码。"),
    Row("MARKETNAME",      0,  0,  Builtin_MARKETNAME,      S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  "取得当前股票的市场名称。"),
    Row("TYPE",            0,  0,  Builtin_TYPE,            S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  "取得股票类别。"),
    Row("TYPESTR",         0,  0,  Builtin_TYPESTR,         S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  "股票类别(文本)。"),
    Row("CODE",            0,  0,  Builtin_CODE,            S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  "品种代码"),
    Row("NAME",            0,  0,  Builtin_NAME,            S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  "品种名称"),
    Row("UNDERLYINGCODE",  0,  0,  Builtin_UNDERLYINGCODE,  S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  "标的品种代码"),
    Row("UNDERLYINGMARKET", 0,  0,  Builtin_UNDERLYINGMARKET, S,  C_STRING,      F_STD, NODRAW,                   0, nullptr,                  "标的品种市场"),
    Row("CODELIKE",        1,  0,  Builtin_CODELIKE,        N,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_String,         "品种代码模糊匹配"),
    Row("NAMELIKE",        1,  0,  Builtin_NAMELIKE,        N,  C_STRING,      F_STD, NODRAW,                   0, CheckArgs_String,         "品种名称模糊匹配"),

    // ---- 16 stringlist
    Row("VAR2STR",         2,  0,  Builtin_VAR2STR,         SL, C_STRINGLIST,  F_SL,  NODRAW,                   0, nullptr,                  "VAR2STR(A,N):取A的每一个值转为字符串,小数位数N."),
    Row("VARCAT",          0,  20, Builtin_VARCAT,          SL, C_STRINGLIST,  F_SL,  NODRAW,                   1, nullptr,                  "VARCAT(A,B,C,D,...):将多个字符串相加成一个字符串"),

    // ---- 17 logger
    Row("LOGGER",          1,  50, Builtin_LOGGER,          N,  C_LOGGER,      F_STD, NODRAW,                   0, CheckArgs_Any,            nullptr),

    // ---- 18 block
    Row("HYBLOCK",         0,  0,  Builtin_HYBLOCK,         S,  C_BLOCK,       F_BLK, NODRAW,                   0, nullptr,                  nullptr),
    Row("GNBLOCK",         0,  0,  Builtin_GNBLOCK,         S,  C_BLOCK,       F_BLK, NODRAW,                   0, nullptr,                  nullptr),
    Row("DQBLOCK",         0,  0,  Builtin_DQBLOCK,         S,  C_BLOCK,       F_BLK, NODRAW,                   0, nullptr,                  nullptr),
    Row("HYBLOCKLEAD",     0,  0,  Builtin_HYBLOCKLEAD,     S,  C_BLOCK,       F_BLK, NODRAW,                   0, nullptr,                  nullptr),
    Row("GNBLOCKLEAD",     0,  0,  Builtin_GNBLOCKLEAD,     S,  C_BLOCK,       F_BLK, NODRAW,                   0, nullptr,                  nullptr),
    Row("DQBLOCKLEAD",     0,  0,  Builtin_DQBLOCKLEAD,     S,  C_BLOCK,       F_BLK, NODRAW,                   0, nullptr,                  nullptr),
    Row("GNBLOCKNUM",      0,  0,  Builtin_GNBLOCKNUM,      N,  C_BLOCK,       F_BLK, NODRAW,                   0, nullptr,                  nullptr),
    Row("INBLOCK",         1,  0,  Builtin_INBLOCK,         N,  C_BLOCK,       F_BLK, NODRAW,                   0, CheckArgs_String,         nullptr),
};
