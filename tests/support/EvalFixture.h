// A small evaluator fixture for the Eval* tests: one series helper with a few bars and a
// data context wired to it, plus builders of hand-made program trees.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FunctionInfo.h"
#include "ParserBase.h"
#include "VQHelper.h"
#include "Values.h"

class EvalFixture : public ::testing::Test {
protected:
    static constexpr int kBars = 5;

    EvalFixture()
    {
        helper.SetBarCount(kBars);
        parser.m_pHelper = &helper;
    }

    std::vector<double> Series(const CValue* value) const
    {
        if (value == nullptr || value->m_nType != VALUE_NUMBER || value->m_pSeries == nullptr)
            return {};
        return std::vector<double>(value->m_pSeries, value->m_pSeries + kBars);
    }

    static std::vector<double> Same(double v) { return std::vector<double>(kBars, v); }

    CExpress* Number(double v)
    {
        CExpress* node = CreateExpress(&helper);
        node->m_nKind = EXPRESS_LITERAL;
        node->m_pValue = CreateNumberValue(v, &helper);
        return node;
    }

    CExpress* Text(const char* text)
    {
        CExpress* node = CreateExpress(&helper);
        node->m_nKind = EXPRESS_LITERAL;
        node->m_pValue = CreateStringValue(text, &helper);
        return node;
    }

    CExpress* Variable(const char* name)
    {
        CExpress* node = CreateExpress(&helper);
        node->m_nKind = EXPRESS_VARIABLE;
        node->m_strName = name;
        return node;
    }

    CExpress* Constant(const char* name)
    {
        CExpress* node = CreateExpress(&helper);
        node->m_nKind = EXPRESS_CONST;
        node->m_strName = name;
        return node;
    }

    // A call node as the parser builds an operator: name, handler, arguments, result type 0.
    CExpress* Call(const char* name, BuiltinHandler handler, std::vector<CExpress*> args,
                   uint32_t resultType = VALUE_NUMBER, int argCount = 0)
    {
        CExpress* node = CreateExpress(&helper);
        node->m_nKind = EXPRESS_CALL;
        CFunction* call = CreateFunction(&helper);
        call->name = name;
        call->handler = handler;
        call->args = std::move(args);
        call->argCount = argCount;
        call->info.resultType = resultType;
        node->m_pFunction = call;
        return node;
    }

    // A statement whose target the parser would have declared: AddVar (name, 0.0) first.
    CStatement* Statement(uint32_t kind, const char* name, CExpress* expr, bool declare = true)
    {
        if (declare)
            parser.AddVar(name, 0.0);
        CStatement* statement = CreateStatement(&helper);
        statement->m_nKind = kind;
        statement->m_vecName.push_back(name);
        statement->m_vecExpress.push_back(expr);
        return statement;
    }

    CStatement* Assign(const char* name, CExpress* expr) { return Statement(STATEMENT_ASSIGN, name, expr); }

    VQHELPER::CVQHelper helper;
    CMyParserBase parser;
};
