// ScriptedDialogs: file and folder choosers that answer from a prepared list, for tests
// and scripted runs. Each request takes the next answer ("" stands for a cancelled
// dialog; an exhausted list answers "") and is kept in Requests. A question is answered
// yes by the answer "yes" only, and kept in Questions.
//
//   auto dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
//   dialogs->Answers.push_back("/pictures/forest.png");
//   CoolFramework::FileDialogs::Install(dialogs);
#pragma once

#include "tools/dialogs/FileDialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace CoolFramework {

class ScriptedDialogs : public FileDialogs {
public:
    std::deque<std::string> Answers;
    std::vector<FileRequest> Requests; // folder requests are kept with the title only
    std::vector<std::string> Questions;

    ScriptedDialogs() = default;
    explicit ScriptedDialogs(std::deque<std::string> answers) : Answers(std::move(answers)) {}
    // One answer per line of the file; throws std::runtime_error naming the file when it
    // cannot be read.
    static std::deque<std::string> ReadAnswers(const std::string& path);

    std::string OpenFile(const FileRequest& request) override;
    std::string PickFolder(const std::string& title) override;
    bool Confirm(const std::string& title, const std::string& question) override;

private:
    std::string Next();
};

} // namespace CoolFramework
