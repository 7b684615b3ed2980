#include <gtest/gtest.h>

#include "records/Numbers.h"

using namespace records;

TEST(Numbers, ValTakesTheLeadingNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"3a", 3},         {"a3", 0},          {"[New]", 0},     {"", 0},          {" 12.5", 12.5},
      {" 187.34", 187.34}, {"07", 7},        {"-3", -3},       {"+4", 4},        {".5", 0.5},
      {"1.2.3", 1.2},    {"1 2", 12},        {"\t30.0 sec", 30}, {"1E3", 1000},  {"2D2", 200},
      {"1e", 1},         {"1e+", 1},         {"-", 0},         {".", 0},         {"1e999", 0},
      {"30,5", 30},      {"\xc3\xa9" "5", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Numbers, CIntAndRoundTakeHalvesToEven) {
  const struct {
    double value;
    int cint;
  } cases[] = {{2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {-2.5, -2}, {-3.5, -4}, {2.51, 3}, {2.49, 2}, {0, 0},
               {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(CInt(c.value), c.cint) << c.value;
  EXPECT_DOUBLE_EQ(Round(0.125, 2), 0.12);
  EXPECT_DOUBLE_EQ(Round(0.135, 2), 0.14);
  EXPECT_DOUBLE_EQ(Round(2.675, 2), 2.68);  // the decimal 2.675, not its binary neighbour below
  EXPECT_DOUBLE_EQ(Round(-1.25, 1), -1.2);
  EXPECT_DOUBLE_EQ(Round(99.95, 1), 100.0);
}

TEST(Numbers, FormatPicturesRoundHalfAwayFromZero) {
  const struct {
    double value;
    const char* picture;
    const char* text;
  } cases[] = {
      {30049 / 1000.0, "0.0", "30.0"},   {45678 / 1000.0, "0.0", "45.7"}, {0.05, "0.0", "0.1"},
      {0.5, "0.0", "0.5"},               {12, "0.0", "12.0"},             {1234.5, "0.0", "1234.5"},
      {1.15, "0.0", "1.2"},              {2.5, "0", "3"},                 {-2.5, "0", "-3"},
      {-0.04, "0.0", "0.0"},             {99.96, "0.0", "100.0"},         {7.5, "00.00", "07.50"},
      {123.456, "00.00", "123.46"},      {5, "0#", "05"},                 {1999, "0#", "1999"},
      {7, "000#", "0007"},               {0.2094, "00.0000", "00.2094"},  {12.566, "0.00", "12.57"},
      {34, "0.", "34."},                 {0.5, "#.##", ".5"},             {0.1, "0.0#", "0.1"},
      {0.126, "0.0#", "0.13"},           {3, "(0)", "(3)"},               {0.999, "0", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.value, QString::fromLatin1(c.picture)), c.text) << c.value << " " << c.picture;
  EXPECT_EQ(Format(0.5, QString()), "0.5");
}

TEST(Numbers, StrHasALeadingBlankAndCStrNone) {
  const struct {
    double value;
    const char* str;
    const char* cstr;
  } cases[] = {
      {3, " 3", "3"},           {-3, "-3", "-3"},          {0, " 0", "0"},
      {0.5, " .5", "0.5"},      {-0.25, "-.25", "-0.25"},  {12.5, " 12.5", "12.5"},
      {187.34, " 187.34", "187.34"}, {12.345, " 12.345", "12.345"}, {754.5 / 60, " 12.575", "12.575"},
      {269.9 / 60, " 4.49833333333333", "4.49833333333333"}, {1e15, " 1E+15", "1E+15"},
      {0.0001, " .0001", "0.0001"}, {0.00001, " 1E-05", "1E-05"}, {123456789012345.0, " 123456789012345", "123456789012345"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(c.value), c.str) << c.value;
    EXPECT_EQ(CStr(c.value), c.cstr) << c.value;
  }
}
