// Main: the client's root component on the start scene's root object. It fits the start
// screen, shows the start popup and the two progress displays, and runs the launcher's
// chain of frame-stepped tasks: packaged-resource copy -> hot-fix load task -> patch
// check -> (download, report and unpack, check again)* -> hand-over of the hot-fix
// assembly image. After the hand-over it is the host's facade for hot-fix code.
//
// Scene references are assigned by whoever builds the scene (BuildStartScene does it
// for the start scene) and may be left empty; every write to them checks.
//
// Main is the client's composition root: its members are defined in this folder, one
// file per section (Main.cpp: lifecycle; MainPopUp.cpp: popup and progress displays;
// MainCopy.cpp: packaged copy; MainPatch.cpp: patch loop, which launcher/update's
// UpdateChain runs; MainHandOver.cpp; MainResources.cpp, MainNet.cpp, MainHotFix.cpp,
// MainFacade.cpp, MainAccount.cpp), and it calls the subsystems it serves. It hands itself to the hot-fix
// host as hot-fix code's facade (HotFixFacade), the object pool its loader and pool node, animation events
// its handler, and the game-server connection its receive handler and report runner.
//
// Driving it from the client (after the engine exists, before the first frame):
//
//   engine::Paths::Configure({persistent, packaged, data});
//       // persistent: "ABResources/" (resource root) and its "tempPath/" go below it;
//       // packaged: read-only folder holding "res/" (copied once), "manifest.json"
//       //   and "EndFile" (the first-start copy);
//       // data: the application data path; with usePackageArchive it is the zip
//       //   package itself, read as "jar:file://<data>!/assets/res/...".
//   DataManager::Apply(*ReadBuildSettings(path, error)); // e.g. {"connectType":"Develop",
//       //  "testHost1":"127.0.0.1:8088","channelBase":"ch/1111","appVersion":"1.0.0"}
//       //  -> patch list at http://127.0.0.1:8088/ch/1111/patches
//   Main::usePackageArchive = false;    // desktop: copy <packaged>/res as a tree
//   Main::StartHotFixRuntime();         // the IL runtime with the host API bound
//   Main::LoadAccountSettings();        // the desktop stand-in of the account SDKs
//   Main* main = BuildStartScene();     // launcher/StartScene.h: UI root + widgets + Main
//   engine.Run({.targetFps = 60});      // Main starts on the first frame
//
// Without the IL runtime started the chain runs copy -> patch loop -> reads
// "HotFix_Kestrel.dll" and stops with the log line "hot-fix runtime not installed: ...".
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "hotfix/HotFixFacade.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class RangedDownload;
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
class UpdateChain;
struct UpdateObserver;
} // namespace CoolFramework

class Main : public engine::Behaviour, public HotFixFacade {
public:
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
    std::shared_ptr<engine::Material> matGray;

    // Replaces the hot-fix load task that the packaged copy and an account login start;
    // suites of the launcher alone stop the chain there with it. Empty: LoadHotFixAssembly
    // when the IL runtime runs, else LauncherLoadStep.
    std::function<engine::Task(Main&)> hotFixLoadOverride;

    ~Main() override;

    // Popup and progress displays (MainPopUp.cpp).
    void showPopUp(const std::string& msg, bool needBtn);
    void onClosePopUp(engine::GameObject* clicked);
    void ShowProgressBar(bool isShow, const std::string& showString, float value);
    engine::Vector2 GetUIRootScale() const;
    void waitStart();
    // Fits the start background and the top panel to the screen.
    void FitStartScreen();

    // Packaged-resource copy (MainCopy.cpp).
    engine::Task CopyFile(std::string folder);
    engine::Task CopyFile_Android(std::string sources, std::string dest);
    // false when the copy failed (logged).
    bool CopyAllFile(const std::string& sources, const std::string& dest);
    engine::Task CopyFileFirst(std::string sources, std::string dest);
    engine::Task CopyFileWww(std::string filePath, std::string destPath, std::function<void()> endAction);

    // Patch check and download (MainPatch.cpp): the update chain's tasks, as it runs them.
    engine::Task VersionUpdateRequest(bool isInit);
    engine::Task DownLoadZip(bool isBreakpoint);
    // One attempt: the HEAD and ranged GET of each request, and the requests after each
    // cut, are chained by the network thread; the attempt logs and shows each request as
    // it sees it, at most one frame later.
    engine::Task BreakpointResume(std::string loadPath, std::string savePath, bool isTimeout,
                                  bool isBreakpoint);
    void setVer();
    void SaveTempVersion();
    static void DeletePatchFile(const std::string& directory);
    // The download's watch: when it began (real seconds), the last progress (Unix
    // seconds, 0: not watched), the watchdog's frame count and limit, the running download
    // (its HEADs, ranged GETs and cuts, chained by the network thread).
    float t() const;
    int64_t _downTime() const;
    int32_t _frameIndex() const;
    int32_t _waitTime() const;
    std::shared_ptr<engine::RangedDownload> Request() const;

    // Report and unpack (MainPatch.cpp), hand-over (MainHandOver.cpp).
    engine::Task Report(int64_t downloadTime);
    engine::Task UnZip(std::string zipFile, std::string targetDirectory);
    // With the build setting patchPublicKey: fetches "<loadPath>.sig", checks the
    // publisher's signature of the archive at that version, then unpacks; a missing or
    // wrong signature discards the archive and its resume record and stops patching.
    engine::Task VerifyPatch(std::string loadPath, std::string savePath, std::string version);
    // Reads the hot-fix assembly from the resource root and hands it to the runtime.
    void HandOver();

    // The hot-fix load step without the IL runtime: version lines, first-start copy and the
    // patch check; the hand-over then stops.
    engine::Task LauncherLoadStep();

    // Hands this Main to the subsystems it serves: the object pool creates, parks and
    // releases through its loader and pool node, animation events reach its handler,
    // and the hot-fix host takes it as hot-fix code's facade; the loaders and live video
    // get their settings (HandDownSettings). Its start does this once it is the instance;
    // its destruction undoes it.
    void BindToSubsystems();
    // The update settings' parts the resource loaders and live video take (MainSettings.cpp).
    static void HandDownSettings();

    // Behaviour.
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void Awake() override;

    // Sections below belong to the subsystems that build on Main; each keeps its own.

    // ---- Resources (MainResources.cpp) ----
    // The facade's loads through resLoader, made on first use.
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
    void ReleaseResLoader() override;
    // ---- end Resources ----

    // ---- Account (MainAccount.cpp) ----
    // The account SDK callbacks, delivered by the Java side by method name with one text to
    // the object carrying Main (registered when Main wakes).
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
    // Reads the desktop stand-in's settings of the account SDKs (nothing on Android).
    static void LoadAccountSettings();
    // ---- end Account ----

    // ---- Net (MainNet.cpp) ----
    // The facade of the game-server connection. gameWebSocket is created at the hot-fix
    // entry (CreateGameWebSocket); before that both members log an error and do nothing.
    // Forwards to gameWebSocket->WebSocketInit: (re)connects, returns at once.
    void initWebSocket(const std::string& address, std::function<void()> connected,
                       std::function<void()> disconnected);
    // Starts gameWebSocket's send task for the bytes as a frame-stepped task of Main.
    void sendMsg(std::vector<uint8_t> bytes);
    // Makes gameWebSocket: the hot-fix host's message handler as its receive handler, Main as
    // the runner of its exception report, the report address, the versions as its "Cli-Ver"
    // text, the debug console.
    void CreateGameWebSocket();
    // ---- end Net ----

    // ---- Hot-fix (MainHotFix.cpp, MainFacade.cpp) ----
    // Loading and entering the hot-fix assembly, the forwarders into it and the facade
    // members hot-fix code calls.

    // Binds the host API for hot-fix code and starts the IL runtime (the debugger agent
    // listens on 127.0.0.1:56000 only when KESTREL_MONO_DEBUGGER asks). Once per process,
    // before Main starts; from then on Main loads hot-fix code.
    static void StartHotFixRuntime();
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
    // Loads the shader-variant collection and warms it up; a missing one is skipped.
    void WarmUpShaders();

    // HotFixFacade: what hot-fix code reaches through the managed Main.
    engine::Component* HostComponent() override { return this; }
    engine::Object* Reference(const std::string& name) override;
    engine::Camera* BaseCamera() override;
    engine::Object* LoadAsset(AssetKind kind, const std::string& address) override;
    engine::GameObject* InstantiateTemplate(const std::string& address) override;
    GameWebSocket* GameSocket() override { return gameWebSocket.get(); }
    bool ConnectGameServer(const std::string& address, std::function<void()> connected,
                           std::function<void()> disconnected) override;
    bool SendToGameServer(std::vector<uint8_t> bytes) override;
    bool SetOnApplicationPause(std::function<void(bool)> callback) override;
    void OnEntering() override;
    // ---- end Hot-fix ----

private:
    void StartHotFixLoad();
    // Reads version.json of the resource root into HotLoadManager::LocalVersion when it
    // exists; false (logged) when it cannot be read.
    bool ReadLocalVersion();
    // Once the update is over: the game server's address, when the settings name its host.
    void LogGameServer();
    void UnbindFromSubsystems();
    void OnCopyProgress();
    // The update chain of the settings and paths as they are now, reporting to the displays.
    std::shared_ptr<CoolFramework::UpdateChain> MakeUpdateChain();
    CoolFramework::UpdateObserver UpdateDisplays();
    // The running chain, or a new one.
    CoolFramework::UpdateChain& Chain();
    bool UpdateChainRunning() const;
    // Whether the assembly read for the hand-over (fs) is one the record lists.
    bool AssemblyIsTrusted();
    engine::Task CopyAgain();
    // Loads the assembly image and enters it: "" once init has completed, else why not.
    std::string EnterAssembly();
    engine::Task LoadAgain();

    std::shared_ptr<CoolFramework::UpdateChain> m_chain;
    bool m_recopied = false; // the packaged copy was redone once this run
    bool m_bound = false;
    int m_copied = 0;
    int m_copyTotal = 0;
};
