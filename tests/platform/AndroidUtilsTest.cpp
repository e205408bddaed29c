// AndroidUtils over the desktop stand-in for the Java side: the four requests with their
// log lines, the channel id read from its file, and the masking of tokens.
#include "platform/AndroidUtils.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/DesktopAccountSdk.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using CoolFramework::AndroidUtils;
using CoolFramework::DesktopAccountSdk;
using ::testing::ElementsAre;

namespace {

class AndroidUtilsTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        Open();
        DesktopAccountSdk::Instance().Reset();
        // cidFilePath is static and outlives the test, so its value is saved here and put back in
        // TearDown; otherwise later tests would read from a deleted folder.
        savedPath = AndroidUtils::cidFilePath;
        // The variable takes precedence over cidFilePath. It is cleared before and after, so that
        // neither the calling shell nor an earlier test decides which file is read.
        unsetenv("KESTREL_CID_FILE");
    }
    void TearDown() override {
        AndroidUtils::cidFilePath = savedPath;
        unsetenv("KESTREL_CID_FILE");
        DesktopAccountSdk::Instance().Reset();
        EngineFixture::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text) {
        const auto path = (dir / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed out. Binary mode keeps the bytes exactly as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string P(const std::string& msg) const { return AndroidUtils::PlatformPrefix() + msg; }

    kestrel::test::TempDir dir{"kestrel-cid"};
    std::string savedPath;
};

TEST_F(AndroidUtilsTest, EachRequestCallsItsMethodOnANewPlayerActivity) {
    AndroidUtils::LoginPlumeSDK();
    AndroidUtils::LoginOutPlumeSDK();
    AndroidUtils::LogigWRENSDK();
    AndroidUtils::LogoutWRENSDK();
    EXPECT_THAT(DesktopAccountSdk::Instance().Requests(),
                ElementsAre("sendLoginMessage", "sendLoginOutMessage", "onLoginBtnClicked",
                            "onSwitchAccountBtnClicked"));
    EXPECT_THAT(log->Texts(), ElementsAre(P("LoginPlumeSDK"), P("LoginOutPlumeSDK")))
        << "the second publisher's requests write no line";
}

TEST_F(AndroidUtilsTest, TheChannelIdIsTheFileTextBeforeTheFirstComma) {
    // Without a comma the whole text is the id, and a leading comma gives an empty one. The byte
    // order mark is a literal of its own because a hex escape takes in all hex digits after it:
    // "\xBF77" would be read as one escape.
    const struct {
        std::string file, cid;
    } cases[] = {{"1234,abc", "1234"},
                 {"1234", "1234"},
                 {"\xEF\xBB\xBF"
                  "77,x,y",
                  "77"},
                 {",abc", ""},
                 {"", ""},
                 {"渠道9,abc", "渠道9"}};
    for (const auto& c : cases) {
        log->Clear();
        AndroidUtils::cidFilePath = Write("cid", c.file);
        EXPECT_EQ(AndroidUtils::GetCid(), c.cid) << c.file;
        // rfind with position 0 is a prefix test. The mark's three bytes are dropped before
        // logging, so the data line shows the text without them.
        const std::string text = c.file.rfind("\xEF\xBB\xBF", 0) == 0 ? c.file.substr(3) : c.file;
        EXPECT_THAT(log->Texts(),
                    ElementsAre(P("获取 cid 文件:" + AndroidUtils::cidFilePath),
                                P("获取 com.kestrel.plume-cid 数据:" + text), P("获取 cid:" + c.cid)));
    }
}

TEST_F(AndroidUtilsTest, AMissingChannelIdFileFailsToTheCallerAndTheEnvironmentNamesTheFile) {
    // With the variable unset and the field untouched, the default path comes back.
    EXPECT_EQ(AndroidUtils::CidFilePath(), "/sdcard/hmcp-apkinfos/com.kestrel.plume-cid");
    AndroidUtils::cidFilePath = (dir / "absent").string();
    try {
        AndroidUtils::GetCid();
        FAIL() << "expected CidFileNotFound";
    } catch (const CoolFramework::CidFileNotFound& e) {
        EXPECT_EQ(std::string(e.what()), "Could not find file \"" + AndroidUtils::cidFilePath + "\"");
    }
    // The path is logged before the file is opened, so a failed read leaves that line and no data
    // or id line.
    EXPECT_EQ(log->Texts().size(), 1u) << "only the first line";

    // cidFilePath still names the absent file here, so reading 555 proves that the variable wins.
    setenv("KESTREL_CID_FILE", Write("env-cid", "555,zz").c_str(), 1);
    EXPECT_EQ(AndroidUtils::GetCid(), "555");
}

TEST(AndroidUtilsMaskTest, TokensAreMaskedInJsonTextsValidOrNot) {
    EXPECT_EQ(AndroidUtils::MaskSecret(""), "");
    // Five characters are hidden entirely, while the 20-character value keeps its last four.
    EXPECT_EQ(AndroidUtils::MaskSecret("short"), "****");
    EXPECT_EQ(AndroidUtils::MaskSecret("0123456789abcdefWXYZ"), "****WXYZ");
    // The value is found in the text without parsing it. An escaped quote does not end it, nested
    // tokens are masked too, an unclosed value runs to the end of the text, and a number is left
    // as it is.
    const struct {
        std::string in, out;
    } cases[] = {
        {R"({"userId":"42","token":"0123456789abcdefWXYZ"})", R"({"userId":"42","token":"****WXYZ"})"},
        {R"({"token" : "ab\"cd"})", R"({"token" : "****"})"},
        {R"({"token":"t1","x":{"token":"t2"}})", R"({"token":"****","x":{"token":"****"}})"},
        {R"(not json "token":"secret-but-broken)", R"(not json "token":"****oken)"},
        {R"({"token":5})", R"({"token":5})"},
        {R"({"userId":"42"})", R"({"userId":"42"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AndroidUtils::MaskTokenInJson(c.in), c.out) << c.in;
}

TEST(AndroidUtilsMaskTest, AVeryLongTokenIsMaskedLikeAShortOne) {
    // A megabyte of token: a backtracking matcher would overflow the stack on it.
    const std::string token(1 << 20, 'a');
    // The escaped quote stands just before "zzzz". A scan that stopped there would leave those
    // four characters outside the mask; the expected text shows them as the tail of the value. The
    // second check has no closing quote at all.
    EXPECT_EQ(AndroidUtils::MaskTokenInJson(R"({"token":")" + token + "\\\"zzzz\"}"),
              R"({"token":"****zzzz"})");
    EXPECT_EQ(AndroidUtils::MaskTokenInJson(R"({"token":")" + token), R"({"token":"****aaaa)");
}

} // namespace
