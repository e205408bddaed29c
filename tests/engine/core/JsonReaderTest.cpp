// Reading outside JSON into ordered documents: the same document as the library's own
// parser, and errors that name the position and the member without quoting the text.
#include "engine/core/JsonReader.h"

#include <gtest/gtest.h>

namespace {

using engine::JsonTextError;
using engine::ReadOrderedJson;
using Json = nlohmann::ordered_json;

// Parses each text with both readers and compares the results, covering nesting, escapes, bare
// values and the largest unsigned and smallest signed 64-bit integers.
TEST(JsonReaderTest, GivesTheLibrarysDocumentWithMembersInTextOrder) {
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
        // The library's equality treats 1 and 1.0 as the same, so the written text is compared
        // too.
        EXPECT_EQ(read.dump(), Json::parse(text).dump()) << text;
    }
    // Spelled out by hand, so the rule for repeated members does not rest on the library's parser
    // alone.
    EXPECT_EQ(ReadOrderedJson(R"({"k":1,"j":2,"k":{"n":[1]},"j":3})").dump(), R"({"k":{"n":[1]},"j":3})");
}

// Byte positions count from 1. A number out of range is reported at its last character: 1e400
// fills bytes 14 to 18. Text that stops early is reported one past its end, as with the 33-byte
// case at byte 34. A member name made of a control character appears as an ellipsis, with the
// array index still added.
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
    // These keys are in neither numeric nor alphabetical order, so a container that sorts them
    // would fail. The document starts as null and becomes an object with the first append.
    for (const char* key : {"9", "10", "1"})
        engine::AppendMember(doc, key, std::string(key) + "!");
    EXPECT_EQ(doc.dump(), R"({"9":"9!","10":"10!","1":"1!"})");
}

} // namespace
