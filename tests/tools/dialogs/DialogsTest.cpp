// The file choosers' interface: the pattern text and log lines of the map editor's
// chooser, the scripted answers, and the argument vectors zenity is started with.
#include "tests/support/TempDir.h"
#include "tools/dialogs/FileDialogs.h"
#include "tools/dialogs/OpenFileDialog.h"
#include "tools/dialogs/ScriptedDialogs.h"
#include "tools/dialogs/ZenityDialogs.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace CoolFramework;

namespace {

// Extensions are joined with '_' in the type text, and each pattern brings its own leading
// semicolon. Empty pieces are skipped, so "png__jpg_" gives the same text as "png_jpg".
TEST(OpenFileDialogTest, PatternTextHasOneSemicolonPatternPerExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"json", ";*.json"}, {"png_jpg", ";*.png;*.jpg"}, {"", ""}, {"png__jpg_", ";*.png;*.jpg"}};
    for (const auto& [type, pattern] : cases)
        EXPECT_EQ(OpenFileDialog::PatternText(type), pattern) << type;
}

TEST(OpenFileDialogTest, AsksTheInstalledDialogsAndLogsFilterAndAnswer) {
    auto log = engine::LogCapture::Install();
    // Answers are taken from the front, one per question. An empty answer stands for cancelling,
    // and a used-up queue gives the same result, so the third call below needs no entry.
    auto dialogs = std::make_shared<ScriptedDialogs>(std::deque<std::string>{"/maps/12.json", ""});
    FileDialogs::Install(dialogs);
    EXPECT_EQ(OpenFileDialog::OpenFile("/maps/", "json"), "/maps/12.json");
    EXPECT_EQ(OpenFileDialog::OpenFile("/maps/", "json"), "") << "cancelled";
    EXPECT_EQ(OpenFileDialog::OpenFile("/maps/", "json"), "") << "no answer left";
    ASSERT_EQ(dialogs->Requests.size(), 3u);
    EXPECT_EQ(dialogs->Requests[0].title, "选择地图");
    EXPECT_EQ(dialogs->Requests[0].initialDir, "/maps/") << "POSIX paths stay as they are";
    EXPECT_EQ(dialogs->Requests[0].filterName, "json");
    EXPECT_EQ(dialogs->Requests[0].patterns, std::vector<std::string>{"*.json"});
    // The backslash and the 0 are two ordinary characters in the log line, not a NUL. The count of
    // 3 shows that the filter is logged on every call, cancelled or not.
    EXPECT_EQ(log->Count("json\\0;*.json"), 3u);
    EXPECT_TRUE(log->Contains("/maps/12.json"));

    // The test keeps its own pointer to the installed object, so it can refill the answers without
    // installing again.
    dialogs->Answers = {"/work/tables"};
    EXPECT_EQ(LocalDialog::BrowseForFolder(), "/work/tables");
    EXPECT_EQ(dialogs->Requests.back().title, "选择工作文件夹");
    // The installed chooser is shared by the static calls, so the scripted one has to be taken out
    // before the test ends.
    FileDialogs::Install(nullptr);
    log->Uninstall();
}

// A carriage return before the newline is removed, an empty line is kept as a cancelled question,
// and the newline at the end of the file adds no further answer. That makes three answers from
// this text. A missing file throws instead of passing for an empty script.
TEST(ScriptedDialogsTest, AnswersComeFromTheLinesOfAFile) {
    const kestrel::test::TempDir dir("kestrel-dialogs");
    const std::string path = (dir / "answers.txt").string();
    std::ofstream(path) << "/a/bg.png\r\n\n/a/1.json\n";
    EXPECT_EQ(ScriptedDialogs::ReadAnswers(path), (std::deque<std::string>{"/a/bg.png", "", "/a/1.json"}));
    std::remove(path.c_str());
    EXPECT_THROW(ScriptedDialogs::ReadAnswers(path), std::runtime_error);
}

// The initial folder is passed with a slash at its end: "/data/Map" gains one, while a path that
// already has it gets no second. The filter is the name, a bar and the patterns separated by
// spaces, all in one argument.
TEST(ZenityDialogsTest, StartsZenityWithAnArgumentVector) {
    ZenityDialogs zenity;
    EXPECT_EQ(zenity.OpenFileArguments({.title = "选择地图",
                                        .initialDir = "/data/Map",
                                        .filterName = "png_jpg",
                                        .patterns = {"*.png", "*.jpg"}}),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=选择地图",
                                        "--filename=/data/Map/", "--file-filter=png_jpg | *.png *.jpg"}));
    // A folder name with spaces or quotes stays one argument; nothing goes through a shell.
    EXPECT_EQ(zenity.OpenFileArguments({.title = "t", .initialDir = "/a b/'x'/"})[3], "--filename=/a b/'x'/");
    EXPECT_EQ(
        zenity.PickFolderArguments("选择工作文件夹"),
        (std::vector<std::string>{"zenity", "--file-selection", "--directory", "--title=选择工作文件夹"}));
}

TEST(ZenityDialogsTest, AChooserThatCannotRunOrFailsAnswersEmpty) {
    auto log = engine::LogCapture::Install();
    // The constructor argument replaces the program to start, so a name that is not on PATH brings
    // about the failure. The caller gets the same empty answer as after cancelling; only the log
    // tells the two apart.
    ZenityDialogs missing("kestrel-no-such-chooser");
    EXPECT_EQ(missing.OpenFile({.title = "选择地图"}), "");
    EXPECT_TRUE(
        log->Contains("file chooser not started: kestrel-no-such-chooser: No such file or directory"));
    // What the chooser prints counts only when it ends well.
    EXPECT_EQ(ZenityDialogs::RunForLine({"sh", "-c", "echo /a/b.json; exit 1"}), std::nullopt);
    // The newline that echo prints is not part of the answer.
    EXPECT_EQ(ZenityDialogs::RunForLine({"sh", "-c", "echo /a/b.json"}),
              std::optional<std::string>("/a/b.json"));
    log->Uninstall();
}

// A question is yes only when the dialog says so: exit status 0, or the scripted "yes".
TEST(ZenityDialogsTest, AQuestionIsYesOnlyWhenTheDialogEndsWell) {
    EXPECT_EQ(ZenityDialogs().ConfirmArguments("删除行", "删除 “a”？"),
              (std::vector<std::string>{"zenity", "--question", "--no-markup", "--title=删除行",
                                        "--text=删除 “a”？"}));
    auto log = engine::LogCapture::Install();
    // The standard programs true and false ignore their arguments and exit with 0 and 1, so they
    // stand in for a user's yes and no without opening a window.
    EXPECT_TRUE(ZenityDialogs("true").Confirm("t", "q"));
    EXPECT_FALSE(ZenityDialogs("false").Confirm("t", "q"));
    EXPECT_FALSE(ZenityDialogs("kestrel-no-such-chooser").Confirm("t", "q"));
    log->Uninstall();

    ScriptedDialogs scripted({"yes", "no", "", "YES"});
    // Initialisers in braces are evaluated from left to right, so the questions take the answers
    // in the order written. As function arguments their order would not be fixed.
    const std::vector<bool> answers{scripted.Confirm("t", "q1"), scripted.Confirm("t", "q2"),
                                    scripted.Confirm("t", "q3"), scripted.Confirm("t", "q4"),
                                    scripted.Confirm("t", "q5")};
    // Only the exact text "yes" counts, so "YES" is a no. The fifth question finds no answer left
    // and is also a no, but it is still recorded in Questions.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(scripted.Questions, (std::vector<std::string>{"q1", "q2", "q3", "q4", "q5"}));
}

} // namespace
