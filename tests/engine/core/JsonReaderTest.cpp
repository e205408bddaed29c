// Reading outside JSON into ordered documents: the same document as the library's own
// parser, errors that name the position and the member without quoting the text, and a
// limit on nesting.
#include "engine/core/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::JsonTextError;
using engine::ReadOrderedJson;
using Json = nlohmann::ordered_json;

TEST(JsonReaderTest, GivesTheLibrarysDocumentWithMembersInTextOrder) {
    // Besides nesting and order, the texts hold the largest unsigned and the smallest signed
    // 64-bit integer, which would lose digits if read as doubles.
    const char* texts[] = {
        R"({"b":1,"a":[true,null,{"z":"x","y":-2.5}],"c":{}})",
        R"({"k":1,"j":2,"k":{"n":[1]},"j":3})", // a repeated member keeps its place, takes the last value
        R"([[],[[{}]],"\u00e9",18446744073709551615,-9223372036854775808])",
        "  \"just text\"\n",
        "0",
    };
    for (const char* text : texts) {
        const Json read = ReadOrderedJson(text);
        EXPECT_EQ(read, Json::parse(text)) << text;
        EXPECT_EQ(read.dump(), Json::parse(text).dump()) << text;
    }
    // Spelled out as a literal so that the rule for repeated members does not rest on the
    // library's parser alone: k stays first with its second value, j stays second with 3.
    EXPECT_EQ(ReadOrderedJson(R"({"k":1,"j":2,"k":{"n":[1]},"j":3})").dump(), R"({"k":{"n":[1]},"j":3})");
}

// Bytes are counted from 1 and point at the last character read. In the first 1e400 case the
// number fills bytes 14 to 18, so 18 is reported; an unclosed string of 33 bytes is reported at
// 34. Array indexes in the member path count from 0, and a member name holding a control character
// is shown as an ellipsis.
TEST(JsonReaderTest, ErrorsNameTheByteAndTheMemberButNotTheText) {
    const struct {
        const char* text;
        const char* message;
        bool outOfRange;
    } cases[] = {
        {"", "syntax error at byte 1", false},
        {R"({"GridWidth":1e400})", "number out of range at byte 18, in member \"GridWidth\"", true},
        {R"({"a":{"b":[1,2,-1e999]}})", "number out of range at byte 21, in member \"a\".\"b\"[2]", true},
        {R"({"appSign_Test":"0123456789abcdef)", "syntax error at byte 34, in member \"appSign_Test\"",
         false},
        {R"({"a":[{"b":1},{"c":tru]})", "syntax error at byte 23, in member \"a\"[1].\"c\"", false},
        {"{\"a\":1} x", "syntax error at byte 9", false},
        {"{\"\\u0001\":[x]}", "syntax error at byte 12, in member …[0]", false},
    };
    for (const auto& c : cases) {
        try {
            // Reading must throw. Returning normally reaches the ADD_FAILURE, and an exception of
            // another type passes the catch and fails the test.
            ReadOrderedJson(c.text);
            ADD_FAILURE() << c.text << " was read";
        } catch (const JsonTextError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
            EXPECT_EQ(e.NumberOutOfRange(), c.outOfRange) << c.text;
        }
    }
}

TEST(JsonReaderTest, AppendedMembersKeepTheirOrder) {
    Json doc;
    // These keys are in neither numeric nor alphabetical order, so any sorting on the way would
    // show.
    for (const char* key : {"9", "10", "1"})
        engine::AppendMember(doc, key, std::string(key) + "!");
    EXPECT_EQ(doc.dump(), R"({"9":"9!","10":"10!","1":"1!"})");
}

std::string Repeat(const std::string& part, size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

// Documents from outside that nest past the limit stop at the bracket that opens level
// 257, before anything copies or writes the document recursively.
TEST(JsonReaderTest, NestingPastTheLimitIsRefusedAtTheBracketThatGoesTooDeep) {
    // The expected bytes follow from the length of the repeated part. Each {"a": is 5 bytes and
    // one level, so level 257 opens at 256 * 5 + 1 = 1281. Each [{"k": is 6 bytes and two levels,
    // so it opens at 128 * 6 + 1 = 769. The wide case shows that closed arrays and brackets inside
    // strings, even after an escaped quote, do not add to the depth.
    const struct {
        const char* what;
        std::string text;
        const char* message; // empty: read
    } cases[] = {
        {"arrays 10,000 deep", Repeat("[", 10000) + Repeat("]", 10000),
         "nested deeper than 256 levels at byte 257"},
        {"objects 10,000 deep", Repeat(R"({"a":)", 10000) + "1" + Repeat("}", 10000),
         "nested deeper than 256 levels at byte 1281"},
        {"unclosed, 100,000 deep", Repeat("[{\"k\":", 50000), "nested deeper than 256 levels at byte 769"},
        {"deep after a wide, shallow start",
         R"({"wide":[)" + Repeat("[],", 10000) + R"("\"[{"],"deep":)" + Repeat("[", 300),
         "nested deeper than 256 levels at byte 30280"},
        {"exactly the limit", Repeat("[", 256) + Repeat("]", 256), ""},
        {"brackets inside strings", "[\"" + Repeat("[{", 5000) + "\"]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs each text through the unordered reader and then the ordered one, since both must
        // hold the same limit.
        for (int ordered = 0; ordered < 2; ++ordered) {
            try {
                if (ordered)
                    ReadOrderedJson(c.text);
                else
                    engine::ReadJson(c.text);
                // Reached only when the text was read, which is right only for the cases whose
                // message is empty.
                EXPECT_STREQ(c.message, "") << "read";
            } catch (const JsonTextError& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
                EXPECT_TRUE(e.NestedTooDeep());
                // The separate scan must find the same bracket as the one the exception reports.
                EXPECT_EQ(engine::FindTooDeepNesting(c.text), e.Byte());
            }
        }
    }
}

TEST(JsonReaderTest, TheUnorderedReaderGivesTheLibrarysDocument) {
    // The repeated member b must end up with its last value here too, although this document does
    // not keep the text order.
    const char* text = R"({"b":1,"a":[true,null,{"z":"x","y":-2.5}],"b":{"n":[1]}})";
    EXPECT_EQ(engine::ReadJson(text), nlohmann::json::parse(text));
    // The same text as in the ordered error table, so both readers are held to one wording and one
    // way of counting bytes.
    try {
        engine::ReadJson(R"({"a":{"b":[1,2,-1e999]}})");
        ADD_FAILURE() << "read";
    } catch (const JsonTextError& e) {
        EXPECT_EQ(std::string(e.what()), "number out of range at byte 21, in member \"a\".\"b\"[2]");
    }
}

} // namespace
