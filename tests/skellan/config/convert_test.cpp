// Tests of value conversion: text and JSON into each value kind, with every
// refusal message, and values back out as JSON and text.
#include "skellan/config/convert.h"

#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "skellan/config/store.h"
#include "skellan/config/var.h"
#include "skellan/config/var_impl.h"

namespace skellan::config {
namespace convert_test {
// Three values, like a disc-verification state.
enum class Colour : uint8_t { red, green, blue };
// The position in the array is the enumerator's value: index 2 is "blue", which is why the text
// "2" converts to blue below. New enumerators need a name at the same position.
constexpr std::string_view kColourNames[] = {"red", "green", "blue"};
// The argument only selects the overload; its value is unused. The function stands in the
// namespace of Colour, so argument-dependent lookup can find it from template code.
std::span<const std::string_view> enum_names(Colour) { return kColourNames; }
}  // namespace convert_test

using convert_test::Colour;
// An explicit instantiation has to stand in the namespace of its template, so it comes before the
// unnamed namespace opens. The name function above must already be declared.
template class Var<Colour>;

namespace {

using nlohmann::json;

enum class Kind { text, flag, number, colour };
enum class Form { text, json };

// Returning the base type lets one loop drive all four kinds. The defaults "default", 99 and red
// appear in no accepted row, so a value that was never stored shows up; for the flag,
// has_user_value() tells the difference.
std::unique_ptr<VarBase> make_var(Store& store, Kind kind) {
  switch (kind) {
    case Kind::text: return std::make_unique<Var<std::string>>(&store, "t.text", "default");
    case Kind::flag: return std::make_unique<Var<bool>>(&store, "t.flag", false);
    case Kind::number: return std::make_unique<Var<int>>(&store, "t.number", 99);
    case Kind::colour: return std::make_unique<Var<Colour>>(&store, "t.colour", Colour::red);
  }
  return nullptr;
}

// Exactly one of text and error is set in a row, and the test chooses its branch by whether text
// is null.
struct Case {
  Kind kind;
  Form form;
  const char* input;  // the text, or the JSON document
  const char* text;   // the variable's text afterwards, or null on refusal
  const char* error;  // the refusal message
};

// Messages are compared whole, so a change of wording in the converter must be repeated here. Flag
// text and flag JSON have different messages because they accept different spellings.
constexpr const char* kFlagText = "expected true, false, 1, 0, on, off, yes or no";
constexpr const char* kBoolean = "expected a boolean";
constexpr const char* kString = "expected a string";
constexpr const char* kInteger = "expected an integer";
// This one means that the number does not fit the value's type, 32 bits for int and 0 to 255 for
// Colour. The next one means that it fits but has no name: for Colour, 300 gives the first and 3
// the second.
constexpr const char* kRange = "integer is out of range";
constexpr const char* kEnumRange = "enum value is out of range";
constexpr const char* kEnumName = "expected an enum name";

// Several rows guard against silent truncation: 4294967296 cut to 32 bits would be 0, and 256 cut
// to 8 bits would be red. Text goes through 64 bits first, so 2147483648 is out of range while
// 9223372036854775808 is not taken as an integer at all.
const Case kCases[] = {
    // Text: any text, unchanged; JSON strings only.
    {Kind::text, Form::text, " padded ", " padded ", nullptr},
    {Kind::text, Form::text, "", "", nullptr},
    {Kind::text, Form::json, "\"h\\u00e9\"", "h\xc3\xa9", nullptr},
    {Kind::text, Form::json, "5", nullptr, kString},
    {Kind::text, Form::json, "null", nullptr, kString},

    // Flag text: eight exact words after trimming.
    {Kind::flag, Form::text, " yes ", "true", nullptr},
    {Kind::flag, Form::text, "on", "true", nullptr},
    {Kind::flag, Form::text, "1", "true", nullptr},
    {Kind::flag, Form::text, "\tno\n", "false", nullptr},
    {Kind::flag, Form::text, "Yes", nullptr, kFlagText},   // case matters
    {Kind::flag, Form::text, "TRUE", nullptr, kFlagText},
    {Kind::flag, Form::text, "", nullptr, kFlagText},
    {Kind::flag, Form::text, "2", nullptr, kFlagText},
    // Flag JSON: booleans and the integers 0 and 1.
    {Kind::flag, Form::json, "true", "true", nullptr},
    {Kind::flag, Form::json, "1", "true", nullptr},
    {Kind::flag, Form::json, "0", "false", nullptr},
    {Kind::flag, Form::json, "2", nullptr, kBoolean},
    {Kind::flag, Form::json, "-1", nullptr, kBoolean},
    {Kind::flag, Form::json, "1.0", nullptr, kBoolean},     // floating values never
    {Kind::flag, Form::json, "\"true\"", nullptr, kBoolean},  // nor strings

    // Number text: decimal or 0x, optional sign, 32 bits.
    {Kind::number, Form::text, " -0x10 ", "-16", nullptr},
    {Kind::number, Form::text, "+7", "7", nullptr},
    {Kind::number, Form::text, "0X1f", "31", nullptr},
    {Kind::number, Form::text, "2147483647", "2147483647", nullptr},
    {Kind::number, Form::text, "-2147483648", "-2147483648", nullptr},
    {Kind::number, Form::text, "0x", nullptr, kInteger},    // read as decimal
    {Kind::number, Form::text, "4 2", nullptr, kInteger},   // inner space
    {Kind::number, Form::text, "", nullptr, kInteger},
    {Kind::number, Form::text, "+-5", nullptr, kInteger},   // one sign only
    {Kind::number, Form::text, "1.5", nullptr, kInteger},
    {Kind::number, Form::text, "2147483648", nullptr, kRange},
    {Kind::number, Form::text, "-2147483649", nullptr, kRange},
    {Kind::number, Form::text, "-9223372036854775808", nullptr, kRange},  // fits 64 bits
    {Kind::number, Form::text, "9223372036854775808", nullptr, kInteger},  // not 64-bit
    {Kind::number, Form::text, "18446744073709551616", nullptr, kInteger},  // beyond 2^64-1
    // Number JSON: integers and whole floating values within 2^53.
    {Kind::number, Form::json, "7", "7", nullptr},
    {Kind::number, Form::json, "7.0", "7", nullptr},
    {Kind::number, Form::json, "-7", "-7", nullptr},
    {Kind::number, Form::json, "7.5", nullptr, kInteger},
    {Kind::number, Form::json, "1e300", nullptr, kInteger},  // beyond 2^53
    {Kind::number, Form::json, "3.0e9", nullptr, kRange},
    {Kind::number, Form::json, "4294967296", nullptr, kRange},
    {Kind::number, Form::json, "2147483648", nullptr, kRange},  // unsigned, 2^31
    {Kind::number, Form::json, "-2147483649", nullptr, kRange},
    {Kind::number, Form::json, "\"7\"", nullptr, kInteger},
    {Kind::number, Form::json, "true", nullptr, kInteger},

    // Enumeration text: an exact name, else an unsigned number below N.
    {Kind::colour, Form::text, "green", "green", nullptr},
    {Kind::colour, Form::text, "2", "blue", nullptr},
    {Kind::colour, Form::text, "0x2", "blue", nullptr},
    {Kind::colour, Form::text, " 2 ", "blue", nullptr},   // numbers are trimmed
    {Kind::colour, Form::text, "+1", "green", nullptr},
    {Kind::colour, Form::text, "3", nullptr, kEnumRange},
    {Kind::colour, Form::text, "300", nullptr, kRange},
    {Kind::colour, Form::text, "-1", nullptr, "unknown enum name '-1'"},
    {Kind::colour, Form::text, " green", nullptr, "unknown enum name ' green'"},  // names are not
    {Kind::colour, Form::text, "Green", nullptr, "unknown enum name 'Green'"},
    {Kind::colour, Form::text, "", nullptr, "unknown enum name ''"},
    // Enumeration JSON: a name, or a number in 0..255 and below N.
    {Kind::colour, Form::json, "\"blue\"", "blue", nullptr},
    {Kind::colour, Form::json, "1", "green", nullptr},
    {Kind::colour, Form::json, "2.0", "blue", nullptr},
    {Kind::colour, Form::json, "\"Blue\"", nullptr, "unknown enum name 'Blue'"},
    {Kind::colour, Form::json, "3", nullptr, kEnumRange},
    {Kind::colour, Form::json, "256", nullptr, kRange},
    {Kind::colour, Form::json, "-1", nullptr, kRange},
    {Kind::colour, Form::json, "-1.0", nullptr, kRange},
    {Kind::colour, Form::json, "1.5", nullptr, kInteger},
    {Kind::colour, Form::json, "null", nullptr, kEnumName},
    {Kind::colour, Form::json, "true", nullptr, kEnumName},
    {Kind::colour, Form::json, "[1]", nullptr, kEnumName},
};

TEST(ValueConversion, AcceptsAndRefusesAsTheTableSays) {
  for (const Case& c : kCases) {
    // The rows share one test body, so without this trace a failure would not tell which input
    // caused it.
    SCOPED_TRACE(std::string(c.form == Form::text ? "text '" : "json '") + c.input + "' kind " +
                 std::to_string(static_cast<int>(c.kind)));
    // A new store for each row keeps the repeated keys apart and starts with nothing dirty. It is
    // declared before the variable, so it is destroyed after it.
    Store store;
    std::unique_ptr<VarBase> var = make_var(store, c.kind);
    std::string before = var->text();
    // Wrapping the call lets the accepting and the refusing branch run the same step. Malformed
    // JSON in a row would throw the parser's own exception, which the handler below does not
    // catch, so the test would fail.
    auto apply = [&] {
      if (c.form == Form::text) {
        var->set_text(c.input);
      } else {
        var->set_json(json::parse(c.input));
      }
    };
    if (c.text) {
      EXPECT_NO_THROW(apply());
      EXPECT_EQ(var->text(), c.text);
      // The text alone is not enough: " no " for a flag gives "false", which is also the default.
      // This check proves that a value was stored.
      EXPECT_TRUE(var->has_user_value());
    } else {
      try {
        apply();
        // Reached only when nothing was thrown.
        ADD_FAILURE() << "accepted, now " << var->text();
      } catch (const InvalidValueError& error) {
        EXPECT_STREQ(error.what(), c.error);
      }
      // A refusal must leave no trace: the old text, no user value and no pending save.
      EXPECT_EQ(var->text(), before);
      EXPECT_FALSE(var->has_user_value());
      EXPECT_FALSE(store.is_dirty());
    }
  }
}

TEST(ValueConversion, ValuesLeaveAsTypedJsonAndText) {
  Store store;
  Var<std::string> text(&store, "o.text", "a \"quoted\" word");
  Var<bool> flag(&store, "o.flag", true);
  Var<int> number(&store, "o.number", -5);
  Var<Colour> colour(&store, "o.colour", Colour::green);
  // The constructor takes 7 although only 0 to 2 have names. Conversion from text or JSON would
  // refuse it.
  Var<Colour> unnamed(&store, "o.unnamed", static_cast<Colour>(7));

  // One object takes each result in turn, so to_json has to replace the previous value and its
  // type.
  json out;
  text.to_json(out);
  EXPECT_EQ(out, json("a \"quoted\" word"));
  EXPECT_EQ(text.text(), "a \"quoted\" word");
  flag.to_json(out);
  EXPECT_EQ(out, json(true));
  EXPECT_EQ(flag.text(), "true");
  number.to_json(out);
  // The library compares numbers by value across its integer types, so the stored type is checked
  // by itself: -5 must be a signed integer.
  EXPECT_TRUE(out.is_number_integer() && !out.is_number_unsigned());
  EXPECT_EQ(number.text(), "-5");
  colour.to_json(out);
  EXPECT_EQ(out, json("green"));
  EXPECT_EQ(colour.text(), "green");
  // A value without a name (only code can store one) leaves as its number.
  unnamed.to_json(out);
  // The fallback is a bare unsigned number and not a string, so the JSON loses no information for
  // a value without a name.
  EXPECT_TRUE(out.is_number_unsigned());
  EXPECT_EQ(out.get<uint64_t>(), 7u);
  EXPECT_EQ(unnamed.text(), "7");
}

TEST(ValueConversion, ToJsonWithUseUserFallsBackToTheEffectiveValue) {
  Store store;
  Layer layer("command line", 150, true);
  Var<int> number(&store, "o.user", 1);
  json out;
  // The last argument asks for the user's value. None is set yet, so the default 1 comes out
  // instead of nothing.
  number.ops().to_json(out, number, true);
  EXPECT_EQ(out, json(1));
  number.set(2);
  // The layer's 3 now hides the user's 2. Asking for the user's value gives 2, the effective value
  // is 3.
  number.set_on_layer(layer, 3);
  number.ops().to_json(out, number, true);
  EXPECT_EQ(out, json(2));
  number.ops().to_json(out, number, false);
  EXPECT_EQ(out, json(3));
}

TEST(ValueConversion, OutsideRangeNumbersAreClampedByTheVariableNotRefused) {
  Store store;
  // Both bounds are values the variable can take: 1000 becomes 8 and -3 becomes 1. Neither call
  // throws, unlike a number that does not fit 32 bits.
  Var<int> clamped(&store, "o.clamped", 4, {.min = 1, .max = 8});
  clamped.set_text("1000");
  EXPECT_EQ(clamped.get(), 8);
  clamped.set_json(json(-3));
  EXPECT_EQ(clamped.get(), 1);
}

}  // namespace
}  // namespace skellan::config
