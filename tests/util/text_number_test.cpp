/*
 * Checks conversion of numbers, code names and colours to and from text, and the easing curves,
 * mostly through tables of input and expected output. The tables are weighted towards edges:
 * negative numbers, the smallest int, NaN, empty strings and runs of capitals. One test swaps the
 * process-wide locale to show that number grouping does not depend on it, and a guard object
 * restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

#include "util/number_extensions.h"
#include "util/string_extensions.h"
#include "util/utils_ease.h"

using namespace Pellara;

namespace {

// A German-style number format ("1.234.567"), standing in for a device language other than English.
struct DotGrouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    char do_decimal_point() const override { return ','; }
    // numpunct reads each char as a group size, so the single byte of value 3 means groups of
    // three, and the last size repeats to the left.
    std::string do_grouping() const override { return "\3"; }
};

// Sets a global locale for the test's duration and puts the previous one back.
struct GlobalLocale {
    std::locale previous;
    // std::locale::global installs the new locale and returns the old one, so this one call both
    // switches and saves. The destructor then restores it even when a failed ASSERT leaves the
    // test early.
    explicit GlobalLocale(const std::locale& l) : previous(std::locale::global(l)) {}
    ~GlobalLocale() { std::locale::global(previous); }
};

} // namespace

TEST(IntegerExtensions, OrdinalSuffixes) {
    // The suffix follows the last digit except when the last two are 11, 12 or 13: 101 ends in st,
    // but 111 in th. The sign plays no part, so -1 reads like 1.
    const std::pair<int, const char*> cases[] = {
        {0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},   {11, "11th"},
        {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"}, {101, "101st"},
        {111, "111th"}, {112, "112th"}, {113, "113th"}, {-1, "-1st"},   {-12, "-12th"}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(PlIntegerExtensions::ToStringWithSuffix(value), expected) << value;
}

TEST(IntegerExtensions, ToDisplayGroupsThousandsWithCommas) {
    // In -100 the sign must not count as a digit, or a comma would follow it. The smallest int is
    // written as a subtraction because 2147483648 does not fit in an int; for the same reason its
    // sign cannot be flipped within int.
    const std::pair<int, const char*> cases[] = {{0, "0"},
                                                 {999, "999"},
                                                 {1000, "1,000"},
                                                 {123456, "123,456"},
                                                 {1234567, "1,234,567"},
                                                 {-1234, "-1,234"},
                                                 {-100, "-100"},
                                                 {2147483647, "2,147,483,647"},
                                                 {-2147483647 - 1, "-2,147,483,648"}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(PlIntegerExtensions::ToDisplay(value), expected) << value;
}

TEST(IntegerExtensions, ToDisplayIgnoresTheGlobalLocale) {
    // The locale takes ownership of the facet through its reference count, so the new needs no
    // matching delete.
    GlobalLocale german(std::locale(std::locale::classic(), new DotGrouping));
    // A stream copies the global locale when it is constructed, so the probe has to be created
    // after the switch.
    std::ostringstream probe;
    probe << 1234567;
    ASSERT_EQ(probe.str(), "1.234.567") << "the test locale must really be non-English";
    EXPECT_EQ(PlIntegerExtensions::ToDisplay(1234567), "1,234,567");
}

TEST(FloatExtensions, ToStringTimeTruncatesAndPads) {
    // Fractions are cut, not rounded: 75.9 is 1 minute and 15 seconds. Minutes do not roll over
    // into hours, so 6000 / 60 gives 100. A negative time carries the sign in both parts, as -75
    // is -1 minute and -15 seconds, and NaN reads as zero.
    const std::pair<float, const char*> cases[] = {{0.0f, "00:00"},    {5.0f, "00:05"},    {59.99f, "00:59"},
                                                   {60.0f, "01:00"},   {75.9f, "01:15"},   {599.0f, "09:59"},
                                                   {6000.0f, "100:00"}, {-75.0f, "-01:-15"}, {NAN, "00:00"}};
    for (const auto& [seconds, expected] : cases) EXPECT_EQ(PlFloatExtensions::ToStringTime(seconds), expected) << seconds;
}

TEST(StringExtensions, CaseHelpersOfCodeNames) {
    struct Case {
        const char* in;
        const char* spaced;
        const char* camel;
        const char* enumText;
    };
    // A space goes between a lower-case letter and a capital, so the run in "ABCWord" stays
    // unsplit. Camel case lowers the first letter, and drops spaces while raising the letter after
    // them. The enum text adds the spaces, then keeps just the first letter upper case, turning
    // "Heavy Impact" into "Heavy impact".
    const Case cases[] = {{"HeavyImpact", "Heavy Impact", "heavyImpact", "Heavy impact"},
                          {"heavyImpact", "heavy Impact", "heavyImpact", "Heavy impact"},
                          {"Jump", "Jump", "jump", "Jump"},
                          {"ABCWord", "ABCWord", "aBCWord", "Abcword"},
                          {"two  spaces", "two  spaces", "twoSpaces", "Two  spaces"},
                          {"", "", "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlStringExtensions::AddSpacesToSentence(c.in), c.spaced) << c.in;
        EXPECT_EQ(PlStringExtensions::ToCamelCase(c.in), c.camel) << c.in;
        EXPECT_EQ(PlStringExtensions::EnumToString(c.in), c.enumText) << c.in;
    }
}

TEST(StringExtensions, ToCapitalizeUpperCasesOnlyTheFirstCharacter) {
    EXPECT_EQ(PlStringExtensions::ToCapitalize(""), "");
    EXPECT_EQ(PlStringExtensions::ToCapitalize("gear lever"), "Gear lever");
    // The rest of the word keeps its case, where EnumToString would lower it.
    EXPECT_EQ(PlStringExtensions::ToCapitalize("hEAVY"), "HEAVY");
    EXPECT_EQ(PlStringExtensions::ToCapitalize("1st"), "1st");
}

TEST(StringExtensions, ToColorParsesHtmlColoursAndIsZeroOtherwise) {
    // Eight hex digits include alpha: 80 is 128, so alpha is 128 / 255, about 0.502.
    EXPECT_EQ(PlStringExtensions::ToColor("#FF000080"), (engine::Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(PlStringExtensions::ToColor("white"), (engine::Color{1, 1, 1, 1}));
    // Text that cannot be parsed gives alpha 0 as well, which sets it apart from opaque black.
    EXPECT_EQ(PlStringExtensions::ToColor("not a colour"), (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(PlStringExtensions::ToColor(""), (engine::Color{0, 0, 0, 0}));
}

TEST(UtilsEase, CurvesHitTheirEndpointsAndInOutMeetsAtHalf) {
    using Curve = float (*)(float);
    const std::pair<const char*, Curve> curves[] = {
        {"InQuad", UtilsEase::InQuad},     {"OutQuad", UtilsEase::OutQuad},     {"InOutQuad", UtilsEase::InOutQuad},
        {"InCubic", UtilsEase::InCubic},   {"OutCubic", UtilsEase::OutCubic},   {"InOutCubic", UtilsEase::InOutCubic},
        {"InQuart", UtilsEase::InQuart},   {"OutQuart", UtilsEase::OutQuart},   {"InOutQuart", UtilsEase::InOutQuart},
        {"InQuint", UtilsEase::InQuint},   {"OutQuint", UtilsEase::OutQuint},   {"InOutQuint", UtilsEase::InOutQuint}};
    for (const auto& [name, f] : curves) {
        // Exact comparison is intended: an animation ending at 1 must land on its target, not
        // close to it.
        EXPECT_EQ(f(0.0f), 0.0f) << name;
        EXPECT_EQ(f(1.0f), 1.0f) << name;
    }
    // The two halves of an in-out curve are separate formulas, and 0.5 is where they join; a
    // mismatch would show as a jump.
    EXPECT_EQ(UtilsEase::InOutQuad(0.5f), 0.5f);
    EXPECT_EQ(UtilsEase::InOutCubic(0.5f), 0.5f);
    EXPECT_EQ(UtilsEase::InOutQuart(0.5f), 0.5f);
    EXPECT_EQ(UtilsEase::InOutQuint(0.5f), 0.5f);
}

TEST(UtilsEase, MidpointValuesFollowTheTable) {
    // Out curves mirror in curves: OutQuad(0.25) = 1 - 0.75^2 = 0.4375. In-out curves scale each
    // half to meet at 0.5: InOutQuad(0.25) = 2 * 0.25^2 = 0.125, and InOutQuart(0.75) = 1 - 8 *
    // 0.25^4 = 0.96875.
    const std::pair<float, float> cases[] = {
        {UtilsEase::InQuad(0.25f), 0.0625f},      {UtilsEase::OutQuad(0.25f), 0.4375f},
        {UtilsEase::InOutQuad(0.25f), 0.125f},    {UtilsEase::InOutQuad(0.75f), 0.875f},
        {UtilsEase::InCubic(0.5f), 0.125f},       {UtilsEase::OutCubic(0.5f), 0.875f},
        {UtilsEase::InOutCubic(0.25f), 0.0625f},  {UtilsEase::InOutCubic(0.75f), 0.9375f},
        {UtilsEase::InQuart(0.5f), 0.0625f},      {UtilsEase::OutQuart(0.5f), 0.9375f},
        {UtilsEase::InOutQuart(0.75f), 0.96875f}, {UtilsEase::InQuint(0.5f), 0.03125f},
        {UtilsEase::OutQuint(0.5f), 0.96875f},    {UtilsEase::InOutQuint(0.25f), 0.015625f}};
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_FLOAT_EQ(cases[i].first, cases[i].second) << "case " << i;
}
