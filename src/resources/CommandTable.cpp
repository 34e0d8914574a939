#include "resources/CommandTable.h"

#include <algorithm>
#include <cstdio>

#include "resources/CommandIds.h"

namespace {

// Hints whose texts belong to the track window's tool bar are its own; the rest
// describe the command in the status bar and name it in the tool tip.
const std::vector<CommandInfo> commands = {
    {Cmd::FileNew, "新規作成(&N)\tCtrl+N", "新しい曲を作成します\n新規作成"},
    {Cmd::FileOpen, "開く(&O)\tCtrl+O", "ファイルを開きます\n開く"},
    {Cmd::FileSave, "上書き保存(&S)", "曲を上書き保存します\n上書き保存"},
    {Cmd::FileSaveAs, "名前を付けて保存(&A)\tCtrl+Shift+S", "曲に名前を付けて保存します\n名前を付けて保存"},
    {Cmd::FileAddTracks, "トラック追加読み込み(&T)", "ファイルのトラックを曲の後ろに追加します\nトラック追加読み込み"},
    {Cmd::FileImportSmf, "SMFインポート...", "標準MIDIファイルを読み込みます\nSMFのインポート"},
    {Cmd::FileExportSmf, "標準MIDIファイル出力(&M)", "曲を標準MIDIファイルに出力します\n標準MIDIファイル出力"},
    {Cmd::FileExportWrd, "WRDを出力...", "WRDスクリプトを出力します\nWRDを出力"},
    {Cmd::Exit, "終了(&X)", "Vardelを終了します\n終了"},

    {Cmd::Undo, "元に戻す(&U)\tAlt+BkSp", "直前の編集を取り消します\n元に戻す"},
    {Cmd::Redo, "やり直し(&R)\tCtrl+Y", "元に戻した編集をやり直します\nやり直し"},
    {Cmd::Cut, "切り取り(&T)\tShift+Del", "選択範囲を切り取ってクリップボードに入れます\n切り取り"},
    {Cmd::Copy, "コピー(&C)\tCtrl+Ins", "選択範囲をクリップボードにコピーします\nコピー"},
    {Cmd::Paste, "貼り付け(&P)\tShift+Ins", "クリップボードの内容をカーソル位置に貼り付けます\n貼り付け"},
    {Cmd::InsertPaste, "挿入貼り付け(&I)", "クリップボードの内容をカーソル位置に挿入します\n挿入貼り付け"},
    {Cmd::Delete, "削除(Delete)(&D)\tDelete", "選択範囲のイベントを削除します\n削除"},
    {Cmd::DeleteShift, "削除(Erase)(&E)", "選択範囲を削除して後ろを詰めます\n削除(Erase)"},
    {Cmd::InsertBlank, "空白挿入(&I)", "選択範囲の長さの空白を挿入します\n空白挿入"},
    {Cmd::LumpChange, "一括変更(&L)", "選択範囲のイベントを一括変更します\n一括変更"},
    {Cmd::Transpose, "トランスポーズ(&R)", "選択範囲のノートを移調します\nトランスポーズ"},
    {Cmd::Quantize, "クォンタイズ(&Q)", "選択範囲のイベントをクォンタイズします\nクォンタイズ"},
    {Cmd::OctaveUp, "1 Octove増", "選択範囲のノートを1オクターブ上げます\n1 Octove増"},
    {Cmd::OctaveDown, "1 Octove減", "選択範囲のノートを1オクターブ下げます\n1 Octove減"},
    {Cmd::FileInfo, "ファイル情報設定...(&S)", "曲名・著作権・分解能を設定します\nファイル情報設定"},
    {Cmd::Conductor, "拍子／調性／マーク...(&D)", "拍子・調性・マークを設定します\n拍子／調性／マーク"},
    {Cmd::SelectAll, "すべて選択(&A)", "トラックのイベントをすべて選択します\nすべて選択"},
    {Cmd::Properties, "プロパティ(&R)", ""},

    {Cmd::InsertNote, "ノート(&N)", "ノートを挿入します\nノート"},
    {Cmd::InsertProgram, "プログラムチェンジ(&P)", "プログラムチェンジを挿入します\nプログラムチェンジ"},
    {Cmd::InsertControl, "コントロールチェンジ(&C)", "コントロールチェンジを挿入します\nコントロールチェンジ"},
    {Cmd::InsertExclusive, "エクスクルーシブ(&E)", "エクスクルーシブを挿入します\nエクスクルーシブ"},
    {Cmd::InsertLyric, "歌詞(&L)", "歌詞を挿入します\n歌詞"},
    {Cmd::InsertComment, "コメント(&T)", "コメントを挿入します\nコメント"},
    {Cmd::InsertPlugin, "プラグインデータ(&L)", "プラグインデータを挿入します\nプラグインデータ"},
    {Cmd::InsertDrumTemplate, "ドラムパラメータテンプレート(&D)",
        "ドラムパラメータのテンプレートを挿入します\nドラムパラメータテンプレート"},
    {Cmd::InsertFilterTemplate, "Filter,Vib,EGテンプレート(&F)",
        "Filter,Vib,EGのテンプレートを挿入します\nFilter,Vib,EGテンプレート"},
    {Cmd::InsertPartEqTemplate, "パートEQテンプレート(&Q)", "パートEQのテンプレートを挿入します\nパートEQテンプレート"},
    {Cmd::InsertWrdPage, "WRD:歌詞ページ開始", "WRDの歌詞ページ開始を挿入します\nWRD:歌詞ページ開始"},
    {Cmd::InsertWrdAdvance, "WRD:１文字進む", "WRDの１文字進むを挿入します\nWRD:１文字進む"},

    {Cmd::ViewTrackManager, "トラックマネージャ(&M)", "トラックマネージャを開きます\nトラックマネージャ"},
    {Cmd::ViewTrackWindow, "トラック(&T)", "トラックウィンドウを開きます\nトラック"},
    {Cmd::ViewMonitor, "演奏モニタ(&M)", "演奏モニタを開きます\n演奏モニタ"},
    {Cmd::ViewTrackList, "トラックリスト(&L)", "トラックリストを開きます\nトラックリスト"},
    {Cmd::ViewNone6004, "", ""},

    {Cmd::PlayStop, "演奏開始/停止(&P)\tF9", "演奏を開始または停止します\n演奏開始/停止"},
    {Cmd::PlayToggle, "", "演奏を開始または停止します\n演奏開始/停止"},
    {Cmd::Rewind, "巻き戻し(&R)\tShift+F11", "曲の先頭に戻ります\n巻き戻し"},
    {Cmd::Solo, "ソロ演奏(&S)", "このトラックだけを演奏します\nソロ演奏"},
    {Cmd::UnmuteAll, "全ミュート解除(&A)", "すべてのトラックのミュートを解除します\n全ミュート解除"},
    {Cmd::PlayLoop, "ループ演奏(&T)", "選択範囲をくり返し演奏します\nループ演奏"},
    {Cmd::Record, "", "リアルタイム録音をします\nリアルタイム録音"},
    {Cmd::LocateCursor, "", "カーソル位置から演奏します\nカーソル位置へ"},
    {Cmd::MeasureStart, "", "現在の小節の先頭に移動します\n小節の先頭"},
    {Cmd::MeasurePrevious, "", "前の小節の先頭に移動します\n前の小節"},
    {Cmd::MeasureNext, "", "次の小節の先頭に移動します\n次の小節"},
    {Cmd::PlayFromTop, "", "曲の先頭から演奏します\n先頭から演奏"},
    {Cmd::PlayResume, "", "演奏を開始します\n演奏開始"},
    {Cmd::PlayPause, "", "演奏を停止します\n演奏停止"},
    {Cmd::PlayNone5005, "", ""},
    {Cmd::StepRecord, "", "ステップ入力をします\nステップ入力"},

    {Cmd::WindowTileSideBySide, "横に並べて表示(&T)", "ウィンドウを横に並べて表示します\n横に並べて表示"},
    {Cmd::WindowTileStacked, "縦に並べて表示(&T)", "ウィンドウを縦に並べて表示します\n縦に並べて表示"},
    {Cmd::WindowCascade, "重ねて表示(&C)", "ウィンドウを重ねて表示します\n重ねて表示"},
    {Cmd::WindowCloseAll, "非表示(&H)", "すべてのウィンドウを閉じます\n非表示"},

    {Cmd::Setup, "環境設定...(&S)", "MIDIポートなどの環境を設定します\n環境設定"},
    {Cmd::SetupNone2002, "", ""},
    {Cmd::SetupNone2003, "", ""},
    {Cmd::ReloadModules, "設定ファイル等再読込", "モジュール定義ファイルを読み込み直します\n設定ファイル等再読込"},
    {Cmd::ReinitMidiPorts, "MIDIポート再初期化", "MIDIポートを設定どおりに開き直します\nMIDIポート再初期化"},
    {Cmd::ReleaseMidiPorts, "MIDIポート解放", "MIDIポートをすべて閉じます\nMIDIポート解放"},

    {Cmd::Help, "ヘルプ(&H)", "ヘルプを表示します\nヘルプ"},
    {Cmd::About, "バージョン情報(&A)", "バージョン情報を表示します\nバージョン情報"},

    {Cmd::TrackRangeMode, "", "カットアンドペーストのために範囲指定モードに入ります\n編集:範囲指定モード"},
    {Cmd::TrackDrawMode, "", "描画モードに入ります。\n編集:描画モード"},
    {Cmd::TrackEraseMode, "", "イベントの消去をします。\n編集:消去モード"},
    {Cmd::TrackEventList, "", ""},
    {Cmd::TrackPrevious, "", ""},
    {Cmd::TrackNext, "", ""},
    {Cmd::TrackMute, "", ""},
    {Cmd::TrackProperties, "", ""},
    {Cmd::TrackGrid, "", "イベントを配置するときに8/3にあわせられます\nグリッドあわせ"},
    {Cmd::TrackLengthGrid, "", ""},
    {Cmd::CurveFreehand, "", "フリーハンドでCCを配置\nCC:フリーハンド"},
    {Cmd::CurveLine, "", "直線でCCを配置\nCC:直線"},
    {Cmd::CurveRoot, "", "２次曲線でCCを配置\n２次曲線(root)"},
    {Cmd::CurveSquare, "", "２次曲線でCCを配置\n２次曲線(2次関数)"},
    {Cmd::CurveRandom, "", "ランダムにCCを配置\nランダム"},
    {Cmd::ZoomIn, "", ""},
    {Cmd::ZoomOut, "", ""},
    {Cmd::Zoom24, "", ""},
    {Cmd::Zoom12, "", ""},
    {Cmd::Zoom6, "", ""},
    {Cmd::ExclusiveReceive, "", ""},
    {Cmd::FollowPlayback, "", ""},
    {Cmd::DisplayFilter, "", ""},
    {Cmd::PageRight, "", ""},
    {Cmd::PageLeft, "", ""},
    {Cmd::PageUp, "", ""},
    {Cmd::PageDown, "", ""},
};

const std::vector<MenuPopup> mainMenu = {
    {"ファイル(&F)",
        {Cmd::FileNew, Cmd::FileOpen, Cmd::FileSave, Cmd::FileSaveAs, Cmd::FileAddTracks, 0, Cmd::FileExportSmf,
            Cmd::FileImportSmf, Cmd::FileExportWrd, 0, Cmd::Exit, 0}},
    {"編集(&E)",
        {Cmd::Undo, Cmd::Redo, 0, Cmd::Cut, Cmd::Copy, Cmd::Paste, Cmd::InsertPaste, 0, Cmd::Delete, Cmd::DeleteShift,
            Cmd::InsertBlank, 0, Cmd::LumpChange, Cmd::Transpose, Cmd::Quantize, Cmd::OctaveUp, Cmd::OctaveDown, 0,
            Cmd::FileInfo, Cmd::Conductor, 0, Cmd::SelectAll}},
    {"挿入(&I)",
        {Cmd::InsertNote, Cmd::InsertProgram, Cmd::InsertControl, Cmd::InsertExclusive, Cmd::InsertLyric,
            Cmd::InsertComment, Cmd::InsertPlugin, 0, Cmd::InsertDrumTemplate, Cmd::InsertFilterTemplate,
            Cmd::InsertPartEqTemplate, 0, Cmd::InsertWrdPage, Cmd::InsertWrdAdvance}},
    {"表示(&V)", {Cmd::ViewTrackManager, Cmd::ViewTrackWindow, Cmd::ViewMonitor, Cmd::ViewTrackList}},
    {"演奏(&P)", {Cmd::PlayStop, Cmd::Rewind, Cmd::Solo, Cmd::UnmuteAll, Cmd::PlayLoop}},
    {"ウィンドウ(&W)", {Cmd::WindowTileSideBySide, Cmd::WindowTileStacked, Cmd::WindowCascade, Cmd::WindowCloseAll}},
    {"設定(&S)", {Cmd::Setup, 0, Cmd::ReloadModules, Cmd::ReinitMidiPorts, Cmd::ReleaseMidiPorts}},
    {"ヘルプ(&H)", {Cmd::Help, 0, Cmd::About}},
};

const std::vector<Accelerator> accelerators = {
    {"Alt+Backspace", Cmd::Undo, false},
    {"Shift+Del", Cmd::Cut, false},
    {"Del", Cmd::Delete, false},
    {"Shift+Ins", Cmd::Paste, false},
    {"Ctrl+Ins", Cmd::Copy, false},
    {"Ctrl+C", Cmd::Copy, false},
    {"Ctrl+V", Cmd::Paste, false},
    {"Ctrl+L", Cmd::LumpChange, false},
    {"Ctrl+Q", Cmd::OctaveUp, false},
    {"Ctrl+A", Cmd::OctaveDown, true},
    {"Ctrl+M", Cmd::SetupNone2003, false},
    {"Ctrl+D", Cmd::PageRight, false},
    {"Ctrl+S", Cmd::PageLeft, false},
    {"Ctrl+E", Cmd::PageUp, false},
    {"Ctrl+X", Cmd::PageDown, false},
    {"Ctrl+R", Cmd::Record, false},
    {"Ctrl+F", Cmd::LocateCursor, false},
    // The keys of other desktop programs, beside the table's own.
    {"Ctrl+Z", Cmd::Undo, false},
    {"Ctrl+Y", Cmd::Redo, false},
    {"Ctrl+Shift+Z", Cmd::Redo, false},
    {"Ctrl+O", Cmd::FileOpen, false},
    {"Ctrl+N", Cmd::FileNew, false},
    {"Ctrl+Shift+S", Cmd::FileSaveAs, false},
};

const std::vector<ToolItem> toolBar = {
    {ToolItemKind::Button, Cmd::FileOpen},
    {ToolItemKind::Button, Cmd::FileSave},
    {ToolItemKind::Separator, 0},
    {ToolItemKind::Button, Cmd::Undo},
    {ToolItemKind::Button, Cmd::Redo},
    {ToolItemKind::Button, Cmd::Cut},
    {ToolItemKind::Button, Cmd::Copy},
    {ToolItemKind::Button, Cmd::Paste},
    {ToolItemKind::Separator, 0},
    {ToolItemKind::Button, Cmd::OctaveUp},
    {ToolItemKind::Button, Cmd::OctaveDown},
    {ToolItemKind::Button, Cmd::Quantize},
    {ToolItemKind::Separator, 0},
    {ToolItemKind::LocationGadget, 0},
    {ToolItemKind::Separator, 0},
    {ToolItemKind::BPMGadget, 0},
    {ToolItemKind::Separator, 0},
    {ToolItemKind::Button, Cmd::PlayLoop},
    {ToolItemKind::Button, Cmd::Rewind},
    {ToolItemKind::Button, Cmd::MeasurePrevious},
    {ToolItemKind::Button, Cmd::MeasureStart},
    {ToolItemKind::Button, Cmd::PlayStop},
    {ToolItemKind::Button, Cmd::MeasureNext},
};

} // namespace

const std::vector<CommandInfo>& AllCommands() { return commands; }

const CommandInfo* FindCommand(int id)
{
    auto it = std::find_if(commands.begin(), commands.end(), [id](const CommandInfo& c) { return c.id == id; });
    return it == commands.end() ? nullptr : &*it;
}

std::string HintStatusText(const CommandInfo& info)
{
    std::string hint = info.hint;
    return hint.substr(0, hint.find('\n'));
}

std::string HintToolTip(const CommandInfo& info)
{
    std::string hint = info.hint;
    size_t lineBreak = hint.find('\n');
    return lineBreak == std::string::npos ? std::string() : hint.substr(lineBreak + 1);
}

const std::vector<MenuPopup>& MainMenu() { return mainMenu; }

const std::vector<Accelerator>& AcceleratorTable() { return accelerators; }

const std::vector<ToolItem>& MainToolBar() { return toolBar; }

std::string IconPath(int command) { return ":/icons/" + std::to_string(command) + ".svg"; }

std::string HistoryItemText(int entry, const std::string& path)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "&%d", entry);
    return std::string(prefix) + "." + path;
}
