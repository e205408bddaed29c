// The start scene: a UI root (UIRoot, panel, UI camera) with Main on its child "Main"
// and the widgets Main drives (start background, top bar with the version lines, copy
// progress display, loading screen with the download labels and slider, video mask,
// start popup), every scene reference of Main assigned.
//
//   Main* main = BuildStartScene();   // in the active scene; Main starts next frame
#pragma once

class Main;

Main* BuildStartScene();
