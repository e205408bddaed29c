/*
 * Plays back prepared answers: each request is recorded first and then takes the front of one
 * queue shared by files, folders and questions, so answers must stand in the order of the calls.
 */
#include "tools/dialogs/ScriptedDialogs.h"

#include <fstream>
#include <stdexcept>

namespace CoolFramework {

std::deque<std::string> ScriptedDialogs::ReadAnswers(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("dialog answers " + path + ": cannot be read");
    std::deque<std::string> answers;
    for (std::string line; std::getline(in, line);) {
        // Without this a file with CRLF line ends would give "yes\r", which Confirm takes as no. A
        // blank line stays as an empty answer.
        if (line.ends_with('\r'))
            line.pop_back();
        answers.push_back(line);
    }
    return answers;
}

std::string ScriptedDialogs::Next() {
    if (Answers.empty())
        return "";
    std::string answer = std::move(Answers.front());
    Answers.pop_front();
    return answer;
}

std::string ScriptedDialogs::OpenFile(const FileRequest& request) {
    Requests.push_back(request);
    return Next();
}

bool ScriptedDialogs::Confirm(const std::string&, const std::string& question) {
    Questions.push_back(question);
    return Next() == "yes";
}

std::string ScriptedDialogs::PickFolder(const std::string& title) {
    Requests.push_back({.title = title});
    return Next();
}

} // namespace CoolFramework
