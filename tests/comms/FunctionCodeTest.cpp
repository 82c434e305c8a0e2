/*
 * Checks the way from a number to a function code object: a registry maps each number to a
 * factory, and the lookup returns a fresh object, or a null object with code -1 when the number is
 * unknown.
 */
#include <gtest/gtest.h>

#include "comms/FunctionCode.h"

using namespace Korvane32;

TEST(FunctionCodes, KnownCodesHaveTheirNames) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {0, "Simple Ack"},
      {14, "Request RTU update (Tx Images ladder block)"},
      {15, "Send RTU update"},
      {23, "QSet Multi Data"},
      {26, "Request RTU update (Rx Images ladder block)"},
      {38, "I/O Module Message"},
      {45, "Send Port Data Device"},
      {46, "Request port data device"},
      {48, "Request RTU data device"},
      {53, "Send IO Module Command"},
      {54, "Reply IO module"},
      {60, "Comms Analyser / Terminal"},
      {81, "Send Event Logging"},
  };
  for (const auto& c : cases) {
    const auto code = CreateFunctionCode(c.code);
    EXPECT_EQ(code->Code(), c.code);
    EXPECT_EQ(code->Name(), c.name);
  }
}

TEST(FunctionCodes, UnknownNumbersGiveTheNullCode) {
  // Mixes gaps between known codes with numbers outside their range. A caller still gets an object
  // it can ask for code and name.
  for (int number : {25, 42, 82, 255, -1, 4, 9, 63, 79}) {
    const auto code = CreateFunctionCode(number);
    EXPECT_EQ(code->Code(), -1) << number;
    EXPECT_EQ(code->Name(), "Unknown Function Code");
  }
}

TEST(FunctionCodes, RegistryHoldsFiftyNineCodesKeyedByTheirOwnNumber) {
  const FunctionCodeMap& registry = FunctionCodeRegistry();
  EXPECT_EQ(registry.size(), 59u);
  // The key is stored apart from the code an object reports, so an entry filed under the wrong
  // number shows here.
  for (const auto& [number, factory] : registry) EXPECT_EQ(factory()->Code(), number);
  EXPECT_EQ(GetMultiNetworkData::kCode, 18);
  EXPECT_EQ(RequestRTUStatus::kCode, 34);
}

TEST(FunctionCodes, EachCallMakesANewObject) {
  const auto a = CreateFunctionCode(34);
  const auto b = CreateFunctionCode(34);
  // Both objects are still alive, so equal addresses could only mean a shared one.
  EXPECT_NE(a.get(), b.get());
}
