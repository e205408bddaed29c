// JMMain: the data-model bundler. Packs table files — gzip, then Base64 — into the
// dictionary of the generated hot-fix source file "XMLDataModle.cs" (class
// XMLDataModel), one source per frame, and offers the packing and unpacking of one
// entry as static operations.
//
//   auto* jm = go->AddComponent<JMMain>();
//   jm->jmVOList = {{"/work/xml/Hero.xml", "Hero"}};
//   jm->loadStart();          // runs as a frame-stepped task; okText "OK!" when written
#pragma once

#include "engine/core/Behaviour.h"
#include "tools/JMVO.h"
#include "tools/OrderedDic.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace CoolFramework {

class JMMain : public engine::Behaviour {
public:
    std::vector<JMVO> jmVOList;
    OrderedDic<std::string> xmlDic; // name -> packed text
    size_t index = 0;               // next source to pack
    std::string modelPath = defaultModelPath();

    // The status label: its text and whether it shows.
    std::string okText;
    bool okShown = false;
    // After each packed source: its position, the source, raw and packed sizes.
    std::function<void(size_t, const JMVO&, size_t, size_t)> onPacked;
    bool isDone = false;   // model file written
    bool isFailed = false; // a source could not be read or the model file not written
    std::string failText;  // why, in the scenes' words

    void Start() override;
    // The scene's button: points the designers at the editor menu they update with.
    void jmBtnHandler();
    // Packs every source of jmVOList from `index` on, one per frame, then writes the
    // model file. A source that cannot be read stops it with the error logged and
    // nothing written. Ignored while a packing is running.
    void loadStart();

    // "" for empty input, else Base64 (one line) of the gzip stream of the bytes.
    static std::string GZipCompressString(std::string_view rawString);
    // "" for empty input, else the bytes of the gzip stream inside the Base64 text.
    // Throws TableDataError for text that is not Base64 of a gzip stream.
    static std::string GZipDecompressString(std::string_view zippedString);
    static std::string GetStringByString(std::string_view Value) { return GZipDecompressString(Value); }

    // The model file text: one dictionary line per source name in list order, with
    // its packed text from `packed`. A name that occurs twice gets one line (its last
    // packed text), since a C# dictionary initialiser throws on a repeated key.
    static std::string modelText(const std::vector<JMVO>& sources, const OrderedDic<std::string>& packed);
    // The application data folder + "/../../HotFix_Kestrel/HotFix_Kestrel/models/XMLDataModle.cs".
    static std::string defaultModelPath();

private:
    engine::Task packTask();
    void writeModel();
    engine::TaskHandle m_task;
};

} // namespace CoolFramework
