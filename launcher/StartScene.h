// The start scene: the UI root with Main and the widgets it drives (start background,
// top bar with the version lines, copy progress display, loading screen with the
// download labels and slider, video mask, start popup).
//
//   Main* main = BuildStartScene();   // in the active scene; Main starts next frame
#pragma once

class Main;

Main* BuildStartScene();
