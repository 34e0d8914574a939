#pragma once

#include <memory>

class QWidget;
class TVardelApplication;
class TrackWindowHost;

// The track window and the track list over the running application: commands
// 6002 and 6006 and the start-up open them through the view registry.
QWidget* OpenTrackWindow(TVardelApplication& app, bool listMode, int track);
// Also registers the track manager (6001).
void RegisterTrackWindows(TVardelApplication& app);
// The application as seen by a track window or the track manager.
std::unique_ptr<TrackWindowHost> MakeTrackWindowHost(TVardelApplication& app);
