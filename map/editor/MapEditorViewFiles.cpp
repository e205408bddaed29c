// The view's file flows: a new map from a picture, opening a map file, saving under an
// id, and showing the map directory. Every check happens before the editor state is
// touched, so a refused file leaves the map being edited as it was.
#include "map/editor/MapEditorView.h"

#include "map/Decimal.h"
#include "map/MapDataManager.h"
#include "map/MapErrorText.h"
#include "map/MapFile.h"
#include "map/editor/CreatePop.h"
#include "map/editor/MapPicture.h"
#include "map/editor/SavePop.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/ui/UITexture.h"
#include "tools/dialogs/FileDialogs.h"
#include "tools/dialogs/OpenFileDialog.h"
#include "ui/UIManager.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <utility>

// POSIX leaves the declaration of environ to the program. OnOpenFileClicked hands it to
// posix_spawnp so that the child sees the same desktop session variables as the editor.
extern char** environ;

namespace Map {

// The save button's active state stands for "a map is shown". Code that hides the button makes
// this false, and ConfirmLeave then leaves without asking.
bool MapEditorView::HasUnsavedChanges() const {
    // The editor state outlives the view: a view that shows no map (a new editor scene
    // after 返回) has nothing to lose.
    return saveButton && saveButton->ActiveSelf() && MapEditHistory::Instance().Modified();
}

// leave may run before this returns or, when saving goes through the id popup, many frames later
// from OnSavePopEnd. It must not capture locals by reference.
void MapEditorView::ConfirmLeave(std::function<void()> leave) {
    if (!HasUnsavedChanges()) {
        leave();
        return;
    }
    const MapDataManager& state = MapDataManager::Instance();
    const std::string name = state.MainLevel >= 0 ? fmt::format("地图 {}", state.MainLevel) : "新地图";
    switch (CoolFramework::FileDialogs::Current().AskSave(
        "未保存的修改", fmt::format("{} 有未保存的修改，要先保存吗？", name))) {
    case CoolFramework::SaveChoice::Save:
        SaveThen(std::move(leave));
        return;
    case CoolFramework::SaveChoice::Discard:
        engine::Log::Info(name + " 的修改未保存");
        leave();
        return;
    case CoolFramework::SaveChoice::Cancel:
        return;
    case CoolFramework::SaveChoice::Unavailable:
        // Without the question nothing goes unsaved: the user saves first, then leaves.
        ShowToast(fmt::format("{} 有未保存的修改，无法显示询问窗口：请先保存（Ctrl+S）", name));
        return;
    }
}

void MapEditorView::OnCreateClicked() {
    ConfirmLeave([] {
        if (UIManager* manager = UIManager::Instance())
            manager->OpenUI<CreatePop>();
    });
}

// Reads the picture path from BgFilePath, which must be set before the call. Loading comes first
// because it is the step that can be refused; the current tables are replaced only after it.
void MapEditorView::OnCreatePopEnd() {
    MapDataManager& state = MapDataManager::Instance();
    std::shared_ptr<engine::Texture2D> texture;
    try {
        texture = MapPicture::Load(state.BgFilePath);
    } catch (const MapPictureError& e) {
        engine::Log::Error(e.what());
        ShowToast(e.what());
        return;
    }
    // -1 marks a map without an id: SaveThen then asks for one in the popup, and ConfirmLeave
    // calls the map 新地图.
    state.MainLevel = -1;
    state.SecondLevel = -1;
    // New tables are made instead of emptying the old ones. The view holds the grid table behind
    // its road nodes by weak_ptr, so another map has to be another object.
    state.GridDataDictionary = std::make_shared<GridDataTable>();
    state.RegionDataDictionary = std::make_shared<RegionDataTable>();
    TakePicture(std::move(texture));
    // The recorded steps belong to the previous map's cells and must not be undone on this one.
    MapEditHistory::Instance().Clear();
}

// Both callers put the new tables into MapDataManager first. The old items go before the picture
// changes, and InitMap comes last because it needs the new picture in bgTexture.
void MapEditorView::TakePicture(std::shared_ptr<engine::Texture2D> texture) {
    ClearAllItems();
    initUIStatus();
    if (bgTexture)
        bgTexture->SetMainTexture(std::move(texture));
    InitMap();
}

void MapEditorView::OnSaveClicked() {
    SaveThen(nullptr);
}

// Overwrites directly only when the map has an id and its file exists; otherwise the popup asks
// for the id. Either way OnSavePopEnd does the writing. A new call replaces what waited before, so
// a plain save (nullptr) drops an earlier leave.
void MapEditorView::SaveThen(std::function<void()> then) {
    m_afterSave = std::move(then);
    MapDataManager& state = MapDataManager::Instance();
    const std::string d = state.MapDictionary;
    // MainLevel 12 gives "12.json". The directory is joined by plain concatenation, so
    // MapDictionary has to end with a separator.
    const std::string f = fmt::format("{}.json", state.MainLevel);
    std::error_code ec;
    if (state.MainLevel == -1 || !std::filesystem::exists(d + f, ec)) {
        if (UIManager* manager = UIManager::Instance())
            manager->OpenUI<SavePop>();
        return;
    }
    engine::Log::Error("存在 " + d + "， " + f + " ！");
    OnSavePopEnd({state.MainLevel, state.SecondLevel});
}

void MapEditorView::OnSavePopEnd(SavePopData data) {
    MapDataManager& state = MapDataManager::Instance();
    const int previousMain = state.MainLevel, previousSecond = state.SecondLevel;
    try {
        state.SaveMapFile(data.MainLevel, data.SecondLevel);
    } catch (const std::exception& e) {
        // The map stays what it was: unsaved under its previous id.
        state.MainLevel = previousMain;
        state.SecondLevel = previousSecond;
        const std::string file = MapFile::JsonPath(state.MapDictionary, data.MainLevel);
        const std::string message = fmt::format("保存失败：{}：{}", file, MapErrorText(e, file));
        engine::Log::Error(message);
        ShowToast(message);
        // Without this, a later successful save would run a leave the user no longer expects.
        m_afterSave = nullptr;
        return;
    }
    mainLevel = data.MainLevel;
    secondLevel = data.SecondLevel;
    // Marked before the waiting action runs, so that HasUnsavedChanges is already false for it.
    MapEditHistory::Instance().MarkSaved();
    ShowToast("保存成功！");
    // The member is emptied before the call, since the action may itself start a save and store a
    // new one there.
    if (std::function<void()> then = std::exchange(m_afterSave, nullptr))
        then();
}

// Polled rather than notified: a popup that is missing or inactive counts as cancelled. The popup
// must therefore reach OnSavePopEnd before this next runs after it closes, or the waiting action
// is lost.
void MapEditorView::DropCancelledSave() {
    if (!m_afterSave)
        return;
    UIManager* manager = UIManager::Instance();
    const SavePop* pop = manager ? manager->GetPanel<SavePop>() : nullptr;
    if (!pop || !pop->gameObject()->ActiveSelf())
        m_afterSave = nullptr;
}

void MapEditorView::OnOpenClicked() {
    ConfirmLeave([this] {
        const std::string path =
            CoolFramework::OpenFileDialog::OpenFile(MapDataManager::Instance().MapDictionary, "json");
        if (!path.empty())
            OpenMap(path);
    });
}

// Everything that can be refused is read into locals first; MapDataManager is written only once
// the file, id, cell size and picture have all passed.
bool MapEditorView::OpenMap(const std::string& path) {
    auto refuse = [](const std::string& message) {
        engine::Log::Error(message);
        ShowToast(message);
        return false;
    };
    MapData map;
    try {
        map = MapFile::Read(path);
    } catch (const std::exception& e) {
        return refuse(fmt::format("地图文件 {} 无法打开：{}", path, MapErrorText(e, path)));
    }
    const std::string_view levelName = MapFile::LevelNameOf(path);
    engine::Log::Info(fmt::format("关卡名:{}", levelName));
    // The id comes from the file name: "12" gives 12, while text that is no number is refused.
    // Negative ids are refused too, as -1 means "no id yet".
    const std::optional<int> level = Decimal::Parse(levelName);
    if (!level || *level < 0)
        return refuse(fmt::format("地图文件 {} 无法打开：文件名不是地图ID", path));
    if (map.GridWidth <= 0 || map.GridHeight <= 0)
        return refuse(
            fmt::format("地图文件 {} 无法打开：方块大小 {}×{} 不可用", path, map.GridWidth, map.GridHeight));
    const std::string picture = MapFile::PicturePathOf(path);
    std::shared_ptr<engine::Texture2D> texture;
    try {
        texture = MapPicture::Load(picture);
    } catch (const MapPictureError& e) {
        return refuse(fmt::format("地图文件 {} 无法打开：{}", path, e.what()));
    }

    MapDataManager& state = MapDataManager::Instance();
    state.MainLevel = *level;
    state.BgFilePath = picture;
    state.SetGridWidth(map.GridWidth);
    state.SetGridHeight(map.GridHeight);
    state.GridDataDictionary = map.GridDataDictionary;
    state.RegionDataDictionary = map.RegionDataDictionary;
    loadTime = static_cast<float>(engine::Time::RealtimeSinceStartup());
    engine::Log::Info("------- BgFilePath:" + state.BgFilePath);
    TakePicture(std::move(texture));
    MapEditHistory::Instance().Clear();
    ShowTime("2创建各个子节点");
    return true;
}

void MapEditorView::OnOpenFileClicked() {
    // The desktop's file manager shows the folder; it is started, not waited for.
    const std::string dir = MapDataManager::Instance().MapDictionary;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<std::string> args{"xdg-open", dir};
    // The pointers refer into the strings of args, so args must stay unchanged until the spawn.
    // The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to /dev/null, which keeps the child's messages out of the
    // editor's terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The error number is the return value, not errno. POSIX also lets a failed start show up as
    // exit code 127, which then arrives through ReportOpenFolder.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        const std::string message = fmt::format("{} 无法打开：xdg-open 未安装", dir);
        engine::Log::Error(message);
        ShowToast(message);
        return;
    }
    engine::Log::Info("xdg-open " + dir);
    // Reaped in the background so no zombie is left; a failure (no file manager to show the
    // folder) is handed to the next frame, which names it in a toast.
    auto outcome = std::make_shared<std::atomic<int>>(kFolderPending);
    // A second click replaces this pointer, so only the latest launch is reported.
    m_openFolderOutcome = outcome;
    m_openFolderPath = dir;
    // The thread captures the pid and a shared outcome but not this, so it can outlive the view.
    std::thread([pid, outcome] {
        int status = 0;
        // waitpid blocks only this thread. Exit codes are 0 to 255, so the negative kFolderPending
        // and kFolderFailed (for instance a child killed by a signal) cannot be mistaken for one.
        const bool exited = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status);
        outcome->store(exited ? WEXITSTATUS(status) : kFolderFailed);
    }).detach();
}

void MapEditorView::ReportOpenFolder() {
    if (!m_openFolderOutcome)
        return;
    const int outcome = m_openFolderOutcome->load();
    if (outcome == kFolderPending)
        return;
    // Reset before the result is judged, so each launch gives at most one toast.
    m_openFolderOutcome.reset();
    if (outcome == 0)
        return;
    const std::string message = fmt::format("{} 无法打开：没有可用的文件管理器", m_openFolderPath);
    engine::Log::Error(message);
    ShowToast(message);
}

} // namespace Map
