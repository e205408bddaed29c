// Update records, the version rule, the endpoint table and the build settings.
#include "engine/core/Log.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/Manifest.h"
#include "launcher/update/PatchFile.h"
#include "launcher/update/UpdateRecords.h"
#include "launcher/update/VersionConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using CoolFramework::HotLoadManager;
using CT = DataManager::ConnectType;

TEST(IsLoadHot, ComparesThreeFieldsAsNumbers) {
    struct Case {
        const char* remote;
        const char* local;
        bool newer;
    };
    const Case cases[] = {
        {"1.2.10", "1.2.9", true}, {"2.0.0", "1.9.9", true},  {"1.3.0", "1.2.9", true},
        {"1.2.3", "1.2.3", false}, {"1.2.3", "1.3.0", false}, {"1.2.3.9", "1.2.3", false},
        {"1.0.5", "0.0.0", true},  {"1.1.0", "1.2.5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HotLoadManager::IsLoadHot(c.remote, c.local), c.newer) << c.remote << " vs " << c.local;
    // The local version is well formed here, so the exception can only come from the remote text:
    // too few fields, an empty field or one that is not a number.
    for (const char* bad : {"1.2", "a.b.c", "", "1..2", "1.2.x"})
        EXPECT_THROW(HotLoadManager::IsLoadHot(bad, "1.0.0"), std::invalid_argument) << bad;
}

TEST(PatchFile, ReadsMembersAndKeepsDefaults) {
    // The second size is written as 2.0e3 and still reads as 2000: a number in floating form is
    // accepted as long as its value is whole. The unknown member "extra" is ignored, and the
    // absent "desc" keeps its empty default.
    const auto p = CoolFramework::PatchFile::FromJson(
        R"({"code":0,"data":[{"version":"1.0.5","url":"http://h/p.zip","file":"p.zip","size":5000000},
                             {"version":"1.0.6","url":"u","file":"q.zip","size":2.0e3}],"extra":1})");
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.desc, "");
    ASSERT_EQ(p.data.size(), 2u);
    EXPECT_EQ(p.data[0].size, 5000000u);
    EXPECT_EQ(p.data[1].size, 2000u);
    EXPECT_EQ(p.data[1].file, "q.zip");
    EXPECT_TRUE(CoolFramework::PatchFile::FromJson(R"({"code":0,"data":[]})").data.empty());
}

TEST(PatchFile, BadRepliesNameTheMember) {
    // This must stay a named variable: the table below stores only its c_str() pointer, which
    // would dangle if the string were a temporary.
    const std::string deep(10'000, '[');
    // Byte positions count from one. In the 1e400 case the number fills bytes 18 to 22 and the
    // error names its last byte. 4294967296 is 2 to the 32nd, so cutting it to 32 bits would leave
    // 0, the same code a good reply carries in these tests; it has to be refused instead.
    const std::pair<const char*, const char*> cases[] = {
        {deep.c_str(), "PatchFile: not valid JSON (nested deeper than 256 levels at byte 257)"},
        {"", "PatchFile: not valid JSON"},
        {"[1]", "PatchFile: expected a JSON object"},
        {R"({"code":1.5})", "PatchFile: member \"code\" must be a 32-bit integer"},
        {R"({"code":4294967296})", "PatchFile: member \"code\" must be a 32-bit integer"},
        {R"({"desc":3})", "PatchFile: member \"desc\" must be a string"},
        {R"({"data":[1]})", "PatchData[0]: expected a JSON object"},
        {R"({"data":[{"size":"12"}]})",
         "PatchData[0]: member \"size\" must be a non-negative 64-bit integer"},
        {R"({"data":[{"size":1.5}]})", "PatchData[0]: member \"size\" must be a non-negative 64-bit integer"},
        {R"({"data":[{"url":false}]})", "PatchData[0]: member \"url\" must be a string"},
        {R"({"data":[{"size":1e400}]})",
         "PatchFile: not valid JSON (number out of range at byte 22, at member \"size\")"},
    };
    for (const auto& [text, message] : cases) {
        try {
            CoolFramework::PatchFile::FromJson(text);
            ADD_FAILURE() << text;
        } catch (const CoolFramework::RecordError& e) {
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            // The table may therefore leave out the tail of a message, as the empty input does
            // with the details after "not valid JSON".
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

// A delta member that does not fit costs the delta only: the full patch stays listed.
TEST(PatchFile, ReadsTheOptionalDeltaAndKeepsTheFullPatchWhenItDoesNotFit) {
    // The same text builds both the input and the expected output, so the ToJson check below also
    // fixes the order in which members are written.
    const std::string full = R"("version":"1.0.5","url":"http://h/p.zip","file":"p.zip","size":900)";
    const struct {
        std::string delta;
        std::string problem; // empty: read
    } cases[] = {
        {R"({"url":"http://h/d.zip","file":"d.zip","size":40,"from":"1.0.4"})", ""},
        {R"("d.zip")", "PatchData[0].delta: expected a JSON object"},
        {R"({"url":"http://h/d.zip","file":"d.zip","size":"40","from":"1.0.4"})", "PatchData[0].delta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        const auto p = CoolFramework::PatchFile::FromJson(R"({"code":0,"data":[{)" + full + R"(,"delta":)" +
                                                          c.delta + "}]}");
        ASSERT_EQ(p.data.size(), 1u);
        EXPECT_EQ(p.data[0].url, "http://h/p.zip");
        EXPECT_EQ(p.data[0].size, 900u);
        // A delta that did not fit is still present and carries its reason in problem. That keeps
        // it distinct from a patch listed without one, where the optional is empty, as the last
        // check of this test shows.
        ASSERT_TRUE(p.data[0].delta.has_value());
        EXPECT_EQ(p.data[0].delta->problem.rfind(c.problem, 0), 0u) << p.data[0].delta->problem;
        if (!c.problem.empty()) {
            EXPECT_FALSE(p.data[0].delta->problem.empty());
            continue;
        }
        EXPECT_EQ(p.data[0].delta->file, "d.zip");
        EXPECT_EQ(p.data[0].delta->size, 40u);
        EXPECT_EQ(p.data[0].delta->from, "1.0.4");
        // Writing back gives the input plus "desc", which is written even though it was absent and
        // is empty.
        EXPECT_EQ(p.ToJson(), R"({"code":0,"desc":"","data":[{)" + full + R"(,"delta":)" + c.delta + "}]}");
    }
    EXPECT_FALSE(CoolFramework::PatchFile::FromJson(R"({"data":[{)" + full + "}]}").data[0].delta);
}

TEST(PatchReport, WritesItsMembersInOrderWithTheSizeInFloatingForm) {
    using CoolFramework::PatchReport;
    // The extra parentheses are required: the preprocessor would otherwise split the braced
    // initializer at its commas into several macro arguments. The size is whole but is written as
    // 2000000.0, while cost stays a plain integer.
    EXPECT_EQ((PatchReport{.url = "http://h/p.zip", .size = 2'000'000, .cost = 3}.ToJson()),
              R"({"url":"http://h/p.zip","size":2000000.0,"cost":3})");
    EXPECT_EQ((PatchReport{.url = "a\"b", .size = 0, .cost = 0}.ToJson()),
              R"({"url":"a\"b","size":0.0,"cost":0})");
}

TEST(Manifest, KeepsFileOrderAndSplitsTheVersion) {
    // The keys are deliberately out of alphabetical order. A sorted container would put "/a.ab"
    // first, whereas Assets has to give the entries back as the document lists them. An entry with
    // no members is accepted too.
    const auto m = CoolFramework::Manifest::FromJson(
        R"({"Assets":{"/z.ab":{"Name":"z","Size":3},"/a.ab":{},"/m/x.ab":{"MD5":"00"}},"Version":"2.10.7"})");
    ASSERT_EQ(m.Assets.size(), 3u);
    EXPECT_EQ(m.Assets[0].first, "/z.ab");
    EXPECT_EQ(m.Assets[1].first, "/a.ab");
    EXPECT_EQ(m.Assets[2].second.MD5, "00");
    EXPECT_EQ(m.GetFirstVersion(), 2);
    EXPECT_EQ(m.GetSecondVersion(), 10);
    EXPECT_EQ(m.GetThirdVersion(), 7);
    EXPECT_EQ(CoolFramework::Manifest::FromJson("{}").PackageUrl, "");
    try {
        // The number ends at byte 32. The reported path quotes each key separately, since a key
        // such as "/z.ab" contains a dot itself and would otherwise blur into the separators.
        CoolFramework::Manifest::FromJson(R"({"Assets":{"/z.ab":{"Size":1e400}}})");
        ADD_FAILURE() << "read";
    } catch (const CoolFramework::RecordError& e) {
        EXPECT_EQ(std::string(e.what()), "Manifest: not valid JSON (number out of range at byte 32, in "
                                         "member \"Assets\".\"/z.ab\".\"Size\")");
    }
    // An empty object is a valid record. Its version 0.0.0 ranks below a release such as 1.0.5
    // under IsLoadHot, so a client without a recorded version sees that release as newer.
    EXPECT_EQ(CoolFramework::VersionConfig::FromJson("{}").version, "0.0.0");
    EXPECT_EQ(CoolFramework::VersionConfig{"1.0.5"}.ToJson(), R"({"version":"1.0.5"})");
}

// The packaged and the patched manifest are copied member by member after reading; a
// document nested past the reader's limit never gets that far.
TEST(Manifest, NestingPastTheLimitIsRefused) {
    // Objects and arrays count towards the same limit. In the second text, 27 bytes come before
    // the brackets and open three objects, so 253 brackets reach level 256 and the 254th, at byte
    // 27 + 254 = 281, is refused. Both texts are balanced, so depth is the only thing wrong with
    // the first.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {std::string(10000, '[') + std::string(10000, ']'),
         "Manifest: not valid JSON (nested deeper than 256 levels at byte 257)"},
        {R"({"Assets":{"/a.ab":{"Name":)" + std::string(20000, '[') + std::string(20000, ']') + "}}}",
         "Manifest: not valid JSON (nested deeper than 256 levels at byte 281)"},
    };
    for (const auto& c : cases) {
        try {
            CoolFramework::Manifest::FromJson(c.text);
            ADD_FAILURE() << "read";
        } catch (const CoolFramework::RecordError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

// DataManager keeps its settings in static state, so the fixture resets it on both sides of a
// test. Tests may then change the connect type and the endpoints freely without affecting one
// another.
class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        log = engine::LogCapture::Install();
        DataManager::ResetToDefaults();
        // The reference matters: the assignments below must reach the shared endpoint table, not a
        // copy. Each value is short and distinct, so an expected address shows which host and
        // which base it was built from.
        auto& e = DataManager::endpoints();
        e.testHost1 = "t1";
        e.testHost2 = "t2";
        e.productionHost = "prod";
        e.cdnHost = "cdn";
        e.developBase = "dev";
        e.releaseBase = "rel";
        e.reviewBase = "rev";
        e.intranetBase = "int";
        e.productBase = "pro";
        e.channelBase = "ch/9";
        e.packageRoot = "pkg";
        e.packageA = "A";
        e.packageB = "B";
        e.appVersion = "1.0.5";
    }
    void TearDown() override {
        DataManager::ResetToDefaults();
        log->Uninstall();
        engine::Log::SetStderrEnabled(true);
    }
    std::shared_ptr<engine::LogCapture> log;
};

TEST_F(DataManagerTest, EndpointTableFollowsTheConnectType) {
    struct Row {
        CT type;
        const char *ws, *feedback, *err, *patches, *hot, *cdn, *apk;
    };
    // Release is mixed: its socket and error addresses use the production host, while feedback
    // goes to the first test host over plain http. Develop and Product take package A, Release
    // package B. An empty string means the type has no such address, and a value outside the
    // enumeration yields empty strings throughout instead of failing.
    const Row rows[] = {
        {CT::Develop, "ws://t1/dev", "http://t1/dev/feedback", "http://t1/dev/exception",
         "http://t1/ch/9/patches", "https://prod/pkg/A", "https://cdn/pkg/A", "v1.0.5D"},
        {CT::Release, "wss://prod/rel", "http://t1/rel/feedback", "http://prod/rel/exception", "",
         "https://prod/pkg/B", "https://cdn/pkg/B", "v1.0.5R"},
        {CT::Review, "ws://t1/rev", "http://t1/rev/feedback", "http://t1/rev/exception", "", "", "",
         "v1.0.5S"},
        {CT::Intranet, "ws://t2:8080/int", "http://t2/int/feedback", "http://t2/int/exception", "", "", "",
         "v1.0.5I"},
        {CT::Product, "wss://prod/pro", "https://prod/pro/feedback", "https://prod/pro/exception",
         "https://prod/ch/9/patches", "https://prod/pkg/A", "https://cdn/pkg/A", "v1.0.5"},
        {static_cast<CT>(9), "", "", "", "", "", "", ""},
    };
    for (const Row& r : rows) {
        // The addresses are worked out from the current type at the time of the call, so assigning
        // it is enough and nothing has to be rebuilt between rows.
        DataManager::CurConnectType = r.type;
        SCOPED_TRACE(static_cast<int>(r.type));
        EXPECT_EQ(DataManager::WebSocketUrl(), r.ws);
        EXPECT_EQ(DataManager::FeedbackUrl(), r.feedback);
        EXPECT_EQ(DataManager::ErrCollectUrl(), r.err);
        EXPECT_EQ(DataManager::PatchesUrl(), r.patches);
        EXPECT_EQ(DataManager::HotPackageUrl(), r.hot);
        EXPECT_EQ(DataManager::CdnPackageUrl(), r.cdn);
        EXPECT_EQ(DataManager::ApkVersion(), r.apk);
    }
    DataManager::CurConnectType = CT::Develop;
    // The version argument is the one passed in, while apkver comes from appVersion in the
    // endpoint table. The report address below is the same patches address without a query.
    EXPECT_EQ(HotLoadManager::GetPatchesUrl("1.0.4"), "http://t1/ch/9/patches?version=1.0.4&apkver=1.0.5");
    EXPECT_EQ(HotLoadManager::GetReportUrl(), "http://t1/ch/9/patches");
    DataManager::CurConnectType = CT::Release;
    // Release has no patches address, so only the query string is left; the function does not
    // signal this in any other way.
    EXPECT_EQ(HotLoadManager::GetPatchesUrl("1.0.4"), "?version=1.0.4&apkver=1.0.5");
}

TEST_F(DataManagerTest, AGameServerHostOfItsOwnTakesTheGameServersAddressesOnly) {
    // The override replaces testHost1 in the socket, feedback and error addresses but leaves the
    // patches address and the stored testHost1 alone. Addresses built on another host keep it: the
    // Release socket stays on production and the Intranet socket on testHost2.
    DataManager::endpoints().gameServerHost = "game:9";
    DataManager::CurConnectType = CT::Develop;
    EXPECT_EQ(DataManager::WebSocketUrl(), "ws://game:9/dev");
    EXPECT_EQ(DataManager::FeedbackUrl(), "http://game:9/dev/feedback");
    EXPECT_EQ(DataManager::ErrCollectUrl(), "http://game:9/dev/exception");
    EXPECT_EQ(DataManager::PatchesUrl(), "http://t1/ch/9/patches");
    EXPECT_EQ(DataManager::endpoints().testHost1, "t1");
    DataManager::CurConnectType = CT::Release;
    EXPECT_EQ(DataManager::WebSocketUrl(), "wss://prod/rel");
    EXPECT_EQ(DataManager::FeedbackUrl(), "http://game:9/rel/feedback");
    DataManager::CurConnectType = CT::Intranet;
    EXPECT_EQ(DataManager::WebSocketUrl(), "ws://t2:8080/int");
}

TEST_F(DataManagerTest, BuildSettingsApplyWholeOrNotAtAllAndNeverEchoSecrets) {
    const std::string sign(64, 'a');
    ASSERT_TRUE(DataManager::ApplyBuildSettings(
        R"({"connectType":"Develop","useLocalRes":true,"testHost1":"127.0.0.1:9","appId_Test":77,"appSign_Test":")" +
            sign + R"("})",
        "settings.json"));
    EXPECT_EQ(DataManager::CurConnectType, CT::Develop);
    EXPECT_TRUE(DataManager::UseLocalRes);
    EXPECT_EQ(DataManager::appId_Test, 77u);
    EXPECT_EQ(DataManager::appSign_Test, sign);
    // The settings changed testHost1 in the endpoint table, so the patches address follows. The
    // channel part is still the one from SetUp, because members the settings leave out are not
    // touched.
    EXPECT_EQ(DataManager::PatchesUrl(), "http://127.0.0.1:9/ch/9/patches");

    const std::string leaked = "secret-not-hex";
    // The connect type is valid and stands before the bad signature, yet it must not take effect:
    // nothing may be assigned until the whole document has been checked.
    EXPECT_FALSE(DataManager::ApplyBuildSettings(
        R"({"connectType":"Release","appSign_Release":")" + leaked + R"("})", "settings.json"));
    EXPECT_EQ(DataManager::CurConnectType, CT::Develop) << "a bad member applies nothing";
    EXPECT_FALSE(DataManager::ApplyBuildSettings("{", "settings.json"));
    // Cut off inside a secret: the line names the place, not the text read.
    const std::string cutSecret(64, 'c');
    // The text is 81 bytes long, 17 up to the opening quote of the value and 64 of the value
    // itself, so the error is reported at byte 82, just past the end.
    EXPECT_FALSE(DataManager::ApplyBuildSettings(R"({"appSign_Test":")" + cutSecret, "settings.json"));
    EXPECT_TRUE(log->Contains("build settings settings.json: not JSON (syntax error at byte 82, at member "
                              "\"appSign_Test\"); defaults kept"))
        << ::testing::PrintToString(log->Texts());
    EXPECT_FALSE(DataManager::ApplyBuildSettings(R"({"appId_Test":1e400})", "settings.json"));
    EXPECT_TRUE(
        log->Contains("build settings settings.json: not JSON (number out of range at byte 19, at member "
                      "\"appId_Test\"); defaults kept"))
        << ::testing::PrintToString(log->Texts());
    // Out of range is refused, not truncated.
    EXPECT_FALSE(DataManager::ApplyBuildSettings(R"({"appId_Test":1099511627776})", "settings.json"));
    // Both numbers end in 32 zero bits, 2 to the 40th above and 2 to the 32nd here, so a cast to
    // 32 bits would quietly turn each into 0. The two checks below find the values of the first
    // successful call still in place.
    EXPECT_FALSE(DataManager::ApplyBuildSettings(R"({"connectType":4294967296})", "settings.json"));
    EXPECT_EQ(DataManager::appId_Test, 77u);
    EXPECT_EQ(DataManager::CurConnectType, CT::Develop);
    ::setenv("KESTREL_LIVE_APP_SIGN_RELEASE", std::string(64, 'b').c_str(), 1);
    ::setenv("KESTREL_LIVE_APP_SIGN_TEST", "also-secret", 1);
    // Environment values are applied even when the document is empty. They are judged one by one,
    // unlike the document's members: the malformed test signature is skipped and the earlier one
    // stays, while the release signature is taken and the call still succeeds.
    EXPECT_TRUE(DataManager::ApplyBuildSettings("{}", "settings.json"));
    ::unsetenv("KESTREL_LIVE_APP_SIGN_RELEASE");
    ::unsetenv("KESTREL_LIVE_APP_SIGN_TEST");
    EXPECT_EQ(DataManager::appSign_Release, std::string(64, 'b'));
    EXPECT_EQ(DataManager::appSign_Test, sign);
    // The capture is not cleared during this test, so this covers the lines of all the calls
    // above. Searching for the short run "cccc" also catches a message that quotes only part of
    // the cut-off value.
    for (const auto& line : log->Texts()) {
        EXPECT_EQ(line.find(leaked), std::string::npos) << line;
        EXPECT_EQ(line.find("also-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find(sign), std::string::npos) << line;
        EXPECT_EQ(line.find("cccc"), std::string::npos) << line;
        EXPECT_EQ(line.find("1e400"), std::string::npos) << line;
    }
    // The refusal names the member and the rule it broke but not the value. One occurrence is
    // expected, from the rejected document; the release value from the environment is well formed
    // and adds none.
    EXPECT_EQ(
        log->Count(
            "build settings settings.json: appSign_Release must be 64 hexadecimal digits; defaults kept"),
        1u)
        << ::testing::PrintToString(log->Texts());
}

TEST_F(DataManagerTest, ResetLiveDataClearsRoomAndRole) {
    // SetUp has already restored the defaults, so the members need other values first; otherwise
    // the checks would hold even if ResetLiveData did nothing.
    DataManager::roomId = "r";
    DataManager::streamId = "s";
    DataManager::PlayerType = 2;
    DataManager::ResetLiveData();
    EXPECT_EQ(DataManager::roomId, "");
    EXPECT_EQ(DataManager::streamId, "");
    EXPECT_EQ(DataManager::PlayerType, 0);
}

} // namespace
