#pragma once

// Command numbers of menus, accelerators and tool bars. They are the numbers the
// program's windows route and enable; icons are named after them.
namespace Cmd {
// File
constexpr int FileOpen = 1000;
constexpr int FileNew = 1001;
constexpr int FileSave = 1002;
constexpr int FileSaveAs = 1003;
constexpr int FileImportSmf = 1004;
constexpr int FileExportSmf = 1005;
constexpr int FileExportWrd = 1006;
constexpr int FileAddTracks = 1007;
constexpr int HistoryFirst = 20000; // 20000 + n opens history entry n
constexpr int HistoryLast = 20009;
constexpr int Exit = 24310;

// Edit
constexpr int Undo = 24321;
constexpr int Cut = 24322;
constexpr int Copy = 24323;
constexpr int Paste = 24324;
constexpr int Delete = 24325;
constexpr int Redo = 24326;       // puts back what the last undo took away
constexpr int DeleteShift = 4001; // "削除(Erase)": delete and close the gap
constexpr int InsertPaste = 4003;
constexpr int Quantize = 4005;
constexpr int InsertBlank = 4008;
constexpr int LumpChange = 4100;
constexpr int Transpose = 4106;
constexpr int OctaveUp = 4107;
constexpr int OctaveDown = 4108;
constexpr int SelectAll = 4200;
constexpr int Properties = 4201;
constexpr int FileInfo = 4301;
constexpr int Conductor = 4302;

// Insert
constexpr int InsertControl = 3001;
constexpr int InsertProgram = 3002;
constexpr int InsertNote = 3003;
constexpr int InsertLyric = 3004;
constexpr int InsertExclusive = 3005;
constexpr int InsertComment = 3006;
constexpr int InsertWrdPage = 3007;
constexpr int InsertWrdAdvance = 3008;
constexpr int InsertPlugin = 3011;
constexpr int InsertDrumTemplate = 3012;
constexpr int InsertFilterTemplate = 3013;
constexpr int InsertPartEqTemplate = 3014;

// View
constexpr int ViewTrackManager = 6001;
constexpr int ViewTrackWindow = 6002;
constexpr int ViewMonitor = 6003;
constexpr int ViewNone6004 = 6004; // handled, does nothing
constexpr int ViewTrackList = 6006;

// The track menu of the track list and the track manager
constexpr int TrackInsert = 10100; // "新しいトラックを挿入(&I)"
constexpr int TrackOpen = 10106;   // "開く(&O)": a track window on the track

// Play
constexpr int PlayStop = 5000;
constexpr int PlayToggle = 5003; // the F9 toggle, always enabled
constexpr int Record = 5004;
constexpr int PlayNone5005 = 5005; // handled, does nothing
constexpr int PlayAtRow = 5006;    // the event list: the player to the cursor row
constexpr int Rewind = 5007;
constexpr int PlayLoop = 5008;
constexpr int LocateCursor = 5009;
constexpr int MeasureStart = 5010;
constexpr int MeasurePrevious = 5011;
constexpr int MeasureNext = 5012;
constexpr int PlayFromTop = 5020;
constexpr int PlayResume = 5021;
constexpr int PlayPause = 5022;
constexpr int StepRecord = 5200;
constexpr int Solo = 10009;
constexpr int UnmuteAll = 10014;

// Window (the MDI client's own commands)
constexpr int WindowCascade = 24361;
constexpr int WindowTileSideBySide = 24362;
constexpr int WindowTileStacked = 24363;
constexpr int WindowCloseAll = 24365;

// Settings
constexpr int Setup = 2000;
constexpr int SetupNone2002 = 2002; // handled, does nothing
constexpr int SetupNone2003 = 2003; // Ctrl+M; handled, does nothing
constexpr int ReloadModules = 2004;
constexpr int ReleaseMidiPorts = 2005;
constexpr int ReinitMidiPorts = 2006;

// Help
constexpr int About = 7001;
constexpr int Help = 7002;

// Track window
constexpr int TrackRangeMode = 10001;
constexpr int TrackDrawMode = 10002;
constexpr int TrackEraseMode = 10003;
constexpr int TrackEventList = 10004;
constexpr int TrackPrevious = 10005;
constexpr int TrackNext = 10007;
constexpr int TrackMute = 10008;
constexpr int TrackProperties = 10015;
constexpr int TrackGrid = 10030;
constexpr int TrackLengthGrid = 10031;
constexpr int CurveFreehand = 10040;
constexpr int CurveLine = 10041;
constexpr int CurveRoot = 10042;
constexpr int CurveSquare = 10043;
constexpr int CurveRandom = 10044;
constexpr int ZoomIn = 10200;
constexpr int ZoomOut = 10201;
constexpr int Zoom24 = 10202;
constexpr int Zoom12 = 10203;
constexpr int Zoom6 = 10204;
constexpr int ExclusiveReceive = 10220;
constexpr int FollowPlayback = 10221;
constexpr int DisplayFilter = 10300;
constexpr int PageRight = 10600;
constexpr int PageLeft = 10601;
constexpr int PageUp = 10602;
constexpr int PageDown = 10603;
} // namespace Cmd
