// The client's settings file as the one parser reads it: every refusal names the file and
// the member (never the text read), so a player can fix it.
#include "launcher/update/BuildSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using ::testing::HasSubstr;

struct SettingsCase {
    const char* json;
    const char* error; // empty: accepted
};

TEST(BuildSettings, RefusesWhatWouldSendTheClientAstrayAndNamesTheMember) {
    const std::string deep = R"({"connectType": )" + std::string(10'000, '[');
    const std::vector<SettingsCase> cases = {
        {deep.c_str(), "settings file s.json: not JSON (nested deeper than 256 levels at byte 272)"},
        {R"({"connectType": "Develop", "testHost1": "127.0.0.1:8000"})", ""},
        {R"({"connectType": 3, "testHost2": "intranet"})", ""},
        {R"({"connectType": "Product", "productionHost": "api.example"})", ""},
        {"not json", "settings file s.json: not JSON"},
        {"[1, 2]", "settings file s.json: expected a JSON object"},
        {R"({"testHost1": "127.0.0.1:8000"})", "settings file s.json: member \"connectType\" is missing"},
        {R"({"connectType": "Staging", "testHost1": "h"})",
         "settings file s.json: connectType \"Staging\" is not Develop, Release, Review, Intranet or "
         "Product"},
        {R"({"connectType": 7, "testHost1": "h"})", "connectType 7 is not"},
        {R"({"connectType": "Develop"})", "settings file s.json: member \"testHost1\" is missing "
                                          "(connectType Develop takes its servers from it)"},
        {R"({"connectType": "Develop", "testHost1": ""})", "member \"testHost1\" is missing"},
        {R"({"connectType": "Release", "testHost1": "h"})", "member \"productionHost\" is missing"},
        {R"({"connectType": "Develop", "testHost1": 8000})", "member \"testHost1\" must be a string"},
        {R"({"connectType": "Develop", "testHost1": "h", "useLocalRes": "yes"})",
         "member \"useLocalRes\" must be true or false"},
        {R"({"connectType": "Develop", "testHost1": "h", "appId_Test": -1})",
         "member \"appId_Test\" must be an unsigned number"},
        {R"({"connectType": "Develop", "testHost1": "h", "gameServerHost": null})",
         "member \"gameServerHost\" must be a string"},
        // Out of range or blank: refused, not truncated or taken as given.
        {R"({"connectType": 4294967296, "testHost1": "h"})", "connectType 4294967296 is not"},
        {R"({"connectType": "Develop", "testHost1": "h", "appId_Test": 1099511627776})",
         "member \"appId_Test\" must be an unsigned number up to 4294967295"},
        {R"({"connectType": "Develop", "testHost1": "h", "appId_Release": 4294967295})", ""},
        {R"({"connectType": "Develop", "testHost1": "   "})",
         "member \"testHost1\" must be a host name without blanks"},
        {R"({"connectType": "Develop", "testHost1": "h", "gameServerHost": "a b:1"})",
         "member \"gameServerHost\" must be a host name without blanks"},
        // A time-out of zero would be a request that may wait for ever.
        {R"({"connectType": "Develop", "testHost1": "h", "updateStallTimeout": 0})",
         "member \"updateStallTimeout\" must be a number of seconds from 1 to 3600"},
        {R"({"connectType": "Develop", "testHost1": "h", "updateConnectTimeout": "10"})",
         "member \"updateConnectTimeout\" must be a number of seconds from 1 to 3600"},
        {R"({"connectType": "Develop", "testHost1": "h", "updateConnectTimeout": 3601})",
         "member \"updateConnectTimeout\" must be a number of seconds from 1 to 3600"},
        // The secrets and the key are checked in the same reading, never echoed.
        {R"({"connectType": "Develop", "testHost1": "h", "appSign_Test": "0123"})",
         "settings file s.json: appSign_Test must be 64 hexadecimal digits"},
        {R"({"connectType": "Develop", "testHost1": "h", "patchPublicKey": "AAAA"})",
         "settings file s.json: patchPublicKey is not a patch public key: "},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto settings = CheckBuildSettings(c.json, "s.json", error);
        if (!*c.error) {
            EXPECT_TRUE(settings.has_value()) << c.json << ": " << error;
            continue;
        }
        EXPECT_FALSE(settings.has_value()) << c.json;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.json;
    }
}

TEST(BuildSettings, AFileCutInsideASecretNamesThePlaceNotTheText) {
    const std::string secret(64, 'a');
    const std::string cut = R"({"connectType": "Develop", "testHost1": "h", "appSign_Test": ")" + secret;
    std::string error;
    EXPECT_FALSE(CheckBuildSettings(cut, "s.json", error));
    EXPECT_THAT(error, HasSubstr("settings file s.json: not JSON (syntax error at byte"));
    EXPECT_THAT(error, HasSubstr("at member \"appSign_Test\""));
    EXPECT_EQ(error.find("aaaa"), std::string::npos) << error;
}

TEST(BuildSettings, ReadsTheValuesOverTheDefaultsAndTheGameServerHostApart) {
    std::string error;
    const std::string sign(64, 'a');
    const std::string json = R"({"connectType": "Develop", "testHost1": "127.0.0.1:1", "gameServerHost": )"
                             R"("127.0.0.1:2", "useLocalRes": true, "appId_Test": 7, "appSign_Test": ")" +
                             sign + R"("})";
    const auto s = CheckBuildSettings(json, "s.json", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->connectType, DataManager::ConnectType::Develop);
    EXPECT_EQ(s->endpoints.testHost1, "127.0.0.1:1");
    EXPECT_EQ(s->endpoints.gameServerHost, "127.0.0.1:2");
    EXPECT_TRUE(s->useLocalRes);
    EXPECT_EQ(s->appId_Test, 7u);
    EXPECT_EQ(s->appSign_Test, sign);
    EXPECT_EQ(s->endpoints.channelBase, DataManager::Endpoints{}.channelBase) << "left out: the default";
    EXPECT_EQ(s->updateConnectTimeout, 10u);
    EXPECT_EQ(s->updateStallTimeout, 30u);
    const auto timed = CheckBuildSettings(
        R"({"connectType": "Develop", "testHost1": "h", "updateConnectTimeout": 4, "updateStallTimeout": 12})",
        "s.json", error);
    ASSERT_TRUE(timed) << error;
    EXPECT_EQ(timed->updateConnectTimeout, 4u);
    EXPECT_EQ(timed->updateStallTimeout, 12u);
}

TEST(BuildSettings, OneTableNamesTheConnectTypes) {
    for (const auto type : {DataManager::ConnectType::Develop, DataManager::ConnectType::Release,
                            DataManager::ConnectType::Review, DataManager::ConnectType::Intranet,
                            DataManager::ConnectType::Product}) {
        std::string error;
        const std::string name(ConnectTypeName(type));
        EXPECT_EQ(ConnectTypeNamed(name), type) << name;
        const auto byNumber =
            CheckBuildSettings(R"({"connectType": )" + std::to_string(static_cast<int>(type)) +
                                   R"(, "testHost1": "a", "testHost2": "b", "productionHost": "c"})",
                               "s.json", error);
        ASSERT_TRUE(byNumber) << error;
        EXPECT_EQ(byNumber->connectType, type);
    }
    EXPECT_EQ(ConnectTypeNamed("develop"), std::nullopt);
    EXPECT_EQ(ConnectTypeName(static_cast<DataManager::ConnectType>(9)), "");
}

TEST(BuildSettings, AFileThatCannotBeReadIsNamed) {
    std::string error;
    EXPECT_FALSE(ReadBuildSettings("/nonexistent/kestrel/settings.json", error));
    EXPECT_EQ(error,
              "settings file /nonexistent/kestrel/settings.json: cannot be read (No such file or directory)");
}

} // namespace
