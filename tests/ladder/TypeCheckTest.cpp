/*
 * Checks how type_check classes a ladder parameter from its kind and the class the caller wants.
 * Two small subclasses supply the hook for formal parameters, one answering no type and one float.
 * A sweep over the kinds expects a fixed class and an untouched parameter; the tests after it take
 * integer and long constants, whose kind and value type_check may rewrite in place to suit the
 * wanted class.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ParameterBuilders.h"
#include "ladder/TypeCheck.h"

namespace {

// As the online monitor: formal parameters are unresolved.
class MonitorTypes : public TypeCheck {
 public:
  int fb_param_type(PARAMETER*) override { return kTypeNone; }
};

// As a compiler inside a function block whose formal parameters are floats.
class FloatBlockTypes : public TypeCheck {
 public:
  int fb_param_type(PARAMETER*) override { return kTypeFloat; }
};

TEST(TypeCheck, ClassesOfEveryKind) {
  MonitorTypes types;
  for (int kind = 0; kind < 256; ++kind) {
    // The class of these constants depends on the wanted class, so they have no single expected
    // value and are tested one by one.
    if (kind == kParamIntConst || kind == kParamLongConst || kind == kParamIntConst2) continue;
    int expected = kTypeNone;
    if ((kind >= 1 && kind <= 10) || kind == 17 || kind == 20 || kind == 22 || kind == 24 || kind == 32 ||
        kind == 64 || kind == 66 || kind == 67)
      expected = kTypeInteger;
    if ((kind >= 12 && kind <= 16) || kind == 18 || kind == 21 || kind == 23 || kind == 25 || kind == 33 ||
        kind == 65 || kind == 68)
      expected = kTypeBit;
    if (kind == 50 || kind == 51 || kind == 55) expected = kTypeFloat;
    if (kind == 53 || kind == 56) expected = kTypeLong;
    for (int wanted = 0; wanted <= 4; ++wanted) {
      PARAMETER p = Param(static_cast<std::uint8_t>(kind), 3);
      const PARAMETER before = p;
      EXPECT_EQ(types.type_check(&p, wanted), expected) << kind;
      // Compares the whole object, so a rewritten kind, value or sub field would show, not just a
      // wrong class.
      EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << kind;
    }
  }
  PARAMETER formal = Param(kParamFormal, 0);
  EXPECT_EQ(FloatBlockTypes().type_check(&formal, 0), kTypeFloat);
  PARAMETER second = Param(kParamIntConst2, 5);
  EXPECT_EQ(types.type_check(&second, kTypeInteger), kTypeInteger);
  // Unlike kParamIntConst, this kind does not answer float when float is wanted: it answers bit,
  // even for the value 5.
  EXPECT_EQ(types.type_check(&second, kTypeFloat), kTypeBit);
}

TEST(TypeCheck, IntegerConstantsConvertToTheWantedClass) {
  MonitorTypes types;
  PARAMETER one = Param(kParamIntConst, 1);
  EXPECT_EQ(types.type_check(&one, kTypeBit), kTypeBit);
  EXPECT_EQ(one.kind, kParamIntConst);
  PARAMETER two = Param(kParamIntConst, 2);
  // 2 does not fit a bit, so the answer stays integer although a bit was wanted.
  EXPECT_EQ(types.type_check(&two, kTypeBit), kTypeInteger);
  EXPECT_EQ(types.type_check(&two, kTypeNone), kTypeInteger);
  // 40000 lies above 32767, the signed 16-bit limit; both conversions must give 40000, not the
  // wrapped -25536.
  PARAMETER asFloat = Param(kParamIntConst, 40000);
  EXPECT_EQ(types.type_check(&asFloat, kTypeFloat), kTypeFloat);
  EXPECT_EQ(asFloat.kind, kParamFloatConst);
  EXPECT_EQ(asFloat.FloatConstant(), 40000.0f);
  PARAMETER asLong = Param(kParamIntConst, 40000);
  EXPECT_EQ(types.type_check(&asLong, kTypeLong), kTypeLong);
  EXPECT_EQ(asLong.kind, kParamLongConst);
  EXPECT_EQ(asLong.LongConstant(), 40000);
}

TEST(TypeCheck, LongConstantsConvertWhereTheyFit) {
  MonitorTypes types;
  PARAMETER big = LongConst(100000);
  EXPECT_EQ(types.type_check(&big, kTypeInteger), kTypeLong);
  EXPECT_EQ(big.kind, kParamLongConst);
  PARAMETER small = LongConst(-5);
  EXPECT_EQ(types.type_check(&small, kTypeInteger), kTypeInteger);
  EXPECT_EQ(small.kind, kParamIntConst);
  EXPECT_EQ(int{small.value}, -5);
  EXPECT_EQ(small.sub1, 0);
  // The lower limit is exclusive: -32768 stays long, although a signed 16-bit word could hold it.
  PARAMETER edge = LongConst(-32768);
  EXPECT_EQ(types.type_check(&edge, kTypeInteger), kTypeLong);
  PARAMETER minusOne = LongConst(-1);
  EXPECT_EQ(types.type_check(&minusOne, kTypeBit), kTypeLong);
  PARAMETER bit = LongConst(1);
  EXPECT_EQ(types.type_check(&bit, kTypeBit), kTypeBit);
  EXPECT_EQ(bit.kind, kParamIntConst);
  EXPECT_EQ(int{bit.value}, 1);
  PARAMETER real = LongConst(-70000);
  EXPECT_EQ(types.type_check(&real, kTypeFloat), kTypeFloat);
  EXPECT_EQ(real.FloatConstant(), -70000.0f);
  PARAMETER stays = LongConst(7);
  EXPECT_EQ(types.type_check(&stays, kTypeLong), kTypeLong);
  EXPECT_EQ(stays.LongConstant(), 7);
}

}  // namespace
