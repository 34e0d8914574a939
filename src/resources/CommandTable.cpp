/*
 * Constant tables describe the program's commands and how the main menu, the shortcut keys and the
 * tool bar arrange them, and small functions give read access to them. The command number ties it
 * all together: the layout tables hold just numbers, and a caller turns a number into texts with
 * FindCommand, then splits the hint with HintStatusText and HintToolTip. The tables are
 * namespace-scope vectors filled during static initialization, so the functions that read them
 * must not be called from the initializers of globals in other source files. The texts are
 * Japanese source strings that also serve as translation keys, so editing one detaches it from its
 * existing translations.
 */
#include "resources/CommandTable.h"

#include <algorithm>
#include <cstdio>

#include "resources/CommandIds.h"

// Marks the texts for the translation tools; the Qt layer translates them in the
// context "CommandTable" (the table itself stays plain data).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace {

// Hints whose texts belong to the track window's tool bar are its own; the rest
// describe the command in the status bar and name it in the tool tip.
const std::vector<CommandInfo> commands = {
    {Cmd::FileNew, QT_TRANSLATE_NOOP("CommandTable", "新規作成(&N)\tCtrl+N"),
        QT_TRANSLATE_NOOP("CommandTable", "新しい曲を作成します\n新規作成")},
    {Cmd::FileOpen, QT_TRANSLATE_NOOP("CommandTable", "開く(&O)\tCtrl+O"),
        QT_TRANSLATE_NOOP("CommandTable", "ファイルを開きます\n開く")},
    {Cmd::FileSave, QT_TRANSLATE_NOOP("CommandTable", "上書き保存(&S)"),
        QT_TRANSLATE_NOOP("CommandTable", "曲を上書き保存します\n上書き保存")},
    {Cmd::FileSaveAs, QT_TRANSLATE_NOOP("CommandTable", "名前を付けて保存(&A)\tCtrl+Shift+S"),
        QT_TRANSLATE_NOOP("CommandTable", "曲に名前を付けて保存します\n名前を付けて保存")},
    {Cmd::FileAddTracks, QT_TRANSLATE_NOOP("CommandTable", "トラック追加読み込み(&T)"),
        QT_TRANSLATE_NOOP("CommandTable", "ファイルのトラックを曲の後ろに追加します\nトラック追加読み込み")},
    {Cmd::FileImportSmf, QT_TRANSLATE_NOOP("CommandTable", "SMFインポート..."),
        QT_TRANSLATE_NOOP("CommandTable", "標準MIDIファイルを読み込みます\nSMFのインポート")},
    {Cmd::FileExportSmf, QT_TRANSLATE_NOOP("CommandTable", "標準MIDIファイル出力(&M)"),
        QT_TRANSLATE_NOOP("CommandTable", "曲を標準MIDIファイルに出力します\n標準MIDIファイル出力")},
    {Cmd::FileExportWrd, QT_TRANSLATE_NOOP("CommandTable", "WRDを出力..."),
        QT_TRANSLATE_NOOP("CommandTable", "WRDスクリプトを出力します\nWRDを出力")},
    {Cmd::Exit, QT_TRANSLATE_NOOP("CommandTable", "終了(&X)"),
        QT_TRANSLATE_NOOP("CommandTable", "Vardelを終了します\n終了")},

    {Cmd::Undo, QT_TRANSLATE_NOOP("CommandTable", "元に戻す(&U)\tAlt+BkSp"),
        QT_TRANSLATE_NOOP("CommandTable", "直前の編集を取り消します\n元に戻す")},
    {Cmd::Redo, QT_TRANSLATE_NOOP("CommandTable", "やり直し(&R)\tCtrl+Y"),
        QT_TRANSLATE_NOOP("CommandTable", "元に戻した編集をやり直します\nやり直し")},
    {Cmd::Cut, QT_TRANSLATE_NOOP("CommandTable", "切り取り(&T)\tShift+Del"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲を切り取ってクリップボードに入れます\n切り取り")},
    {Cmd::Copy, QT_TRANSLATE_NOOP("CommandTable", "コピー(&C)\tCtrl+Ins"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲をクリップボードにコピーします\nコピー")},
    {Cmd::Paste, QT_TRANSLATE_NOOP("CommandTable", "貼り付け(&P)\tShift+Ins"),
        QT_TRANSLATE_NOOP("CommandTable", "クリップボードの内容をカーソル位置に貼り付けます\n貼り付け")},
    {Cmd::InsertPaste, QT_TRANSLATE_NOOP("CommandTable", "挿入貼り付け(&I)"),
        QT_TRANSLATE_NOOP("CommandTable", "クリップボードの内容をカーソル位置に挿入します\n挿入貼り付け")},
    {Cmd::Delete, QT_TRANSLATE_NOOP("CommandTable", "削除(Delete)(&D)\tDelete"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲のイベントを削除します\n削除")},
    {Cmd::DeleteShift, QT_TRANSLATE_NOOP("CommandTable", "削除(Erase)(&E)"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲を削除して後ろを詰めます\n削除(Erase)")},
    {Cmd::InsertBlank, QT_TRANSLATE_NOOP("CommandTable", "空白挿入(&I)"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲の長さの空白を挿入します\n空白挿入")},
    {Cmd::LumpChange, QT_TRANSLATE_NOOP("CommandTable", "一括変更(&L)"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲のイベントを一括変更します\n一括変更")},
    {Cmd::Transpose, QT_TRANSLATE_NOOP("CommandTable", "トランスポーズ(&R)"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲のノートを移調します\nトランスポーズ")},
    {Cmd::Quantize, QT_TRANSLATE_NOOP("CommandTable", "クォンタイズ(&Q)"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲のイベントをクォンタイズします\nクォンタイズ")},
    {Cmd::OctaveUp, QT_TRANSLATE_NOOP("CommandTable", "1 Octove増"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲のノートを1オクターブ上げます\n1 Octove増")},
    {Cmd::OctaveDown, QT_TRANSLATE_NOOP("CommandTable", "1 Octove減"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲のノートを1オクターブ下げます\n1 Octove減")},
    {Cmd::FileInfo, QT_TRANSLATE_NOOP("CommandTable", "ファイル情報設定...(&S)"),
        QT_TRANSLATE_NOOP("CommandTable", "曲名・著作権・分解能を設定します\nファイル情報設定")},
    {Cmd::Conductor, QT_TRANSLATE_NOOP("CommandTable", "拍子／調性／マーク...(&D)"),
        QT_TRANSLATE_NOOP("CommandTable", "拍子・調性・マークを設定します\n拍子／調性／マーク")},
    {Cmd::SelectAll, QT_TRANSLATE_NOOP("CommandTable", "すべて選択(&A)"),
        QT_TRANSLATE_NOOP("CommandTable", "トラックのイベントをすべて選択します\nすべて選択")},
    {Cmd::Properties, QT_TRANSLATE_NOOP("CommandTable", "プロパティ(&R)"), ""},

    {Cmd::InsertNote, QT_TRANSLATE_NOOP("CommandTable", "ノート(&N)"),
        QT_TRANSLATE_NOOP("CommandTable", "ノートを挿入します\nノート")},
    {Cmd::InsertProgram, QT_TRANSLATE_NOOP("CommandTable", "プログラムチェンジ(&P)"),
        QT_TRANSLATE_NOOP("CommandTable", "プログラムチェンジを挿入します\nプログラムチェンジ")},
    {Cmd::InsertControl, QT_TRANSLATE_NOOP("CommandTable", "コントロールチェンジ(&C)"),
        QT_TRANSLATE_NOOP("CommandTable", "コントロールチェンジを挿入します\nコントロールチェンジ")},
    {Cmd::InsertExclusive, QT_TRANSLATE_NOOP("CommandTable", "エクスクルーシブ(&E)"),
        QT_TRANSLATE_NOOP("CommandTable", "エクスクルーシブを挿入します\nエクスクルーシブ")},
    {Cmd::InsertLyric, QT_TRANSLATE_NOOP("CommandTable", "歌詞(&L)"),
        QT_TRANSLATE_NOOP("CommandTable", "歌詞を挿入します\n歌詞")},
    {Cmd::InsertComment, QT_TRANSLATE_NOOP("CommandTable", "コメント(&T)"),
        QT_TRANSLATE_NOOP("CommandTable", "コメントを挿入します\nコメント")},
    {Cmd::InsertPlugin, QT_TRANSLATE_NOOP("CommandTable", "プラグインデータ(&L)"),
        QT_TRANSLATE_NOOP("CommandTable", "プラグインデータを挿入します\nプラグインデータ")},
    {Cmd::InsertDrumTemplate, QT_TRANSLATE_NOOP("CommandTable", "ドラムパラメータテンプレート(&D)"),
        QT_TRANSLATE_NOOP("CommandTable", "ドラムパラメータのテンプレートを挿入します\nドラムパラメータテンプレート")},
    {Cmd::InsertFilterTemplate, QT_TRANSLATE_NOOP("CommandTable", "Filter,Vib,EGテンプレート(&F)"),
        QT_TRANSLATE_NOOP("CommandTable", "Filter,Vib,EGのテンプレートを挿入します\nFilter,Vib,EGテンプレート")},
    {Cmd::InsertPartEqTemplate, QT_TRANSLATE_NOOP("CommandTable", "パートEQテンプレート(&Q)"),
        QT_TRANSLATE_NOOP("CommandTable", "パートEQのテンプレートを挿入します\nパートEQテンプレート")},
    {Cmd::InsertWrdPage, QT_TRANSLATE_NOOP("CommandTable", "WRD:歌詞ページ開始"),
        QT_TRANSLATE_NOOP("CommandTable", "WRDの歌詞ページ開始を挿入します\nWRD:歌詞ページ開始")},
    {Cmd::InsertWrdAdvance, QT_TRANSLATE_NOOP("CommandTable", "WRD:１文字進む"),
        QT_TRANSLATE_NOOP("CommandTable", "WRDの１文字進むを挿入します\nWRD:１文字進む")},

    {Cmd::ViewTrackManager, QT_TRANSLATE_NOOP("CommandTable", "トラックマネージャ(&M)"),
        QT_TRANSLATE_NOOP("CommandTable", "トラックマネージャを開きます\nトラックマネージャ")},
    {Cmd::ViewTrackWindow, QT_TRANSLATE_NOOP("CommandTable", "トラック(&T)"),
        QT_TRANSLATE_NOOP("CommandTable", "トラックウィンドウを開きます\nトラック")},
    {Cmd::ViewMonitor, QT_TRANSLATE_NOOP("CommandTable", "演奏モニタ(&M)"),
        QT_TRANSLATE_NOOP("CommandTable", "演奏モニタを開きます\n演奏モニタ")},
    {Cmd::ViewTrackList, QT_TRANSLATE_NOOP("CommandTable", "トラックリスト(&L)"),
        QT_TRANSLATE_NOOP("CommandTable", "トラックリストを開きます\nトラックリスト")},
    {Cmd::ViewNone6004, "", ""},

    {Cmd::PlayStop, QT_TRANSLATE_NOOP("CommandTable", "演奏開始/停止(&P)\tF9"),
        QT_TRANSLATE_NOOP("CommandTable", "演奏を開始または停止します\n演奏開始/停止")},
    {Cmd::PlayToggle, "", QT_TRANSLATE_NOOP("CommandTable", "演奏を開始または停止します\n演奏開始/停止")},
    {Cmd::Rewind, QT_TRANSLATE_NOOP("CommandTable", "巻き戻し(&R)\tShift+F11"),
        QT_TRANSLATE_NOOP("CommandTable", "曲の先頭に戻ります\n巻き戻し")},
    {Cmd::Solo, QT_TRANSLATE_NOOP("CommandTable", "ソロ演奏(&S)"),
        QT_TRANSLATE_NOOP("CommandTable", "このトラックだけを演奏します\nソロ演奏")},
    {Cmd::UnmuteAll, QT_TRANSLATE_NOOP("CommandTable", "全ミュート解除(&A)"),
        QT_TRANSLATE_NOOP("CommandTable", "すべてのトラックのミュートを解除します\n全ミュート解除")},
    {Cmd::PlayLoop, QT_TRANSLATE_NOOP("CommandTable", "ループ演奏(&T)"),
        QT_TRANSLATE_NOOP("CommandTable", "選択範囲をくり返し演奏します\nループ演奏")},
    {Cmd::Record, "", QT_TRANSLATE_NOOP("CommandTable", "リアルタイム録音をします\nリアルタイム録音")},
    {Cmd::LocateCursor, "", QT_TRANSLATE_NOOP("CommandTable", "カーソル位置から演奏します\nカーソル位置へ")},
    {Cmd::MeasureStart, "", QT_TRANSLATE_NOOP("CommandTable", "現在の小節の先頭に移動します\n小節の先頭")},
    {Cmd::MeasurePrevious, "", QT_TRANSLATE_NOOP("CommandTable", "前の小節の先頭に移動します\n前の小節")},
    {Cmd::MeasureNext, "", QT_TRANSLATE_NOOP("CommandTable", "次の小節の先頭に移動します\n次の小節")},
    {Cmd::PlayFromTop, "", QT_TRANSLATE_NOOP("CommandTable", "曲の先頭から演奏します\n先頭から演奏")},
    {Cmd::PlayResume, "", QT_TRANSLATE_NOOP("CommandTable", "演奏を開始します\n演奏開始")},
    {Cmd::PlayPause, "", QT_TRANSLATE_NOOP("CommandTable", "演奏を停止します\n演奏停止")},
    {Cmd::PlayNone5005, "", ""},
    {Cmd::StepRecord, "", QT_TRANSLATE_NOOP("CommandTable", "ステップ入力をします\nステップ入力")},

    {Cmd::WindowTileSideBySide, QT_TRANSLATE_NOOP("CommandTable", "横に並べて表示(&T)"),
        QT_TRANSLATE_NOOP("CommandTable", "ウィンドウを横に並べて表示します\n横に並べて表示")},
    {Cmd::WindowTileStacked, QT_TRANSLATE_NOOP("CommandTable", "縦に並べて表示(&T)"),
        QT_TRANSLATE_NOOP("CommandTable", "ウィンドウを縦に並べて表示します\n縦に並べて表示")},
    {Cmd::WindowCascade, QT_TRANSLATE_NOOP("CommandTable", "重ねて表示(&C)"),
        QT_TRANSLATE_NOOP("CommandTable", "ウィンドウを重ねて表示します\n重ねて表示")},
    {Cmd::WindowCloseAll, QT_TRANSLATE_NOOP("CommandTable", "非表示(&H)"),
        QT_TRANSLATE_NOOP("CommandTable", "すべてのウィンドウを閉じます\n非表示")},

    {Cmd::Setup, QT_TRANSLATE_NOOP("CommandTable", "環境設定...(&S)"),
        QT_TRANSLATE_NOOP("CommandTable", "MIDIポートなどの環境を設定します\n環境設定")},
    {Cmd::SetupNone2002, "", ""},
    {Cmd::SetupNone2003, "", ""},
    {Cmd::ReloadModules, QT_TRANSLATE_NOOP("CommandTable", "設定ファイル等再読込"),
        QT_TRANSLATE_NOOP("CommandTable", "モジュール定義ファイルを読み込み直します\n設定ファイル等再読込")},
    {Cmd::ReinitMidiPorts, QT_TRANSLATE_NOOP("CommandTable", "MIDIポート再初期化"),
        QT_TRANSLATE_NOOP("CommandTable", "MIDIポートを設定どおりに開き直します\nMIDIポート再初期化")},
    {Cmd::ReleaseMidiPorts, QT_TRANSLATE_NOOP("CommandTable", "MIDIポート解放"),
        QT_TRANSLATE_NOOP("CommandTable", "MIDIポートをすべて閉じます\nMIDIポート解放")},

    {Cmd::Help, QT_TRANSLATE_NOOP("CommandTable", "ヘルプ(&H)"),
        QT_TRANSLATE_NOOP("CommandTable", "ヘルプを表示します\nヘルプ")},
    {Cmd::About, QT_TRANSLATE_NOOP("CommandTable", "バージョン情報(&A)"),
        QT_TRANSLATE_NOOP("CommandTable", "バージョン情報を表示します\nバージョン情報")},

    {Cmd::TrackRangeMode, "",
        QT_TRANSLATE_NOOP("CommandTable", "カットアンドペーストのために範囲指定モードに入ります\n編集:範囲指定モード")},
    {Cmd::TrackDrawMode, "", QT_TRANSLATE_NOOP("CommandTable", "描画モードに入ります。\n編集:描画モード")},
    {Cmd::TrackEraseMode, "", QT_TRANSLATE_NOOP("CommandTable", "イベントの消去をします。\n編集:消去モード")},
    {Cmd::TrackEventList, "", ""},
    {Cmd::TrackPrevious, "", ""},
    {Cmd::TrackNext, "", ""},
    {Cmd::TrackMute, "", ""},
    {Cmd::TrackProperties, "", ""},
    {Cmd::TrackGrid, "",
        QT_TRANSLATE_NOOP("CommandTable", "イベントを配置するときに8/3にあわせられます\nグリッドあわせ")},
    {Cmd::TrackLengthGrid, "", ""},
    {Cmd::CurveFreehand, "", QT_TRANSLATE_NOOP("CommandTable", "フリーハンドでCCを配置\nCC:フリーハンド")},
    {Cmd::CurveLine, "", QT_TRANSLATE_NOOP("CommandTable", "直線でCCを配置\nCC:直線")},
    {Cmd::CurveRoot, "", QT_TRANSLATE_NOOP("CommandTable", "２次曲線でCCを配置\n２次曲線(root)")},
    {Cmd::CurveSquare, "", QT_TRANSLATE_NOOP("CommandTable", "２次曲線でCCを配置\n２次曲線(2次関数)")},
    {Cmd::CurveRandom, "", QT_TRANSLATE_NOOP("CommandTable", "ランダムにCCを配置\nランダム")},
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

// Popups and their items stand in display order. 0 is no command number but a break between
// groups, and the file popup even ends with one after Exit, so code that walks a list must accept
// a 0 with nothing behind it. Every other number here has an entry with a menu text in the
// commands table; a new item needs one too, because the list itself carries no label. The reverse
// does not hold: Cmd::Properties has a menu text but stands in none of these popups.
const std::vector<MenuPopup> mainMenu = {
    {QT_TRANSLATE_NOOP("CommandTable", "ファイル(&F)"),
        {Cmd::FileNew, Cmd::FileOpen, Cmd::FileSave, Cmd::FileSaveAs, Cmd::FileAddTracks, 0, Cmd::FileExportSmf,
            Cmd::FileImportSmf, Cmd::FileExportWrd, 0, Cmd::Exit, 0}},
    {QT_TRANSLATE_NOOP("CommandTable", "編集(&E)"),
        {Cmd::Undo, Cmd::Redo, 0, Cmd::Cut, Cmd::Copy, Cmd::Paste, Cmd::InsertPaste, 0, Cmd::Delete, Cmd::DeleteShift,
            Cmd::InsertBlank, 0, Cmd::LumpChange, Cmd::Transpose, Cmd::Quantize, Cmd::OctaveUp, Cmd::OctaveDown, 0,
            Cmd::FileInfo, Cmd::Conductor, 0, Cmd::SelectAll}},
    {QT_TRANSLATE_NOOP("CommandTable", "挿入(&I)"),
        {Cmd::InsertNote, Cmd::InsertProgram, Cmd::InsertControl, Cmd::InsertExclusive, Cmd::InsertLyric,
            Cmd::InsertComment, Cmd::InsertPlugin, 0, Cmd::InsertDrumTemplate, Cmd::InsertFilterTemplate,
            Cmd::InsertPartEqTemplate, 0, Cmd::InsertWrdPage, Cmd::InsertWrdAdvance}},
    {QT_TRANSLATE_NOOP("CommandTable", "表示(&V)"),
        {Cmd::ViewTrackManager, Cmd::ViewTrackWindow, Cmd::ViewMonitor, Cmd::ViewTrackList}},
    {QT_TRANSLATE_NOOP("CommandTable", "演奏(&P)"),
        {Cmd::PlayStop, Cmd::Rewind, Cmd::Solo, Cmd::UnmuteAll, Cmd::PlayLoop}},
    {QT_TRANSLATE_NOOP("CommandTable", "ウィンドウ(&W)"),
        {Cmd::WindowTileSideBySide, Cmd::WindowTileStacked, Cmd::WindowCascade, Cmd::WindowCloseAll}},
    {QT_TRANSLATE_NOOP("CommandTable", "設定(&S)"),
        {Cmd::Setup, 0, Cmd::ReloadModules, Cmd::ReinitMidiPorts, Cmd::ReleaseMidiPorts}},
    {QT_TRANSLATE_NOOP("CommandTable", "ヘルプ(&H)"), {Cmd::Help, 0, Cmd::About}},
};

// Each key combination occurs once, while a command may have several, as Undo has Alt+Backspace
// and Ctrl+Z. Some letters differ from common desktop use: Ctrl+E, Ctrl+X, Ctrl+S and Ctrl+D page
// up, down, left and right, and Ctrl+A lowers by an octave, so giving Ctrl+S to saving or Ctrl+X
// to cutting would collide with an existing row. The key names after the tab in the menu texts are
// separate strings, sometimes spelled differently (Alt+BkSp there, Alt+Backspace here), so a
// changed key has to be changed in both places.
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

// Items run in display order. Only Button items carry a command; separators and the two gadgets
// hold 0, so test the kind before looking up the number. Each button's command has a hint with a
// second line, which gives it a tool tip. That matters most for MeasurePrevious, MeasureStart and
// MeasureNext, whose menu text is empty and cannot serve as a name.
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

// Hands out the table itself, not a copy, so references into it stay good until the program's
// statics are destroyed. The order is by topic and not by number (FileNew, 1001, comes before
// FileOpen, 1000), so callers must not binary-search it.
const std::vector<CommandInfo>& AllCommands() { return commands; }

// Returns a pointer into the constant table, which the caller must not free, or nullptr when the
// number has no entry. Null is an ordinary result: it comes back for the 0 of separators, for the
// history numbers 20000 to 20009, and for a few commands defined without texts, such as
// Cmd::TrackOpen and Cmd::PlayAtRow. Check it before passing the entry to the hint functions.
const CommandInfo* FindCommand(int id)
{
    // A linear scan, because the table is not sorted by number. The first match wins, so a second
    // entry with the same number would never be found.
    auto it = std::find_if(commands.begin(), commands.end(), [id](const CommandInfo& c) { return c.id == id; });
    // The address is that of the element inside the vector. It stays valid because the vector is
    // const and so never reallocates.
    return it == commands.end() ? nullptr : &*it;
}

// Gives the first line of the hint, the sentence describing the command. For Cmd::FileOpen,
// "ファイルを開きます\n開く" yields "ファイルを開きます". The hint is split as it stands in info and nothing is
// translated here, so a table entry gives the Japanese source text.
std::string HintStatusText(const CommandInfo& info)
{
    std::string hint = info.hint;
    // Without a line break find returns npos, and substr then takes the whole string, so a
    // one-line hint is shown in full and an empty one stays empty. No separate test is needed.
    return hint.substr(0, hint.find('\n'));
}

// Gives what follows the first line break of the hint, the short name: "開く" for Cmd::FileOpen. An
// empty result means the command has no tip, as with Cmd::ZoomIn, whose hint is empty.
std::string HintToolTip(const CommandInfo& info)
{
    std::string hint = info.hint;
    // Only the first break divides the hint; later ones would remain in the tool tip.
    size_t lineBreak = hint.find('\n');
    // The npos test is essential: npos + 1 wraps to 0, and substr would return the whole
    // description as the tip. A break at the very end is fine, since substr accepts a start equal
    // to the length and returns an empty string.
    return lineBreak == std::string::npos ? std::string() : hint.substr(lineBreak + 1);
}

// The popups hold numbers, so item labels have to be fetched through FindCommand; only the popup
// titles are stored here directly.
const std::vector<MenuPopup>& MainMenu() { return mainMenu; }

// The keys are plain text such as "Ctrl+Shift+Z"; turning them into real shortcuts is left to the
// caller.
const std::vector<Accelerator>& AcceleratorTable() { return accelerators; }

// Entries without a command are included, so the size of the list is not the number of buttons.
const std::vector<ToolItem>& MainToolBar() { return toolBar; }

// Builds a Qt resource path from the number alone: 1000 gives ":/icons/1000.svg". Renumbering a
// command therefore means renaming its icon as well. Neither the number nor the existence of the
// icon is checked, so even 0 yields a path.
std::string IconPath(int command) { return ":/icons/" + std::to_string(command) + ".svg"; }

// Labels a history entry with its number and path: entry 1 with "song.rcp" gives "&1.song.rcp".
// The ampersand makes the digit after it the menu's access key. The number is printed as passed,
// so the caller decides whether counting starts at 0 or 1.
std::string HistoryItemText(int entry, const std::string& path)
{
    // Large enough for any 32-bit int: the ampersand, up to 11 characters for -2147483648 and the
    // terminating NUL make 13.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "&%d", entry);
    // The path is joined as a std::string and never enters the fixed buffer, so its length is not
    // limited by the 16 bytes.
    return std::string(prefix) + "." + path;
}
