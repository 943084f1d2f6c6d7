// Lookups of the built-in registry and the keyword set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FunctionInfo.h"

namespace {

// Queries the global function manager by name and checks the record copied out, the answers of the
// getters and the keyword set. Output variables are filled with marker values before a call, which
// shows whether the call wrote to them. A hit copies the whole record, while a name that is not
// found must leave the caller's variables as they were.
TEST(BuiltinRegistry, FindFunctionIgnoresAsciiCase) {
  for (const char* name : {"close", "Close", "CLOSE", "cLoSe"}) {
    FUNCTION_INFO info;
    std::memset(&info, 0xAB, sizeof(info));
    ASSERT_TRUE(g_FunctionManage.FindFunction(name, &info)) << name;
    EXPECT_STREQ(info.name, "CLOSE");
    for (size_t k = 5; k < sizeof(info.name); ++k) EXPECT_EQ(info.name[k], 0);
    EXPECT_EQ(+info.argCount, 0);
    EXPECT_EQ(+info.attr, 15u);
  }
  FUNCTION_INFO ma;
  ASSERT_TRUE(g_FunctionManage.FindFunction("ma", &ma));
  EXPECT_STREQ(ma.name, "MA");
  EXPECT_EQ(+ma.argCount, 2);
  EXPECT_TRUE(g_FunctionManage.FindFunction("drawtext_fix", nullptr));
  EXPECT_TRUE(g_FunctionManage.FindFunction("ZIG", nullptr));
  EXPECT_TRUE(g_FunctionManage.FindFunction("abs", nullptr));
}

// Every record is found under its own name in any ASCII case, and every getter answers
// from that record.
TEST(BuiltinRegistry, EveryRecordIsFoundAndGettersAgree) {
  // The expected answers are derived from the table's own records, so a new built-in is covered
  // here without a change.
  const FUNCTION_INFO* table = g_FunctionManage.GetFunctionTable();
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
    const FUNCTION_INFO& rec = table[i];
    std::string lower = rec.name;
    std::string mixed = rec.name;
    for (size_t k = 0; k < lower.size(); ++k) {
      if (lower[k] >= 'A' && lower[k] <= 'Z') lower[k] = static_cast<char>(lower[k] - 'A' + 'a');
      // Odd positions are lowered, so CLOSE is also looked up as ClOsE.
      if (k % 2 == 1) mixed[k] = lower[k];
    }
    for (const std::string& name : {std::string(rec.name), lower, mixed}) {
      FUNCTION_INFO found;
      // The filler makes any byte the lookup fails to copy show up in the memcmp, padding after
      // the name included.
      std::memset(&found, 0x77, sizeof(found));
      ASSERT_TRUE(g_FunctionManage.FindFunction(name.c_str(), &found)) << name;
      EXPECT_EQ(std::memcmp(&found, &rec, sizeof(rec)), 0) << name;
      const int32_t maxArgs = rec.maxArgs;
      const uint8_t isDrawing = rec.isDrawing;
      const uint32_t drawType = rec.drawType;
      const uint32_t flags = rec.flags;
      EXPECT_EQ(g_FunctionManage.IsVariadic(name.c_str()), maxArgs > 0) << name;
      // The marker 999 must be replaced by the record's draw type even when the answer is false.
      uint32_t dt = 999;
      EXPECT_EQ(g_FunctionManage.IsDrawFunction(name.c_str(), &dt), isDrawing != 0) << name;
      EXPECT_EQ(dt, drawType) << name;
      // Set again so that the second getter has to write the value itself.
      dt = 999;
      // Both conditions are needed: a drawing function with a fixed count and a variadic one that
      // does not draw are each refused.
      EXPECT_EQ(g_FunctionManage.IsVariadicDrawFunction(name.c_str(), &dt),
                isDrawing != 0 && maxArgs >= 1)
          << name;
      EXPECT_EQ(dt, drawType) << name;
      EXPECT_EQ(g_FunctionManage.GetCategory(name.c_str()), +rec.category) << name;
      EXPECT_EQ(g_FunctionManage.IsNoDefaultCheck(name.c_str()), rec.noDefaultCheck != 0) << name;
      EXPECT_EQ(g_FunctionManage.IsBlockFunction(name.c_str()), (flags & 0x200u) != 0) << name;
    }
    // One character more or less is another name (or none).
    const std::string longer = std::string(rec.name) + "Q";
    // This relies on no built-in being named like another one with a Q added.
    EXPECT_FALSE(g_FunctionManage.FindFunction(longer.c_str(), nullptr)) << longer;
  }
}

TEST(BuiltinRegistry, NotABuiltinLeavesOutUntouched) {
  // These strings must outlive the array below, which holds only their character pointers.
  std::string longName(92, 'A');
  std::string tooLong(93, 'A');
  std::string overlong = "MA" + std::string(300, ' ');
  // The misses include a bare prefix, a trailing blank, bytes outside ASCII, overlong names and a
  // null pointer. A blank is not trimmed, so "MA " is not MA.
  const char* misses[] = {"CLOSEX", "", "OP_ADD", "M", "MA ", "\xC2\xE5", longName.c_str(),
                          tooLong.c_str(), overlong.c_str(), nullptr};
  for (const char* name : misses) {
    FUNCTION_INFO info;
    std::memset(&info, 0x5A, sizeof(info));
    FUNCTION_INFO before = info;
    // Streaming a null character pointer is not allowed, hence the substitute text.
    EXPECT_FALSE(g_FunctionManage.FindFunction(name, &info)) << (name ? name : "(null)");
    EXPECT_EQ(std::memcmp(&info, &before, sizeof(info)), 0);
    EXPECT_FALSE(g_FunctionManage.IsVariadic(name));
    EXPECT_FALSE(g_FunctionManage.IsNoDefaultCheck(name));
    EXPECT_FALSE(g_FunctionManage.IsBlockFunction(name));
    EXPECT_FALSE(g_FunctionManage.IsFlagBit11(name));
    uint32_t dt = 1234;
    EXPECT_FALSE(g_FunctionManage.IsDrawFunction(name, &dt));
    EXPECT_FALSE(g_FunctionManage.IsVariadicDrawFunction(name, &dt));
    // An unknown name leaves the draw type alone, unlike a known function that does not draw,
    // which gets DRAWTYPE_NONE.
    EXPECT_EQ(dt, 1234u);
    EXPECT_EQ(g_FunctionManage.GetCategory(name), CATEGORY_UNKNOWN);
  }
}

TEST(BuiltinRegistry, Getters) {
  EXPECT_EQ(g_FunctionManage.GetCategory("RGB"), 12u);
  EXPECT_EQ(g_FunctionManage.GetCategory("stkindi"), 14u);
  EXPECT_EQ(g_FunctionManage.GetCategory("RANGE"), 3u);
  EXPECT_TRUE(g_FunctionManage.IsVariadic("FILLRGN"));
  EXPECT_TRUE(g_FunctionManage.IsVariadic("varcat"));
  EXPECT_FALSE(g_FunctionManage.IsVariadic("MA"));

  uint32_t dt = 0;
  EXPECT_TRUE(g_FunctionManage.IsDrawFunction("FILLRGN", &dt));
  EXPECT_EQ(dt, 11u);
  EXPECT_TRUE(g_FunctionManage.IsVariadicDrawFunction("fillrgn", &dt));
  EXPECT_EQ(dt, 11u);
  dt = 0;
  // DRAWTEXT draws but takes a fixed number of arguments, so only the variadic half of the
  // question fails.
  EXPECT_FALSE(g_FunctionManage.IsVariadicDrawFunction("DRAWTEXT", &dt));
  EXPECT_EQ(dt, 5u);  // written although the answer is false
  dt = 77;
  EXPECT_FALSE(g_FunctionManage.IsDrawFunction("MA", &dt));
  EXPECT_EQ(dt, DRAWTYPE_NONE);
  EXPECT_FALSE(g_FunctionManage.IsVariadicDrawFunction("STRCAT", nullptr));
  EXPECT_TRUE(g_FunctionManage.IsDrawFunction("stickline", nullptr));

  EXPECT_TRUE(g_FunctionManage.IsNoDefaultCheck("VARCAT"));
  EXPECT_FALSE(g_FunctionManage.IsNoDefaultCheck("VAR2STR"));
  EXPECT_TRUE(g_FunctionManage.IsBlockFunction("inblock"));
  EXPECT_TRUE(g_FunctionManage.IsBlockFunction("GNBLOCKNUM"));
  EXPECT_FALSE(g_FunctionManage.IsBlockFunction("CODE"));
  const FUNCTION_INFO* table = g_FunctionManage.GetFunctionTable();
  // No record carries this flag, so a new one that does would fail here.
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i)
    EXPECT_FALSE(g_FunctionManage.IsFlagBit11(table[i].name)) << table[i].name;
}

TEST(BuiltinRegistry, Keywords) {
  // Adding or removing a keyword means changing this count.
  EXPECT_EQ(g_FunctionManage.m_mapKeyword.size(), 39u);
  for (const char* word : {"color_red", "COLOR_RED", "LineThick9", "linethick0", "COLOR3D",
                           "nodraw", "Color_LightMagenta", "dotline"})
    EXPECT_TRUE(g_FunctionManage.IsKeyword(word)) << word;
  std::string tooLong = "COLOR_RED" + std::string(100, ' ');
  // Only whole words match: LINETHICK0 and LINETHICK9 are keywords, LINETHICK and LINETHICK10 are
  // not. The cast is needed because a braced list in a range-for must have elements of one type,
  // and a bare nullptr has its own.
  for (const char* word : {"COLORRED", "LINETHICK10", "LINETHICK", "", "MA", "COLOR_RED ",
                           "\xC2\xE5NODRAW", tooLong.c_str(), static_cast<const char*>(nullptr)})
    EXPECT_FALSE(g_FunctionManage.IsKeyword(word)) << (word ? word : "(null)");
  // The value is the text of the source list.
  auto it = g_FunctionManage.m_mapKeyword.find("POINTDOT");
  // Asserted, not just expected, since the next line dereferences the iterator.
  ASSERT_NE(it, g_FunctionManage.m_mapKeyword.end());
  EXPECT_STREQ(it->second, "POINTDOT");
}

}  // namespace
