/*
 * Collects a picture path and a cell width and hands them to the editor state once every check has
 * passed. The checks share one message, in which a later problem replaces an earlier one, and an
 * empty message means the input is good. The state is written before CreatePopEnd goes out, so its
 * receivers find the new values.
 */
#include "map/editor/CreatePop.h"

#include "map/Decimal.h"
#include "map/MapDataManager.h"
#include "map/editor/MapEditorView.h"
#include "map/editor/MapPicture.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "tools/dialogs/OpenFileDialog.h"
#include "ui/MsgManager.h"

#include <fmt/format.h>

#include <filesystem>

namespace Map {

void CreatePop::OnEnable() {
    if (pathLabel)
        pathLabel->SetText("");
    if (widthInput)
        widthInput->SetValue("60");
    if (bgSelectBtn)
        bgSelectBtn->onClick = [this] { OnBgSelectClicked(); };
    if (cancelBtn)
        cancelBtn->onClick = [this] { CloseSelf(); };
    if (sureBtn)
        sureBtn->onClick = [this] { OnSureClicked(); };
}

void CreatePop::OnBgSelectClicked() {
    bgFilePath = CoolFramework::OpenFileDialog::OpenFile(engine::Paths::PersistentDataPath(), "png_jpg");
    if (pathLabel)
        pathLabel->SetText(bgFilePath);
}

bool CreatePop::OnSureClicked() {
    const std::string text = widthInput ? widthInput->Value() : "";
    const std::optional<int> width = Decimal::Parse(text);
    // Text that is not a number ends here without a toast, while an empty field goes on and gets
    // the width message.
    if (!text.empty() && !width)
        return false;
    std::string message;
    if (!width || *width < minWidth || *width > maxWidth)
        message = fmt::format("方块的宽度不得小于{}且不得大于{}", minWidth, maxWidth);
    std::error_code ec;
    if (bgFilePath.empty() || !std::filesystem::is_regular_file(bgFilePath, ec))
        message = "未选择背景图";
    if (message.empty()) {
        // A picture that cannot be used is refused here, while the current map is untouched.
        try {
            // Called only for the exception it may throw; the loaded picture is dropped.
            MapPicture::Load(bgFilePath);
        } catch (const MapPictureError& e) {
            message = e.what();
        }
    }
    if (!message.empty()) {
        MapEditorView::ShowToast(message);
        return false;
    }
    MapDataManager& state = MapDataManager::Instance();
    // The empty message proves that width holds a value, so it can be dereferenced. The height is
    // half of it, rounded down: 60 gives 30, and so does 61.
    state.SetGridWidth(*width);
    state.SetGridHeight(*width / 2);
    state.BgFilePath = bgFilePath;
    MsgManager::Instance().Send(MsgName::CreatePopEnd);
    CloseSelf();
    return true;
}

} // namespace Map
