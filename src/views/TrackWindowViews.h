#pragma once

class QWidget;
class TVardelApplication;

// The track window and the track list over the running application: commands
// 6002 and 6006 and the start-up open them through the view registry.
QWidget* OpenTrackWindow(TVardelApplication& app, bool listMode, int track);
void RegisterTrackWindows(TVardelApplication& app);
