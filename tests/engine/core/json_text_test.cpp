/*
 * Checks what ReadJsonText hands back for good, broken and very deep text: the returned flag, the
 * parsed value, and a JsonTextError holding a JSON pointer and a cause. A good document must equal
 * what nlohmann::json::parse makes of the same text. A failing one must leave the value null and
 * carry a message without the library's own exception prefix.
 */
#include <gtest/gtest.h>

#include "engine/core/json_text.h"

using namespace engine;

TEST(JsonText, AGoodDocumentReadsWhole) {
    nlohmann::json doc;
    JsonTextError error;
    ASSERT_TRUE(ReadJsonText(R"({"a": [1, 2.5, "x", null, true, {"b/c~": {}}], "n": -3})", doc, error));
    EXPECT_EQ(doc, nlohmann::json::parse(R"({"a": [1, 2.5, "x", null, true, {"b/c~": {}}], "n": -3})"));
}

TEST(JsonText, AFailureNamesThePointerAndTheCause) {
    struct Case {
        std::string text;
        std::string pointer;
        std::string cause;
    };
    // Pointers follow JSON Pointer escaping, where "~" in a key becomes "~0" and "/" becomes "~1",
    // so key "a/b" holding key "c~d" gives "/a~1b/c~0d". An empty pointer stands for the whole
    // document.
    const Case cases[] = {
        {R"({"objects": [{"position": [0, 1e999, 0]}]})", "/objects/0/position/1", "number overflow parsing '1e999'"},
        {R"({"a": {"b": [1, 2, }})", "/a/b/2", "syntax error"},
        {R"({"a/b": {"c~d": tru}})", "/a~1b/c~0d", "invalid literal"},
        {R"({"a": 1} trailing)", "", "syntax error"},
        {"", "", "unexpected end of input"},
        {R"({"a": 1, )", "", "unexpected end of input"},
    };
    for (const Case& c : cases) {
        // Starts as a number so that the null check below proves the reader cleared it.
        nlohmann::json doc = 7;
        JsonTextError error;
        EXPECT_FALSE(ReadJsonText(c.text, doc, error)) << c.text;
        EXPECT_EQ(error.pointer, c.pointer) << c.text;
        EXPECT_NE(error.message.find(c.cause), std::string::npos) << c.text << " -> " << error.message;
        EXPECT_EQ(error.message.find("[json.exception"), std::string::npos) << error.message;
        EXPECT_TRUE(doc.is_null()) << "nothing half-read is handed over";
    }
}

TEST(JsonText, NestingIsRefusedPastTheLimitWithoutRecursion) {
    nlohmann::json doc;
    JsonTextError error;
    const std::string deepest(kMaxJsonDepth, '[');
    EXPECT_TRUE(ReadJsonText(deepest + std::string(kMaxJsonDepth, ']'), doc, error)) << error.Describe();

    const std::string tooDeep(200000, '[');
    ASSERT_FALSE(ReadJsonText(tooDeep + std::string(200000, ']'), doc, error));
    EXPECT_NE(error.message.find("nested deeper than 256"), std::string::npos) << error.message;
    // Every level is the first element of the one around it and adds "/0", two characters, so the
    // pointer has two characters for each allowed level.
    EXPECT_EQ(error.pointer.size(), 2 * kMaxJsonDepth) << "the pointer of the first container too deep";
    EXPECT_EQ(error.Describe().substr(0, 4), "/0/0");
}
