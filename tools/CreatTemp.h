// CreatTemp: saving a template from the template editor, and the C# model class
// generated for it in "/code/" + tempName + ".cs" of the work folder.
#pragma once

#include "tools/XMLTempVO.h"

#include <string>

namespace CoolFramework {

class CreatTemp {
public:
    // Name of the template being edited; "" for a new template.
    static std::string TEMPNAME;

    // The model class text: namespace HotFix_Kestrel.models.vo, one public field per
    // column with its description as a line comment.
    static std::string codeText(const XMLTempVO& vo);
    // "/code/" + tempName + ".cs" of the work folder.
    static std::string codePath(const XMLTempVO& vo);
    // Writes the model class (creating the "code" folder); false with the error
    // logged when it cannot.
    static bool writeCode(const XMLTempVO& vo);

    // Saves vo: over the first template named TEMPNAME when isChange, else appended;
    // then the template list is written and, for isCreatCode 1, the model class. A
    // template that cannot be stored is refused with the error logged and nothing
    // changed (false).
    static bool saveTemplate(const XMLTempVO& vo, bool isChange);
    // Why the last saveTemplate refused the template, in the scenes' words ("" when it
    // did not, or when what failed was only logged).
    static std::string lastRefusal;

    // What removing column old of table tempName (changed nullptr) or changing it to
    // changed does to the rows of its file: "" when no row holds a value there (or the
    // change keeps name and type); otherwise the question to ask first, naming how many
    // rows lose their values or, for a new type, hold values and how many of them do
    // not fit it.
    static std::string columnChangeQuestion(const std::string& tempName, const TitleVO& old,
                                            const TitleVO* changed);
};

} // namespace CoolFramework
