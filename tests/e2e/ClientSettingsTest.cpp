// The client's command line and the check of its settings file: every refusal names
// the file and the member, so a player can fix it.
#include "apps/kestrel/ClientOptions.h"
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

TEST(ClientSettings, RefusesWhatWouldSendTheClientAstrayAndNamesTheMember) {
    const std::vector<SettingsCase> cases = {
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

TEST(ClientSettings, AFileCutInsideASecretNamesThePlaceNotTheText) {
    const std::string secret(64, 'a');
    const std::string cut = R"({"connectType": "Develop", "testHost1": "h", "appSign_Test": ")" + secret;
    std::string error;
    EXPECT_FALSE(CheckBuildSettings(cut, "s.json", error));
    EXPECT_THAT(error, HasSubstr("settings file s.json: not JSON (syntax error at byte"));
    EXPECT_THAT(error, HasSubstr("at member \"appSign_Test\""));
    EXPECT_EQ(error.find("aaaa"), std::string::npos) << error;
}

TEST(ClientSettings, ReadsTheValuesOverTheDefaultsAndTheGameServerHostApart) {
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
}

TEST(ClientSettings, OneTableNamesTheConnectTypes) {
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

TEST(ClientSettings, AFileThatCannotBeReadIsNamed) {
    std::string error;
    EXPECT_FALSE(ReadBuildSettings("/nonexistent/kestrel/settings.json", error));
    EXPECT_EQ(error,
              "settings file /nonexistent/kestrel/settings.json: cannot be read (No such file or directory)");
}

std::optional<ClientOptions> Parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "kestrel");
    return ParseClientOptions(static_cast<int>(args.size()), args.data(), error);
}

TEST(ClientOptions, ReadsEveryFlag) {
    std::string error;
    const auto o = Parse({"--settings", "s.json", "--data", "d", "--packaged", "p", "--headless", "--frames",
                          "600", "--fps", "30", "--screen", "1080x1920", "--screenshot", "shot.png",
                          "--frame-dump", "f.txt", "--quit-on-log", "HotFix_Main.init"},
                         error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->settingsFile, "s.json");
    EXPECT_EQ(o->persistentData, "d");
    EXPECT_EQ(o->packagedDir, "p");
    EXPECT_EQ(o->display, ClientOptions::Display::Headless);
    EXPECT_EQ(o->frames, 600);
    EXPECT_EQ(o->fps, 30);
    EXPECT_EQ(o->width, 1080);
    EXPECT_EQ(o->height, 1920);
    EXPECT_EQ(o->screenshot, "shot.png");
    EXPECT_EQ(o->frameDump, "f.txt");
    EXPECT_EQ(o->quitOnLog, "HotFix_Main.init");

    const auto defaults = Parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->display, ClientOptions::Display::Auto);
    EXPECT_LT(defaults->frames, 0);
    EXPECT_EQ(Parse({"--window"}, error)->display, ClientOptions::Display::Window);
}

TEST(ClientOptions, RefusesBadValuesNamingTheFlag) {
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames takes a positive whole number, not \"0\""},
        {{"--frames", "1.5"}, "--frames takes a positive whole number, not \"1.5\""},
        {{"--fps", "fast"}, "--fps takes a positive number, not \"fast\""},
        {{"--screen", "720"}, "--screen takes WIDTHxHEIGHT, not \"720\""},
        {{"--screen", "720x1280x3"}, "--screen takes WIDTHxHEIGHT, not \"720x1280x3\""},
        {{"--settings", ""}, "--settings needs a non-empty value"},
        {{"--fullscreen"}, "unknown option --fullscreen"},
    };
    for (const auto& [args, message] : cases) {
        std::string error;
        EXPECT_FALSE(Parse(args, error)) << message;
        EXPECT_EQ(error, message);
    }
}

} // namespace
