// Messages of the engine interface (GBK in the binary).
#pragma once

// A stored formula of that type and name is not in the formula list.
inline constexpr const char kMsgFormulaNotFound[] = "公式不存在!";
// Inspection of an empty source.
inline constexpr const char kMsgWriteFormula[] = "请编写公式!";
inline constexpr const char kMsgScreeningOneOutput[] = "条件选股公式输出只能有一个!";
inline constexpr const char kMsgTradingOutputs[] =
    "交易系统公式输出只能是ENTERLONG,EXITLONG,ENTERSHORT,EXITSHORT中的一个!";
// A run function given no engine.
inline constexpr const char kMsgNoEngine[] = "公式引擎句柄为空!";
// A run that ran out of memory.
inline constexpr const char kMsgOutOfMemory[] = "内存不足,公式无法执行!";
// A run that failed inside the library for another reason.
inline constexpr const char kMsgRunFailed[] = "公式执行失败!";
// A run function given no formula record.
inline constexpr const char kMsgNoFormula[] = "公式为空!";

// Size of the error buffer of the run functions.
inline constexpr int kRunErrorSize = 1024;
