// Main: the client's root component on the start scene's root object. It fits the start
// screen, shows the start popup and the two progress displays, and runs the launcher's
// chain of frame-stepped tasks: packaged-resource copy -> hot-fix load task -> patch
// check -> (download, report and unpack, check again)* -> hand-over of the hot-fix
// assembly image. After the hand-over it is the host's facade for hot-fix code.
//
// Scene references are assigned by whoever builds the scene (BuildStartScene does it
// for the start scene) and may be left empty; every write to them checks.
//
// The stages that belong to other subsystems plug in through Main::hooks(): the hot-fix
// load task, the hand-over of the assembly image, the object-pool reset and the
// live-video shutdown.
//
// Driving it from the client (after the engine exists, before the first frame):
//
//   engine::Paths::Configure({persistent, packaged, data});
//       // persistent: "ABResources/" (resource root) and its "tempPath/" go below it;
//       // packaged: read-only folder holding "res/" (copied once), "manifest.json"
//       //   and "EndFile" (the first-start copy);
//       // data: the application data path; with usePackageArchive it is the zip
//       //   package itself, read as "jar:file://<data>!/assets/res/...".
//   DataManager::LoadBuildSettings();   // $KESTREL_BUILD_SETTINGS, else
//                                       // <data>/build_settings.json; e.g.
//       // {"connectType":"Develop","testHost1":"127.0.0.1:8088","channelBase":"ch/1111",
//       //  "appVersion":"1.0.0"} -> patch list at http://127.0.0.1:8088/ch/1111/patches
//   Main::usePackageArchive = false;    // desktop: copy <packaged>/res as a tree
//   (install the other sections: hot-fix host, live video, account bridge)
//   Main* main = BuildStartScene();     // launcher/StartScene.h: UI root + widgets + Main
//   engine.Run({.targetFps = 60});      // Main starts on the first frame
//
// Without a hot-fix runtime installed the chain runs copy -> patch loop -> reads
// "HotFix_Kestrel.dll" and stops with the log line "hot-fix runtime not installed: ...".
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/net/WebRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
class Camera;
class Material;
class UILabel;
class UISprite;
class UIProgressBar;
namespace mono {
class Domain;
}
} // namespace engine

// Resources: asset types of Main's resource operations (resources/MainResources.cpp
// defines them when this macro is present).
#define KESTREL_MAIN_RESOURCE_OPS 1
namespace engine {
class Prefab;
class Sprite;
class Texture2D;
class SkeletonDataAsset;
class AnimationClip;
class AudioClip;
} // namespace engine

class GameWebSocket;
namespace CoolFramework {
class ResLoader;
}

class Main : public engine::Behaviour {
public:
    // The points where other subsystems take over. Unset hooks are skipped (the
    // hand-over logs that it stops).
    struct Hooks {
        // The hot-fix load task, started when the packaged-resource copy ends. When
        // unset, Main runs its own update step (version lines, first-start copy, patch
        // check) and stops at the hand-over.
        std::function<engine::Task(Main&)> loadHotFixAssembly;
        // Loads fs (and p) into the interpreter, registers and enters.
        std::function<void(Main&)> loadAssemblyImage;
        // Clears the pool table of the object pool.
        std::function<void()> clearObjectPool;
        // Destroys the live-video engine.
        std::function<void()> destroyLiveVideo;
    };
    static Hooks& hooks();

    // Where the packaged resources come from: the zip-packed package (Android) or the
    // packaged resources directory.
    static inline bool usePackageArchive = false;

    static inline Main* instance = nullptr;
    static Main* Instance() { return instance; }

    std::vector<uint8_t> fs; // image of the hot-fix assembly being loaded
    std::vector<uint8_t> p;  // image of its symbol file, or empty
    std::shared_ptr<GameWebSocket> gameWebSocket;
    std::shared_ptr<CoolFramework::ResLoader> resLoader;
    engine::Ref<engine::GameObject> baseCamera;
    engine::Ref<engine::Camera> combatCamera, skillCamera;
    engine::Ref<engine::Transform> ObjectPool, GlobalVolume, GlobalVolumeCombat, CombatRoot;
    engine::Ref<engine::GameObject> PopUpGo;
    engine::Ref<engine::UILabel> PopUpLabel;
    engine::Ref<engine::GameObject> PopUpBtn;
    engine::Ref<engine::GameObject> videoMask;
    engine::Ref<engine::GameObject> startBack;
    engine::Ref<engine::GameObject> loadingUI;
    engine::Ref<engine::GameObject> topPanel;
    engine::Ref<engine::UILabel> banbenLab;
    engine::Ref<engine::UILabel> localVerLabel;
    engine::Ref<engine::UILabel> desLabel;
    engine::Ref<engine::UILabel> progressLabel;
    engine::Ref<engine::UIProgressBar> progressBar;
    engine::Ref<engine::UILabel> speed;
    engine::Ref<engine::UILabel> inPregressLab;
    engine::Ref<engine::GameObject> Progress;
    engine::Ref<engine::UISprite> ProgressBar;
    engine::Ref<engine::UILabel> ProgressText;
    std::shared_ptr<engine::mono::Domain> appdomain;
    std::function<void(bool)> onApplicationPause;
    float t = 0;
    int64_t _downTime = 0;
    int32_t _frameIndex = 0;
    int32_t _waitTime = 30;
    std::shared_ptr<engine::WebRequest> Request;
    std::shared_ptr<engine::Material> matGray;

    ~Main() override;

    // Popup and progress displays.
    void showPopUp(const std::string& msg, bool needBtn);
    void onClosePopUp(engine::GameObject* clicked);
    void ShowProgressBar(bool isShow, const std::string& showString, float value);
    engine::Vector2 GetUIRootScale() const;
    void waitStart();
    // Fits the start background and the top panel to the screen.
    void FitStartScreen();

    // Packaged-resource copy.
    engine::Task CopyFile(std::string folder);
    engine::Task CopyFile_Android(std::string sources, std::string dest);
    // false when the copy failed (logged).
    bool CopyAllFile(const std::string& sources, const std::string& dest);
    engine::Task CopyFileFirst(std::string sources, std::string dest);
    engine::Task CopyFileWww(std::string filePath, std::string destPath, std::function<void()> endAction);

    // Patch check and download.
    engine::Task VersionUpdateRequest(bool isInit);
    engine::Task DownLoadZip(bool isBreakpoint);
    // `head`: a HEAD of loadPath already under way (the previous cut's), else one is sent.
    engine::Task BreakpointResume(std::string loadPath, std::string savePath, bool isTimeout,
                                  bool isBreakpoint, std::shared_ptr<engine::WebRequest> head = nullptr);
    void setVer();
    void SaveTempVersion();
    static void DeletePatchFile(const std::string& directory);

    // Report, unpack and hand-over.
    engine::Task Report(int64_t downloadTime);
    engine::Task UnZip(std::string zipFile, std::string targetDirectory);
    // Reads the hot-fix assembly from the resource root and hands it to the runtime.
    void HandOver();

    // The default hot-fix load step when no runtime is installed.
    engine::Task LauncherLoadStep();

    // The running download attempt (tests and the watchdog read it).
    const engine::TaskHandle& DownloadAttempt() const { return m_attempt; }

    // Behaviour.
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Sections below belong to the subsystems that build on Main; each keeps its own.

    // ---- Resources ----
    // The facade's loads through resLoader, made on first use (resources/MainResources.cpp,
    // library kestrel_resources_facade). Linking these members also installs the pool
    // and development-setting hooks (MainResources::InstallMainHooks).
    engine::Prefab* ResLoad(const std::string& address);
    engine::Sprite* ResSpriteLoad(const std::string& address);
    engine::Texture2D* ResTextureLoad(const std::string& address);
    engine::SkeletonDataAsset* ResSkeletonLoad(const std::string& address);
    engine::AnimationClip* ResAnimationLoad(const std::string& address);
    engine::AudioClip* ResAudioClipLoad(const std::string& address);
    // A copy of the template at world (x, y, z), no rotation, under parent keeping that
    // position, local scale 1; nullptr (logged) when the template is missing.
    engine::GameObject* CreateGO(const std::string& address, engine::Transform* parent, float x, float y,
                                 float z);
    void DestroyGO(engine::GameObject* go);
    // Releases everything loaded through resLoader and drops it.
    void ReleaseResLoader();
    // ---- end Resources ----

    // ---- LiveVideo ----
    // Makes the application quit destroy the live-video engine (hooks().destroyLiveVideo;
    // livevideo/MainLiveVideo.cpp, library kestrel_livevideo_main). Linking that library's
    // member installs it too.
    static void InstallLiveVideo();
    // ---- end LiveVideo ----

    // ---- Account ----
    // The account SDK callbacks, delivered by the Java side by method name with one text to
    // the object carrying Main (platform/MainAccount.cpp, library kestrel_platform_main).
    // A login report that is not a JSON object, or whose known member is not a string,
    // throws CoolFramework::LoginReportError at that point: what was stored before stays and
    // the later steps (hot-fix call, load task) do not run.
    void onPlumeSdkLoginSuccess(const std::string& userId);
    void onPlumeSdkLoginFail(const std::string& msg);
    void onSDKLoginSuccess(const std::string& report);
    void onSDKLoginFail(const std::string& msg);
    void onLog(const std::string& text);
    void onWRENSDKLoginSuccess(const std::string& report);
    void SetWrenData(const std::string& report);
    void onWRENSDKLoginFail(const std::string& msg);
    void onWRENLogout();
    // Makes the callbacks above reachable by SendMessage on this component (idempotent).
    void RegisterAccountCallbacks();
    // Routes the Java side's messages to Main's callbacks and reads the desktop stand-in's
    // settings. Linking that library's members installs it too.
    static void InstallAccountBridge();
    // ---- end Account ----

    // ---- Net ----
    // The facade of the game-server connection (net/MainNet.cpp, library kestrel_gamenet).
    // gameWebSocket is created at the hot-fix entry with recMsgHandler (Hot-fix section)
    // as its receive callback; before that both members log an error and do nothing.
    // Forwards to gameWebSocket->WebSocketInit: (re)connects, returns at once.
    void initWebSocket(const std::string& address, std::function<void()> connected,
                       std::function<void()> disconnected);
    // Starts gameWebSocket's send task for the bytes as a frame-stepped task of Main.
    void sendMsg(std::vector<uint8_t> bytes);
    // ---- end Net ----

    // ---- Hot-fix ----
    // Loading and entering the hot-fix assembly, the forwarders into it and the facade
    // members hot-fix code calls (hotfix/MainHotFix.cpp and hotfix/MainFacade.cpp,
    // library kestrel_hotfix_main).

    // Starts the IL runtime, plugs the hot-fix load task and the hand-over into hooks()
    // and binds the host API for hot-fix code. Once per process, before Main starts.
    static void InstallHotFixHost();
    // Frame-stepped: a fresh domain into appdomain, then the patch loop (which hands the
    // assembly over through LoadAssemblyImage) or, in development mode, the load of the
    // assembly and its symbols from the development folder.
    engine::Task LoadHotFixAssembly();
    // Loads fs (with p as symbols when not empty), registers and enters. Throws
    // engine::mono::LoadError for a bad image: the calling task ends with it.
    void LoadAssemblyImage();
    void InitializeInterpreter();
    void SetupAddComponentRedirection();
    void SetupGetComponentRedirection();
    // The hot-fix entry: shader warm-up, the game-server connection, "init".
    void OnHotFixLoaded();
    // Forwarders into HotFix_Kestrel.HotFix_Main; missing methods do nothing.
    void recMsgHandler(std::vector<uint8_t> bytes);
    void ZegoZBLoginRoom();
    void ZegoGZLoginRoom();
    // Frame-stepped: waits for a debugger, then 1 second, then OnHotFixLoaded.
    engine::Task WaitForDebug();
    // Facade: runs the task on Main for as long as Main lives.
    engine::TaskHandle DoFrameTask(engine::Task task);
    // Puts the camera first in baseCamera's overlay stack.
    void AddCamera(engine::Camera* camera);
    void CopyStringToZTB(const std::string& text);
    // Calls hot-fix "AnimationEventLogic" with the text.
    void onAnimationEventHandler(const std::string& text);
    // ---- end Hot-fix ----

private:
    void StartHotFixLoad();
    // Stops the running attempt and starts a new one.
    void StartAttempt(std::string loadPath, std::string savePath, bool isTimeout, bool isBreakpoint,
                      std::shared_ptr<engine::WebRequest> head = nullptr);
    void Watchdog();
    void OnCopyProgress();

    engine::TaskHandle m_attempt;
    int m_copied = 0;
    int m_copyTotal = 0;
};
