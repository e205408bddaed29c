// TxtMain: the template list of the work folder and its file "txtTemp.work" — one
// JSON object without whitespace, "len" then "temp0".."tempN", each with its columns
// "tit0".."titK" (see xmlTempListToJosn for the exact member order).
//
//   EditorMain::WORKURL = folder;
//   TxtMain::TEMPJSONLIST.clear();
//   TxtMain::readFile();                 // fills TEMPJSONLIST, logs what went wrong
//   TxtMain::TEMPJSONLIST.push_back(vo);
//   TxtMain::creatTxt();                 // writes it back
#pragma once

#include "engine/core/Math.h"
#include "tools/XMLTempVO.h"

#include <string>
#include <vector>

namespace CoolFramework {

class TxtMain {
public:
    static std::vector<XMLTempVO> TEMPJSONLIST;

    // The template file of the work folder (EditorMain::WORKURL).
    static std::string filePath();

    // Appends the templates of the work folder's file to TEMPJSONLIST and creates
    // its "xml" and "code" subfolders. Bad content stops reading with an error that
    // names the file; the templates read so far stay. Returns false then.
    static bool readFile();

    // Writes TEMPJSONLIST to the file. Refuses (error logged, false) when a template's
    // maps cannot be stored, or when the last readFile stopped early, since writing
    // would drop the templates it could not read. Names are stored as they are.
    static bool creatTxt();
    // Why the last creatTxt refused, in the scenes' words ("" when it wrote the file).
    static std::string lastWriteFault;

    // The file text for TEMPJSONLIST. Throws TableDataError for text that is not
    // UTF-8.
    static std::string xmlTempListToJosn();

    // The parsed templates of a file text; throws TableDataError (naming `source`)
    // at the first fault, after handing the templates before it to `out`.
    static void parseTemplates(const std::string& text, const std::string& source,
                               std::vector<XMLTempVO>& out);

    // Where template button i sits under the list node: nine per row, rows 40 apart.
    static engine::Vector3 btnLocalPosition(int i);

    // Whether the last readFile read the whole file (or found none).
    static bool readComplete() { return s_readComplete; }

private:
    static bool s_readComplete;
};

} // namespace CoolFramework
