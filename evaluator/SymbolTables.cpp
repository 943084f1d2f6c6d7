// CMyParserBase: the tables of constants, variables and output lines.
//
// Constant and variable keys are the names upper-cased with the GBK-aware folding, so
// ma5, Ma5 and MA5 are one name. Output lines keep their names as written and are found
// under the same folding, so every line that IsOutput finds is also a variable GetVar finds.
#include "ParserBase.h"

#include <cstring>

#include "evaluator/RegisteredObjects.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"

namespace {

// Each lookup, insertion and removal in the two maps builds its key here; a key made any other way
// could miss its entry. A null name gives the same key as an empty one, so callers test for null
// first.
std::string KeyOf(const char* name)
{
    return GbkToUpper(name != nullptr ? std::string_view(name) : std::string_view());
}

// Enters value under key unless the key is present (the first entry wins).
void EnterOnce(std::map<std::string, CValue*>& table, const char* name, CValue* value)
{
    table.emplace(KeyOf(name), value);
}

CValue* Lookup(const std::map<std::string, CValue*>& table, const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto it = table.find(KeyOf(name));
    return it != table.end() ? it->second : nullptr;
}

}  // namespace

// ---- constants ----

void CMyParserBase::AddConst(const char* name, double value)
{
    // The name is looked up before the value is created, so a repeated constant keeps its first
    // value and no second value object is made for a table that would not take it.
    if (name == nullptr || m_pHelper == nullptr || m_mapConst.count(KeyOf(name)) != 0)
        return;
    EnterOnce(m_mapConst, name, CreateNumberValue(value, m_pHelper));
}

void CMyParserBase::AddConstSeries(const char* name, double* series)
{
    if (name == nullptr || m_pHelper == nullptr || m_mapConst.count(KeyOf(name)) != 0)
        return;
    EnterOnce(m_mapConst, name, CreateSeriesValue(series, m_pHelper));
}

bool CMyParserBase::IsConst(const char* name) const
{
    return name != nullptr && m_mapConst.count(KeyOf(name)) != 0;
}

CValue* CMyParserBase::GetConst(const char* name) const
{
    return Lookup(m_mapConst, name);
}

int CMyParserBase::GetConstSum() const
{
    return 0;
}

// ---- variables ----

void CMyParserBase::AddVar(const char* name, double value)
{
    if (name == nullptr || m_pHelper == nullptr || IsVar(name))
        return;
    EnterOnce(m_mapVar, name, CreateNumberValue(value, m_pHelper));
}

void CMyParserBase::AddVar(const char* name, const char* text)
{
    if (name == nullptr || m_pHelper == nullptr || IsVar(name))
        return;
    EnterOnce(m_mapVar, name, CreateStringValue(text != nullptr ? text : "", m_pHelper));
}

void CMyParserBase::AddVar(const char* name, const std::vector<std::string>* list)
{
    if (name == nullptr || m_pHelper == nullptr || IsVar(name))
        return;
    // The list is copied into the new value, so later changes to the caller's vector do not reach
    // the variable. A null list still enters the variable, with an empty list.
    CValue* value = NewEmptyValue(m_pHelper, VALUE_STRINGLIST);
    if (list != nullptr)
        *value->m_pStringList = *list;
    EnterOnce(m_mapVar, name, value);
}

// Drops the table entry only; the CValue it pointed to is not deleted here.
void CMyParserBase::RemoveVar(const char* name)
{
    if (name != nullptr)
        m_mapVar.erase(KeyOf(name));
}

bool CMyParserBase::IsVar(const char* name) const
{
    return name != nullptr && m_mapVar.count(KeyOf(name)) != 0;
}

CValue* CMyParserBase::GetVar(const char* name) const
{
    return Lookup(m_mapVar, name);
}

// Gives the variable a fresh empty value of the new type; its old content is not converted. The
// removal has to come first, because AddVar leaves a name that is already present as it is. A name
// that was not a variable becomes one.
void CMyParserBase::TransVarDataType(const char* name, ValueType type)
{
    if (name == nullptr)
        return;
    RemoveVar(name);
    switch (type) {
    case VALUE_NUMBER:
        // Without a helper AddVar returns at once, so the 0.0 is not stored and the name stays
        // removed.
        AddVar(name, m_pHelper != nullptr ? m_pHelper->GetNullValue() : 0.0);
        break;
    case VALUE_STRING:
        AddVar(name, "");
        break;
    case VALUE_STRINGLIST: {
        const std::vector<std::string> empty;
        AddVar(name, &empty);
        break;
    }
    default:
        break;  // the variable stays removed
    }
}

// ---- output lines ----

std::vector<FORMULA_LINEINFO>::const_iterator CMyParserBase::FindOutput(const char* name) const
{
    if (name == nullptr)
        return m_vecOutput.end();
    const std::string_view wanted(name);
    for (auto it = m_vecOutput.begin(); it != m_vecOutput.end(); ++it) {
        // The length is bounded by the size of the name array, so the scan stays inside the
        // record.
        const std::string_view lineName(it->name, strnlen(it->name, OUTPUT_NAME_SIZE));
        if (GbkEqualNoCase(lineName, wanted))
            return it;
    }
    return m_vecOutput.end();
}

// Adding a name again replaces its line and moves it to the end: with lines A, B, adding a leaves
// B, a. The draw pointer is stored as given, so its block must live as long as the line is used.
bool CMyParserBase::AddOutput(const char* name, const DECORATE* decorate, FORMULA_FUNCTION_OUTPUT* draw)
{
    // A name needs room for its terminator, so the longest accepted has OUTPUT_NAME_SIZE - 1
    // bytes. The test precedes the removal, so a refused name leaves an existing line in place.
    if (name == nullptr || strnlen(name, OUTPUT_NAME_SIZE) >= OUTPUT_NAME_SIZE)
        return false;
    RemoveOutput(name);
    FORMULA_LINEINFO line{};
    std::memcpy(line.name, name, std::strlen(name) + 1);
    if (decorate != nullptr) {
        line.lineStyle = decorate->lineStyle;
        line.color = decorate->color;
        line.thickness = decorate->thickness;
    } else {
        line.lineStyle = 0;
        line.color = -1;
        line.thickness = 1;
    }
    line.drawBlock = draw;
    m_vecOutput.push_back(line);
    return true;
}

void CMyParserBase::RemoveOutput(const char* name)
{
    auto it = FindOutput(name);
    if (it != m_vecOutput.end())
        m_vecOutput.erase(it);
}

bool CMyParserBase::IsOutput(const char* name) const
{
    return FindOutput(name) != m_vecOutput.end();
}

std::vector<FORMULA_LINEINFO>::iterator CMyParserBase::GetOutput(const char* name)
{
    auto found = FindOutput(name);
    // Turns the const iterator into a mutable one by its offset. A name not found has the offset
    // of the end, so the result is end(). The iterator holds only until the next AddOutput or
    // RemoveOutput.
    return m_vecOutput.begin() + (found - m_vecOutput.cbegin());
}

void CMyParserBase::GetUnnameOutputName(char* buffer, int size)
{
    if (buffer != nullptr && size > 0)
        FormatBounded(buffer, static_cast<size_t>(size), "<UNNAMED>%d", m_nUnnamedIndex);
    // The index advances even when no buffer was given, so each call uses up one number: after
    // "<UNNAMED>3" the next name is "<UNNAMED>4".
    ++m_nUnnamedIndex;
}
