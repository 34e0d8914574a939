#pragma once

class TVardelApplication;

// Makes the application show the realtime recording dialog for command 5004
// of the track windows (made on first use, kept for the run).
void RegisterRealtimeRecordingDialog(TVardelApplication& app);
