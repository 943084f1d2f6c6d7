// CMyParserBase: construction, copying, release and the error text.
#include "ParserBase.h"

#include <stdexcept>

// Sets up, copies and empties the parser's state, and gives the evaluator its hooks for market
// data, literals and series. The tables hold pointers to objects that the parser does not own, so
// copying shares them and FreeResource merely forgets them. m_pVecKLine is the exception among the
// pointers: it is aimed at the object's own bars in both constructors and in assignment. The
// release hooks here give nothing back and answer false, and the evaluator then leaves its
// pointers as they are. Series can be made only once m_pHelper is set.
CMyParserBase::CMyParserBase()
    : m_pProgram(nullptr),
      m_nUnnamedIndex(1),
      m_bSkip(0),
      m_stockInfo{},
      m_pVecKLine(&m_vecKLine),
      m_quote{},
      m_finance{},
      m_pStkBkData(nullptr),
      m_pFinFutureTargetData(nullptr),
      m_pTurnover(nullptr),
      m_pKLine(nullptr),
      m_nHostContext(0),
      m_nPeriod(0),
      m_nRequest16Count(0),
      m_nTimeOfDay(0),
      m_nMinutesFromOpen(0),
      m_nSecondsFromOpen(0),
      m_pHelper(nullptr),
      m_pfnGetData(nullptr),
      m_pfnFreeData(nullptr),
      m_nMarket(0)
{
}

// Member by member. The finance series are held by value, so the copy owns its own; its
// bar-vector pointer refers to its own bars. Values, program and drawing blocks are shared
// with the source: they belong to the engine's registry, which frees them once.
CMyParserBase::CMyParserBase(const CMyParserBase& other)
    : m_strFormulaName(other.m_strFormulaName),
      m_pProgram(other.m_pProgram),
      m_nUnnamedIndex(other.m_nUnnamedIndex),
      m_mapConst(other.m_mapConst),
      m_mapVar(other.m_mapVar),
      m_vecOutput(other.m_vecOutput),
      m_vecDrawOutput(other.m_vecDrawOutput),
      m_strErrInfo(other.m_strErrInfo),
      m_bSkip(other.m_bSkip),
      m_stockInfo(other.m_stockInfo),
      m_pVecKLine(&m_vecKLine),
      m_vecKLine(other.m_vecKLine),
      m_vecIndexKLine(other.m_vecIndexKLine),
      m_vecKLineTime(other.m_vecKLineTime),
      m_quote(other.m_quote),
      m_finance(other.m_finance),
      m_vecCapital(other.m_vecCapital),
      m_mapPfin(other.m_mapPfin),
      m_pStkBkData(other.m_pStkBkData),
      m_pFinFutureTargetData(other.m_pFinFutureTargetData),
      m_pTurnover(other.m_pTurnover),
      m_pKLine(other.m_pKLine),
      m_nHostContext(other.m_nHostContext),
      m_nPeriod(other.m_nPeriod),
      m_nRequest16Count(other.m_nRequest16Count),
      m_nTimeOfDay(other.m_nTimeOfDay),
      m_nMinutesFromOpen(other.m_nMinutesFromOpen),
      m_nSecondsFromOpen(other.m_nSecondsFromOpen),
      m_pHelper(other.m_pHelper),
      m_pfnGetData(other.m_pfnGetData),
      m_pfnFreeData(other.m_pfnFreeData),
      m_nMarket(other.m_nMarket)
{
}

// Follows the same sharing rules as the copy constructor. The tables this object held are
// overwritten without freeing what they pointed to.
CMyParserBase& CMyParserBase::operator=(const CMyParserBase& other)
{
    if (this == &other)
        return *this;
    m_strFormulaName = other.m_strFormulaName;
    m_pProgram = other.m_pProgram;
    m_nUnnamedIndex = other.m_nUnnamedIndex;
    m_mapConst = other.m_mapConst;
    m_mapVar = other.m_mapVar;
    m_vecOutput = other.m_vecOutput;
    m_vecDrawOutput = other.m_vecDrawOutput;
    m_strErrInfo = other.m_strErrInfo;
    m_bSkip = other.m_bSkip;
    m_stockInfo = other.m_stockInfo;
    m_vecKLine = other.m_vecKLine;
    // Taking other's pointer instead would tie this parser to another object's bars and leave it
    // dangling once that object is gone.
    m_pVecKLine = &m_vecKLine;
    m_vecIndexKLine = other.m_vecIndexKLine;
    m_vecKLineTime = other.m_vecKLineTime;
    m_quote = other.m_quote;
    m_finance = other.m_finance;
    m_vecCapital = other.m_vecCapital;
    m_mapPfin = other.m_mapPfin;
    m_pStkBkData = other.m_pStkBkData;
    m_pFinFutureTargetData = other.m_pFinFutureTargetData;
    m_pTurnover = other.m_pTurnover;
    m_pKLine = other.m_pKLine;
    m_nHostContext = other.m_nHostContext;
    m_nPeriod = other.m_nPeriod;
    m_nRequest16Count = other.m_nRequest16Count;
    m_nTimeOfDay = other.m_nTimeOfDay;
    m_nMinutesFromOpen = other.m_nMinutesFromOpen;
    m_nSecondsFromOpen = other.m_nSecondsFromOpen;
    m_pHelper = other.m_pHelper;
    m_pfnGetData = other.m_pfnGetData;
    m_pfnFreeData = other.m_pfnFreeData;
    m_nMarket = other.m_nMarket;
    return *this;
}

CMyParserBase::~CMyParserBase()
{
    FreeResource();
}

// FinishCall calls this before a handler that reads more than bars and arguments; nothing is
// fetched here.
void CMyParserBase::CompleteMarketData(uint32_t) {}

double* CMyParserBase::NumberLiteralSeries(double value)
{
    // A missing helper throws rather than returning null, so the result needs no null test for
    // that case.
    if (m_pHelper == nullptr)
        throw std::invalid_argument("no series helper");
    return m_pHelper->CreateDoubleArray(value);
}

// On true, ReleaseConsumedResults clears the result's series pointer; false keeps the series
// attached to its value.
bool CMyParserBase::ReleaseTemporarySeries(double*)
{
    return false;
}

bool CMyParserBase::MaterializeLiteral(CValue*)
{
    return false;
}

// The literal keeps its series, so the next evaluation finds it in place and has no need to call
// MaterializeLiteral.
bool CMyParserBase::ReleaseLiteral(CValue*)
{
    return false;
}

// Both parameters are ignored. Every bar starts out as the null value, so a bar that a handler
// leaves unwritten reads as having no value.
double* CMyParserBase::NewResultSeries(CFunction*, bool)
{
    if (m_pHelper == nullptr)
        throw std::invalid_argument("no series helper");
    return m_pHelper->CreateDoubleArray(VQHELPER::CVQHelper::GetNullValue());
}

// Formula name, bars, helper and callbacks stay as they were. A second call finds everything empty
// and changes nothing, so calling this before the destructor does is harmless.
void CMyParserBase::FreeResource()
{
    m_pProgram = nullptr;
    m_strErrInfo.clear();
    m_mapConst.clear();
    m_mapVar.clear();
    m_vecOutput.clear();
    m_vecDrawOutput.clear();
    m_vecCapital.clear();
    m_mapPfin.clear();
}

void CMyParserBase::SetErrInfo(const char* text)
{
    // Null clears the text, since a std::string must not be assigned from a null pointer.
    m_strErrInfo = text != nullptr ? text : "";
}

void CMyParserBase::GetErrInfo(std::string& out) const
{
    out = m_strErrInfo;
}
