<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AutosaveController</name>
    <message>
        <source>自動保存に失敗しました（ディスクの空きなど）。前回の自動保存は残っています。</source>
        <translation>Autosave failed (the disk may be full). The previous autosave is kept.</translation>
    </message>
    <message>
        <source>前回終了時に保存されていない変更があります。復元しますか？</source>
        <translation>Vardel last ended with unsaved changes. Recover them?</translation>
    </message>
    <message>
        <source>（新規ファイル）</source>
        <translation>(new song)</translation>
    </message>
    <message>
        <source>曲名: %1
時刻: %2
ファイル: %3</source>
        <translation>Title: %1
Saved: %2
File: %3</translation>
    </message>
</context>
<context>
    <name>CommandTable</name>
    <message>
        <source>新規作成(&amp;N)	Ctrl+N</source>
        <translation>&amp;New	Ctrl+N</translation>
    </message>
    <message>
        <source>新しい曲を作成します
新規作成</source>
        <translation>Creates a new song
New</translation>
    </message>
    <message>
        <source>開く(&amp;O)	Ctrl+O</source>
        <translation>&amp;Open...	Ctrl+O</translation>
    </message>
    <message>
        <source>ファイルを開きます
開く</source>
        <translation>Opens a song file
Open</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>曲を上書き保存します
上書き保存</source>
        <translation>Saves the song
Save</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)	Ctrl+Shift+S</source>
        <translation>Save &amp;As...	Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>曲に名前を付けて保存します
名前を付けて保存</source>
        <translation>Saves the song under a new name
Save As</translation>
    </message>
    <message>
        <source>トラック追加読み込み(&amp;T)</source>
        <translation>Add &amp;Tracks from File...</translation>
    </message>
    <message>
        <source>ファイルのトラックを曲の後ろに追加します
トラック追加読み込み</source>
        <translation>Appends a file&apos;s tracks to the song
Add Tracks from File</translation>
    </message>
    <message>
        <source>SMFインポート...</source>
        <translation>&amp;Import MIDI File...</translation>
    </message>
    <message>
        <source>標準MIDIファイルを読み込みます
SMFのインポート</source>
        <translation>Reads a Standard MIDI File
Import MIDI File</translation>
    </message>
    <message>
        <source>標準MIDIファイル出力(&amp;M)</source>
        <translation>Export as &amp;MIDI File...</translation>
    </message>
    <message>
        <source>曲を標準MIDIファイルに出力します
標準MIDIファイル出力</source>
        <translation>Writes the song as a Standard MIDI File
Export as MIDI File</translation>
    </message>
    <message>
        <source>WRDを出力...</source>
        <translation>Export &amp;WRD Script...</translation>
    </message>
    <message>
        <source>WRDスクリプトを出力します
WRDを出力</source>
        <translation>Writes a WRD script
Export WRD Script</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Vardelを終了します
終了</source>
        <translation>Quits Vardel
Exit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)	Alt+BkSp</source>
        <translation>&amp;Undo	Alt+Backspace</translation>
    </message>
    <message>
        <source>直前の編集を取り消します
元に戻す</source>
        <translation>Undoes the last edit
Undo</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo	Ctrl+Y</translation>
    </message>
    <message>
        <source>元に戻した編集をやり直します
やり直し</source>
        <translation>Redoes the edit last undone
Redo</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)	Shift+Del</source>
        <translation>Cu&amp;t	Shift+Del</translation>
    </message>
    <message>
        <source>選択範囲を切り取ってクリップボードに入れます
切り取り</source>
        <translation>Cuts the selection to the clipboard
Cut</translation>
    </message>
    <message>
        <source>コピー(&amp;C)	Ctrl+Ins</source>
        <translation>&amp;Copy	Ctrl+Ins</translation>
    </message>
    <message>
        <source>選択範囲をクリップボードにコピーします
コピー</source>
        <translation>Copies the selection to the clipboard
Copy</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)	Shift+Ins</source>
        <translation>&amp;Paste	Shift+Ins</translation>
    </message>
    <message>
        <source>クリップボードの内容をカーソル位置に貼り付けます
貼り付け</source>
        <translation>Pastes the clipboard at the cursor
Paste</translation>
    </message>
    <message>
        <source>挿入貼り付け(&amp;I)</source>
        <translation>Paste &amp;Insert</translation>
    </message>
    <message>
        <source>クリップボードの内容をカーソル位置に挿入します
挿入貼り付け</source>
        <translation>Inserts the clipboard at the cursor, moving later events back
Paste Insert</translation>
    </message>
    <message>
        <source>削除(Delete)(&amp;D)	Delete</source>
        <translation>&amp;Delete	Delete</translation>
    </message>
    <message>
        <source>選択範囲のイベントを削除します
削除</source>
        <translation>Deletes the events of the selection
Delete</translation>
    </message>
    <message>
        <source>削除(Erase)(&amp;E)</source>
        <translation>&amp;Erase and Close Gap</translation>
    </message>
    <message>
        <source>選択範囲を削除して後ろを詰めます
削除(Erase)</source>
        <translation>Deletes the selection and moves later events forward
Erase and Close Gap</translation>
    </message>
    <message>
        <source>空白挿入(&amp;I)</source>
        <translation>Insert &amp;Blank</translation>
    </message>
    <message>
        <source>選択範囲の長さの空白を挿入します
空白挿入</source>
        <translation>Inserts a blank as long as the selection
Insert Blank</translation>
    </message>
    <message>
        <source>一括変更(&amp;L)</source>
        <translation>Change &amp;Values...</translation>
    </message>
    <message>
        <source>選択範囲のイベントを一括変更します
一括変更</source>
        <translation>Changes a value of every selected event
Change Values</translation>
    </message>
    <message>
        <source>トランスポーズ(&amp;R)</source>
        <translation>Tra&amp;nspose...</translation>
    </message>
    <message>
        <source>選択範囲のノートを移調します
トランスポーズ</source>
        <translation>Transposes the selected notes
Transpose</translation>
    </message>
    <message>
        <source>クォンタイズ(&amp;Q)</source>
        <translation>&amp;Quantize...</translation>
    </message>
    <message>
        <source>選択範囲のイベントをクォンタイズします
クォンタイズ</source>
        <translation>Quantizes the selected events
Quantize</translation>
    </message>
    <message>
        <source>1 Octove増</source>
        <translation>Octave Up</translation>
    </message>
    <message>
        <source>選択範囲のノートを1オクターブ上げます
1 Octove増</source>
        <translation>Raises the selected notes by an octave
Octave Up</translation>
    </message>
    <message>
        <source>1 Octove減</source>
        <translation>Octave Down</translation>
    </message>
    <message>
        <source>選択範囲のノートを1オクターブ下げます
1 Octove減</source>
        <translation>Lowers the selected notes by an octave
Octave Down</translation>
    </message>
    <message>
        <source>ファイル情報設定...(&amp;S)</source>
        <translation>&amp;Song Information...</translation>
    </message>
    <message>
        <source>曲名・著作権・分解能を設定します
ファイル情報設定</source>
        <translation>Sets the title, copyright and resolution
Song Information</translation>
    </message>
    <message>
        <source>拍子／調性／マーク...(&amp;D)</source>
        <translation>Time, &amp;Key and Markers...</translation>
    </message>
    <message>
        <source>拍子・調性・マークを設定します
拍子／調性／マーク</source>
        <translation>Sets time signatures, keys and markers
Time, Key and Markers</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>トラックのイベントをすべて選択します
すべて選択</source>
        <translation>Selects all of the track&apos;s events
Select All</translation>
    </message>
    <message>
        <source>プロパティ(&amp;R)</source>
        <translation>P&amp;roperties...</translation>
    </message>
    <message>
        <source>ノート(&amp;N)</source>
        <translation>&amp;Note</translation>
    </message>
    <message>
        <source>ノートを挿入します
ノート</source>
        <translation>Inserts a note
Note</translation>
    </message>
    <message>
        <source>プログラムチェンジ(&amp;P)</source>
        <translation>&amp;Program Change</translation>
    </message>
    <message>
        <source>プログラムチェンジを挿入します
プログラムチェンジ</source>
        <translation>Inserts a program change
Program Change</translation>
    </message>
    <message>
        <source>コントロールチェンジ(&amp;C)</source>
        <translation>&amp;Control Change</translation>
    </message>
    <message>
        <source>コントロールチェンジを挿入します
コントロールチェンジ</source>
        <translation>Inserts a control change
Control Change</translation>
    </message>
    <message>
        <source>エクスクルーシブ(&amp;E)</source>
        <translation>System &amp;Exclusive</translation>
    </message>
    <message>
        <source>エクスクルーシブを挿入します
エクスクルーシブ</source>
        <translation>Inserts a system exclusive message
System Exclusive</translation>
    </message>
    <message>
        <source>歌詞(&amp;L)</source>
        <translation>&amp;Lyric</translation>
    </message>
    <message>
        <source>歌詞を挿入します
歌詞</source>
        <translation>Inserts a lyric
Lyric</translation>
    </message>
    <message>
        <source>コメント(&amp;T)</source>
        <translation>Commen&amp;t</translation>
    </message>
    <message>
        <source>コメントを挿入します
コメント</source>
        <translation>Inserts a comment
Comment</translation>
    </message>
    <message>
        <source>プラグインデータ(&amp;L)</source>
        <translation>Plug-in &amp;Data</translation>
    </message>
    <message>
        <source>プラグインデータを挿入します
プラグインデータ</source>
        <translation>Inserts plug-in data
Plug-in Data</translation>
    </message>
    <message>
        <source>ドラムパラメータテンプレート(&amp;D)</source>
        <translation>D&amp;rum Parameter Template</translation>
    </message>
    <message>
        <source>ドラムパラメータのテンプレートを挿入します
ドラムパラメータテンプレート</source>
        <translation>Inserts the drum parameter template
Drum Parameter Template</translation>
    </message>
    <message>
        <source>Filter,Vib,EGテンプレート(&amp;F)</source>
        <translation>&amp;Filter, Vib, EG Template</translation>
    </message>
    <message>
        <source>Filter,Vib,EGのテンプレートを挿入します
Filter,Vib,EGテンプレート</source>
        <translation>Inserts the filter, vibrato and envelope template
Filter, Vib, EG Template</translation>
    </message>
    <message>
        <source>パートEQテンプレート(&amp;Q)</source>
        <translation>Part E&amp;Q Template</translation>
    </message>
    <message>
        <source>パートEQのテンプレートを挿入します
パートEQテンプレート</source>
        <translation>Inserts the part EQ template
Part EQ Template</translation>
    </message>
    <message>
        <source>WRD:歌詞ページ開始</source>
        <translation>WRD: Start Lyric Page</translation>
    </message>
    <message>
        <source>WRDの歌詞ページ開始を挿入します
WRD:歌詞ページ開始</source>
        <translation>Inserts the start of a WRD lyric page
WRD: Start Lyric Page</translation>
    </message>
    <message>
        <source>WRD:１文字進む</source>
        <translation>WRD: Advance One Character</translation>
    </message>
    <message>
        <source>WRDの１文字進むを挿入します
WRD:１文字進む</source>
        <translation>Inserts a WRD advance by one character
WRD: Advance One Character</translation>
    </message>
    <message>
        <source>トラックマネージャ(&amp;M)</source>
        <translation>Track &amp;Manager</translation>
    </message>
    <message>
        <source>トラックマネージャを開きます
トラックマネージャ</source>
        <translation>Opens the track manager
Track Manager</translation>
    </message>
    <message>
        <source>トラック(&amp;T)</source>
        <translation>&amp;Track</translation>
    </message>
    <message>
        <source>トラックウィンドウを開きます
トラック</source>
        <translation>Opens a track window
Track</translation>
    </message>
    <message>
        <source>演奏モニタ(&amp;M)</source>
        <translation>Play M&amp;onitor</translation>
    </message>
    <message>
        <source>演奏モニタを開きます
演奏モニタ</source>
        <translation>Opens the play monitor
Play Monitor</translation>
    </message>
    <message>
        <source>トラックリスト(&amp;L)</source>
        <translation>Track &amp;List</translation>
    </message>
    <message>
        <source>トラックリストを開きます
トラックリスト</source>
        <translation>Opens the track list
Track List</translation>
    </message>
    <message>
        <source>演奏開始/停止(&amp;P)	F9</source>
        <translation>&amp;Play/Stop	F9</translation>
    </message>
    <message>
        <source>演奏を開始または停止します
演奏開始/停止</source>
        <translation>Starts or stops playback
Play/Stop</translation>
    </message>
    <message>
        <source>巻き戻し(&amp;R)	Shift+F11</source>
        <translation>&amp;Rewind	Shift+F11</translation>
    </message>
    <message>
        <source>曲の先頭に戻ります
巻き戻し</source>
        <translation>Goes back to the start of the song
Rewind</translation>
    </message>
    <message>
        <source>ソロ演奏(&amp;S)</source>
        <translation>&amp;Solo</translation>
    </message>
    <message>
        <source>このトラックだけを演奏します
ソロ演奏</source>
        <translation>Plays this track only
Solo</translation>
    </message>
    <message>
        <source>全ミュート解除(&amp;A)</source>
        <translation>Unmute &amp;All</translation>
    </message>
    <message>
        <source>すべてのトラックのミュートを解除します
全ミュート解除</source>
        <translation>Unmutes every track
Unmute All</translation>
    </message>
    <message>
        <source>ループ演奏(&amp;T)</source>
        <translation>Loop Selec&amp;tion</translation>
    </message>
    <message>
        <source>選択範囲をくり返し演奏します
ループ演奏</source>
        <translation>Plays the selection over and over
Loop</translation>
    </message>
    <message>
        <source>リアルタイム録音をします
リアルタイム録音</source>
        <translation>Records in real time
Record</translation>
    </message>
    <message>
        <source>カーソル位置から演奏します
カーソル位置へ</source>
        <translation>Plays from the cursor
Play from Cursor</translation>
    </message>
    <message>
        <source>現在の小節の先頭に移動します
小節の先頭</source>
        <translation>Goes to the start of the current measure
Start of Measure</translation>
    </message>
    <message>
        <source>前の小節の先頭に移動します
前の小節</source>
        <translation>Goes to the start of the previous measure
Previous Measure</translation>
    </message>
    <message>
        <source>次の小節の先頭に移動します
次の小節</source>
        <translation>Goes to the start of the next measure
Next Measure</translation>
    </message>
    <message>
        <source>曲の先頭から演奏します
先頭から演奏</source>
        <translation>Plays from the start of the song
Play from Start</translation>
    </message>
    <message>
        <source>演奏を開始します
演奏開始</source>
        <translation>Starts playback
Play</translation>
    </message>
    <message>
        <source>演奏を停止します
演奏停止</source>
        <translation>Stops playback
Stop</translation>
    </message>
    <message>
        <source>ステップ入力をします
ステップ入力</source>
        <translation>Enters notes one step at a time
Step Recording</translation>
    </message>
    <message>
        <source>横に並べて表示(&amp;T)</source>
        <translation>&amp;Tile Side by Side</translation>
    </message>
    <message>
        <source>ウィンドウを横に並べて表示します
横に並べて表示</source>
        <translation>Arranges the windows side by side
Tile Side by Side</translation>
    </message>
    <message>
        <source>縦に並べて表示(&amp;T)</source>
        <translation>Tile &amp;Stacked</translation>
    </message>
    <message>
        <source>ウィンドウを縦に並べて表示します
縦に並べて表示</source>
        <translation>Arranges the windows one above the other
Tile Stacked</translation>
    </message>
    <message>
        <source>重ねて表示(&amp;C)</source>
        <translation>&amp;Cascade</translation>
    </message>
    <message>
        <source>ウィンドウを重ねて表示します
重ねて表示</source>
        <translation>Cascades the windows
Cascade</translation>
    </message>
    <message>
        <source>非表示(&amp;H)</source>
        <translation>&amp;Hide All</translation>
    </message>
    <message>
        <source>すべてのウィンドウを閉じます
非表示</source>
        <translation>Closes every window
Hide All</translation>
    </message>
    <message>
        <source>環境設定...(&amp;S)</source>
        <translation>&amp;Settings...</translation>
    </message>
    <message>
        <source>MIDIポートなどの環境を設定します
環境設定</source>
        <translation>Sets up MIDI ports and other settings
Settings</translation>
    </message>
    <message>
        <source>設定ファイル等再読込</source>
        <translation>Reload Module Definitions</translation>
    </message>
    <message>
        <source>モジュール定義ファイルを読み込み直します
設定ファイル等再読込</source>
        <translation>Reads the module definition files again
Reload Module Definitions</translation>
    </message>
    <message>
        <source>MIDIポート再初期化</source>
        <translation>Reopen MIDI Ports</translation>
    </message>
    <message>
        <source>MIDIポートを設定どおりに開き直します
MIDIポート再初期化</source>
        <translation>Reopens the MIDI ports as set up
Reopen MIDI Ports</translation>
    </message>
    <message>
        <source>MIDIポート解放</source>
        <translation>Release MIDI Ports</translation>
    </message>
    <message>
        <source>MIDIポートをすべて閉じます
MIDIポート解放</source>
        <translation>Closes every MIDI port
Release MIDI Ports</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ヘルプを表示します
ヘルプ</source>
        <translation>Shows the user&apos;s manual
Help</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)</source>
        <translation>&amp;About Vardel</translation>
    </message>
    <message>
        <source>バージョン情報を表示します
バージョン情報</source>
        <translation>Shows the version
About Vardel</translation>
    </message>
    <message>
        <source>カットアンドペーストのために範囲指定モードに入ります
編集:範囲指定モード</source>
        <translation>Selects a range for cut and paste
Edit: Select Mode</translation>
    </message>
    <message>
        <source>描画モードに入ります。
編集:描画モード</source>
        <translation>Draws events
Edit: Draw Mode</translation>
    </message>
    <message>
        <source>イベントの消去をします。
編集:消去モード</source>
        <translation>Erases events
Edit: Erase Mode</translation>
    </message>
    <message>
        <source>イベントを配置するときに8/3にあわせられます
グリッドあわせ</source>
        <translation>Snaps placed events to the grid
Snap to Grid</translation>
    </message>
    <message>
        <source>フリーハンドでCCを配置
CC:フリーハンド</source>
        <translation>Draws control changes freehand
CC: Freehand</translation>
    </message>
    <message>
        <source>直線でCCを配置
CC:直線</source>
        <translation>Draws control changes along a line
CC: Line</translation>
    </message>
    <message>
        <source>２次曲線でCCを配置
２次曲線(root)</source>
        <translation>Draws control changes along a curve
Curve (Root)</translation>
    </message>
    <message>
        <source>２次曲線でCCを配置
２次曲線(2次関数)</source>
        <translation>Draws control changes along a curve
Curve (Square)</translation>
    </message>
    <message>
        <source>ランダムにCCを配置
ランダム</source>
        <translation>Draws random control changes
Random</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>挿入(&amp;I)</source>
        <translation>&amp;Insert</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>演奏(&amp;P)</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>ウィンドウ(&amp;W)</source>
        <translation>&amp;Window</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
</context>
<context>
    <name>EventFields</name>
    <message>
        <source>Location</source>
        <translation>Location</translation>
    </message>
</context>
<context>
    <name>EventRowText</name>
    <message>
        <source>R</source>
        <translation>Rest</translation>
    </message>
    <message>
        <source>CC:%1</source>
        <translation>CC:%1</translation>
    </message>
    <message>
        <source>PC:%1</source>
        <translation>PC:%1</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>MIDI CH [%1]</source>
        <translation>MIDI CH [%1]</translation>
    </message>
    <message>
        <source>WRD Advance</source>
        <translation>WRD Advance</translation>
    </message>
    <message>
        <source>Ex:%1... %2bytes</source>
        <translation>Ex:%1... %2 bytes</translation>
    </message>
    <message>
        <source>Ex:%1</source>
        <translation>Ex:%1</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>WRD Page</source>
        <translation>WRD Page</translation>
    </message>
    <message>
        <source>End of track</source>
        <translation>End of track</translation>
    </message>
    <message>
        <source>Unknown Event</source>
        <translation>Unknown event</translation>
    </message>
    <message>
        <source>--- M%1 -------------</source>
        <translation>--- M%1 -------------</translation>
    </message>
</context>
<context>
    <name>GuiGuard</name>
    <message>
        <source>メモリが不足しています</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>内部エラーが発生しました</source>
        <translation>An internal error occurred</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>MIDIファイル|*.VDL;*.MID;*.SMF;*.RMI;*.RCP;*.R36;*.G18;*.G36|VDLシーケンスデータファイル(*.VDL)|*.VDL|標準MIDIファイル(*.MID *.SMF, *.RMI)|*.MID;*.SMF;*.RMI|レコンポーザファイル(*.RCP *.R36 *.G18 *.G36)|*.RCP;*.R36;*.G18;*.G36|</source>
        <translation>All songs|*.VDL;*.MID;*.SMF;*.RMI;*.RCP;*.R36;*.G18;*.G36|Vardel songs (*.VDL)|*.VDL|Standard MIDI Files (*.MID *.SMF *.RMI)|*.MID;*.SMF;*.RMI|Recomposer songs (*.RCP *.R36 *.G18 *.G36)|*.RCP;*.R36;*.G18;*.G36|</translation>
    </message>
    <message>
        <source>標準MIDIファイル(*.MID *.SMF, *.RMI, *.MFF)|*.MID;*.SMF;*.RMI;*.MFF|</source>
        <translation>Standard MIDI Files (*.MID *.SMF *.RMI *.MFF)|*.MID;*.SMF;*.RMI;*.MFF|</translation>
    </message>
    <message>
        <source>標準MIDIファイル(*.MID *.SMF *.RMI *.MFF)|*.MID;*.SMF;*.RMI;*.MFF|</source>
        <translation>Standard MIDI Files (*.MID *.SMF *.RMI *.MFF)|*.MID;*.SMF;*.RMI;*.MFF|</translation>
    </message>
    <message>
        <source>VDLシーケンスデータファイル(*.VDL)|*.VDL|</source>
        <translation>Vardel songs (*.VDL)|*.VDL|</translation>
    </message>
    <message>
        <source>Kestin Easy WRD Compiler Source file(*.ESR)|*.ESR|</source>
        <translation>Kestin Easy WRD Compiler Source file (*.ESR)|*.ESR|</translation>
    </message>
    <message>
        <source>読み込みエラーもしくはフォーマット不正</source>
        <translation>The file cannot be read, or its format is wrong</translation>
    </message>
    <message>
        <source>RCP/G36ファイルの読み込みにはRCPCV.DLLが必要です</source>
        <translation>Reading RCP/G36 files needs the converter library (librcpcv.so)</translation>
    </message>
    <message>
        <source>読み込みエラー／フォーマットエラー</source>
        <translation>Read error or format error</translation>
    </message>
    <message>
        <source>書き込みエラー</source>
        <translation>The file cannot be written</translation>
    </message>
    <message>
        <source>失敗しました</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>トラック数がオーバーしました</source>
        <translation>Too many tracks</translation>
    </message>
    <message>
        <source>分解能が変更されています。調整しますか？</source>
        <translation>The resolution has changed. Rescale the events to keep their timing?</translation>
    </message>
    <message>
        <source>ファイルが変更されています。セーブしますか。</source>
        <translation>The song has changed. Save it?</translation>
    </message>
    <message>
        <source>ファイルを閉じます</source>
        <translation>Close Song</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open Song</translation>
    </message>
    <message>
        <source>ファイルを保存</source>
        <translation>Save Song</translation>
    </message>
    <message>
        <source>トラック追加読み込み</source>
        <translation>Add Tracks from File</translation>
    </message>
    <message>
        <source>SMFのインポート</source>
        <translation>Import MIDI File</translation>
    </message>
    <message>
        <source>SMFのエキスポート</source>
        <translation>Export as MIDI File</translation>
    </message>
    <message>
        <source>WRDを出力</source>
        <translation>Export WRD Script</translation>
    </message>
    <message>
        <source>要求されたモジュールが見つかりません</source>
        <translation>The requested module was not found</translation>
    </message>
    <message>
        <source>SMFOut::SetTick()のシーケンス順序不正</source>
        <translation>SMFOut::SetTick(): events out of order</translation>
    </message>
    <message>
        <source>SMFインポート</source>
        <translation>Import MIDI File</translation>
    </message>
    <message>
        <source>変換中...</source>
        <translation>Converting...</translation>
    </message>
    <message>
        <source>MIDI OUTデバイスのオープンに失敗しました。</source>
        <translation>A MIDI output device could not be opened.</translation>
    </message>
    <message>
        <source>MIDI INデバイスがオープンできません。</source>
        <translation>The MIDI input device could not be opened.</translation>
    </message>
    <message>
        <source>MIDI OUTデバイスが送れないメッセージを破棄しました。</source>
        <translation>A MIDI output device dropped a message it could not send.</translation>
    </message>
    <message>
        <source>MIDI IN用バッファが確保できません</source>
        <translation>No memory for the MIDI input buffers</translation>
    </message>
    <message>
        <source>イベント順が不正 (count)</source>
        <translation>Events out of order (count)</translation>
    </message>
    <message>
        <source>%1: 無効なモジュールです (%2)</source>
        <translation>%1: not a valid plug-in (%2)</translation>
    </message>
</context>
<context>
    <name>NoteLengthTable</name>
    <message>
        <source>L1 全音符</source>
        <translation>L1 Whole note</translation>
    </message>
    <message>
        <source>L2. 付点2分音符</source>
        <translation>L2. Dotted half note</translation>
    </message>
    <message>
        <source>L2 2分音符</source>
        <translation>L2 Half note</translation>
    </message>
    <message>
        <source>L3 3連2分音符</source>
        <translation>L3 Half-note triplet</translation>
    </message>
    <message>
        <source>L4. 付点4分音符</source>
        <translation>L4. Dotted quarter note</translation>
    </message>
    <message>
        <source>L4 ４分音符</source>
        <translation>L4 Quarter note</translation>
    </message>
    <message>
        <source>L8. 付点8分音符</source>
        <translation>L8. Dotted eighth note</translation>
    </message>
    <message>
        <source>L6 3連4分音符</source>
        <translation>L6 Quarter-note triplet</translation>
    </message>
    <message>
        <source>L8 8分音符</source>
        <translation>L8 Eighth note</translation>
    </message>
    <message>
        <source>L12 3連8分音符</source>
        <translation>L12 Eighth-note triplet</translation>
    </message>
    <message>
        <source>L16. 付点16分音符</source>
        <translation>L16. Dotted 16th note</translation>
    </message>
    <message>
        <source>L16 16分音符</source>
        <translation>L16 16th note</translation>
    </message>
    <message>
        <source>L32. 付点32分音符</source>
        <translation>L32. Dotted 32nd note</translation>
    </message>
    <message>
        <source>L24 3連16分音符</source>
        <translation>L24 16th-note triplet</translation>
    </message>
    <message>
        <source>L32 32分音符</source>
        <translation>L32 32nd note</translation>
    </message>
    <message>
        <source>L48 3連32分音符</source>
        <translation>L48 32nd-note triplet</translation>
    </message>
</context>
<context>
    <name>QtUserInterface</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SysExEditDialog</name>
    <message>
        <source>種類</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>TAboutDialog</name>
    <message>
        <source>MIDI Sequencer Vardel Version %1</source>
        <translation>MIDI Sequencer Vardel Version %1</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About Vardel</translation>
    </message>
</context>
<context>
    <name>TAllTrackWindow</name>
    <message>
        <source>End of tracks</source>
        <translation>End of tracks</translation>
    </message>
</context>
<context>
    <name>TCCDialog</name>
    <message>
        <source>Control Change</source>
        <translation>Control Change</translation>
    </message>
    <message>
        <source>CC#</source>
        <translation>CC#</translation>
    </message>
    <message>
        <source>gate</source>
        <translation>Gate</translation>
    </message>
    <message>
        <source>value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TCCSetting</name>
    <message>
        <source>1 以上の整数を入力してください</source>
        <translation>Enter a whole number of 1 or more</translation>
    </message>
    <message>
        <source>コントロールウィンドウの設定</source>
        <translation>Control Pane Settings</translation>
    </message>
    <message>
        <source>曲線/直線のインターバル</source>
        <translation>Curve and line interval</translation>
    </message>
</context>
<context>
    <name>TConductorDialog</name>
    <message>
        <source>Conductor / Marker</source>
        <translation>Conductor / Marker</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
</context>
<context>
    <name>TControlWindow</name>
    <message>
        <source>10:Pan</source>
        <translation>10:Pan</translation>
    </message>
    <message>
        <source>11:Exp.</source>
        <translation>11:Exp.</translation>
    </message>
    <message>
        <source>131:M.Vol.</source>
        <translation>131:M.Vol.</translation>
    </message>
    <message>
        <source>1:Mod.</source>
        <translation>1:Mod.</translation>
    </message>
    <message>
        <source>64:Hold</source>
        <translation>64:Hold</translation>
    </message>
    <message>
        <source>71:Res.</source>
        <translation>71:Res.</translation>
    </message>
    <message>
        <source>74:LPF</source>
        <translation>74:LPF</translation>
    </message>
    <message>
        <source>7:Vol.</source>
        <translation>7:Vol.</translation>
    </message>
    <message>
        <source>P.Bend</source>
        <translation>P.Bend</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>Velocity</translation>
    </message>
</context>
<context>
    <name>TDrumNoteSelect</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ドラムセットアップテンプレート</source>
        <translation>Drum Setup Template</translation>
    </message>
    <message>
        <source>生成するテンプレート</source>
        <translation>Template to insert</translation>
    </message>
</context>
<context>
    <name>TEventList</name>
    <message>
        <source> Meas Tick Step Event           Gate   Vel/Value</source>
        <translation> Meas Tick Step Event           Gate   Vel/Value</translation>
    </message>
</context>
<context>
    <name>TExclusiveReceiveDialog</name>
    <message>
        <source>ショーエクスクルーシブ受信</source>
        <translation>Receive System Exclusive</translation>
    </message>
    <message>
        <source>エクスクルーシブデータを受信中...</source>
        <translation>Receiving system exclusive data...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TFileInfoDialog</name>
    <message>
        <source>曲名</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>分解能</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>WRDトラック</source>
        <translation>WRD track</translation>
    </message>
</context>
<context>
    <name>TFilterDialog</name>
    <message>
        <source>イベントフィルター設定</source>
        <translation>Event Filter</translation>
    </message>
    <message>
        <source>全イベント</source>
        <translation>All events</translation>
    </message>
    <message>
        <source>コントロールチェンジ</source>
        <translation>Control changes</translation>
    </message>
    <message>
        <source>すべて表示</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>ノートイベント</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>プログラムチェンジ</source>
        <translation>Program changes</translation>
    </message>
    <message>
        <source>歌詞</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>エクスクルーシブ</source>
        <translation>System exclusive</translation>
    </message>
    <message>
        <source>テキスト</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>TGadgetWindowToP</name>
    <message>
        <source>行を高く</source>
        <translation>Taller rows</translation>
    </message>
    <message>
        <source>行を低く</source>
        <translation>Shorter rows</translation>
    </message>
</context>
<context>
    <name>THelpWindow</name>
    <message>
        <source>manual/ja/index.html</source>
        <comment>the manual of this language, beside the executable</comment>
        <translation>manual/en/index.html</translation>
    </message>
    <message>
        <source>Vardel ユーザーズマニュアル</source>
        <translation>Vardel User&apos;s Manual</translation>
    </message>
    <message>
        <source>ブラウザで開く</source>
        <translation>Open in Browser</translation>
    </message>
    <message>
        <source>マニュアルが見つかりません: %1</source>
        <translation>The manual was not found: %1</translation>
    </message>
</context>
<context>
    <name>TInputWindowBase</name>
    <message>
        <source>V=%1</source>
        <translation>V=%1</translation>
    </message>
    <message>
        <source> (%3d:%-4d =&gt; %3d:%-4d)</source>
        <translation> (%3d:%-4d =&gt; %3d:%-4d)</translation>
    </message>
    <message>
        <source> C</source>
        <translation> C</translation>
    </message>
    <message>
        <source>%3d:%-4d</source>
        <translation>%3d:%-4d</translation>
    </message>
</context>
<context>
    <name>TLanguageDialog</name>
    <message>
        <source>システムに合わせる</source>
        <translation>Same as the system</translation>
    </message>
    <message>
        <source>表示言語</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>次回の起動から有効になります。</source>
        <translation>Takes effect the next time Vardel starts.</translation>
    </message>
</context>
<context>
    <name>TLocationHeader</name>
    <message>
        <source>%1 (%2/%3 %4)</source>
        <translation>%1 (%2/%3 %4)</translation>
    </message>
</context>
<context>
    <name>TLumpSettingDialog</name>
    <message>
        <source>Velocity/Value</source>
        <translation>Velocity/Value</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Gate</source>
        <translation>Gate</translation>
    </message>
    <message>
        <source>Note Number</source>
        <translation>Note Number</translation>
    </message>
    <message>
        <source>n: 値をnにする</source>
        <translation>n: set the value to n</translation>
    </message>
    <message>
        <source>n%: 値をn%にする</source>
        <translation>n%: set the value to n%</translation>
    </message>
    <message>
        <source>*n: 値をn倍にする</source>
        <translation>*n: multiply the value by n</translation>
    </message>
    <message>
        <source>/n: 値を1/nにする</source>
        <translation>/n: divide the value by n</translation>
    </message>
    <message>
        <source>+n: 値を+nする</source>
        <translation>+n: add n to the value</translation>
    </message>
    <message>
        <source>-n: 値を-nする</source>
        <translation>-n: subtract n from the value</translation>
    </message>
    <message>
        <source>一括変更</source>
        <translation>Change Values</translation>
    </message>
</context>
<context>
    <name>TLyricPageDialog</name>
    <message>
        <source>歌詞表示開始</source>
        <translation>Start of Lyric Page</translation>
    </message>
    <message>
        <source>歌詞の表示範囲 (</source>
        <translation>Lyric area (</translation>
    </message>
    <message>
        <source>,</source>
        <translation>,</translation>
    </message>
    <message>
        <source>)-(</source>
        <translation>)-(</translation>
    </message>
    <message>
        <source>)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>文字色 (表示前)</source>
        <translation>Text color (before)</translation>
    </message>
    <message>
        <source>文字色 (表示後)</source>
        <translation>Text color (after)</translation>
    </message>
    <message>
        <source>センタリング表示</source>
        <translation>Centered</translation>
    </message>
    <message>
        <source>歌詞</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>文字「%1」はShift-JISで表せないため保存できません</source>
        <translation>The character &quot;%1&quot; has no Shift-JIS code, so the text cannot be stored</translation>
    </message>
</context>
<context>
    <name>TMIDIOUTDialog</name>
    <message>
        <source>%1 (見つかりません)</source>
        <translation>%1 (not found)</translation>
    </message>
    <message>
        <source>MIDI OUT</source>
        <translation>MIDI OUT</translation>
    </message>
    <message>
        <source>Port A</source>
        <translation>Port A</translation>
    </message>
    <message>
        <source>Port B</source>
        <translation>Port B</translation>
    </message>
    <message>
        <source>Port C</source>
        <translation>Port C</translation>
    </message>
    <message>
        <source>Port D</source>
        <translation>Port D</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation>(None)</translation>
    </message>
    <message>
        <source>Module</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>MIDI IN</source>
        <translation>MIDI IN</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Echo back</source>
        <translation>Echo back</translation>
    </message>
    <message>
        <source>メトロノーム</source>
        <translation>Metronome</translation>
    </message>
    <message>
        <source>1拍目</source>
        <translation>First beat</translation>
    </message>
    <message>
        <source>その他</source>
        <translation>Other beats</translation>
    </message>
    <message>
        <source>自動保存</source>
        <translation>Autosave</translation>
    </message>
    <message>
        <source> 分</source>
        <translation> min</translation>
    </message>
    <message>
        <source>しない</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>間隔</source>
        <translation>Every</translation>
    </message>
    <message>
        <source>%1 ms (JACK)</source>
        <translation>%1 ms (JACK)</translation>
    </message>
    <message>
        <source>出力遅延</source>
        <translation>Output latency</translation>
    </message>
</context>
<context>
    <name>TMainFrame</name>
    <message>
        <source>Tool Bar</source>
        <translation>Tool Bar</translation>
    </message>
</context>
<context>
    <name>TMonitorDialog</name>
    <message>
        <source>No fullcolor animation</source>
        <translation>No full-color animation</translation>
    </message>
</context>
<context>
    <name>TNoteDialog</name>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Octave</source>
        <translation>Octave</translation>
    </message>
    <message>
        <source>gate</source>
        <translation>Gate</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>Velocity</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TOpeningDialog</name>
    <message>
        <source>Complete.</source>
        <translation>Complete.</translation>
    </message>
    <message>
        <source>Initializing MIDI IN ports</source>
        <translation>Initializing MIDI IN ports</translation>
    </message>
    <message>
        <source>Initializing MIDI Out ports</source>
        <translation>Initializing MIDI OUT ports</translation>
    </message>
    <message>
        <source>Loading Virtual control change table</source>
        <translation>Loading the virtual control change table</translation>
    </message>
    <message>
        <source>Loading Plugin Modules...</source>
        <translation>Loading plug-in modules...</translation>
    </message>
</context>
<context>
    <name>TPCDialog</name>
    <message>
        <source>Program Change</source>
        <translation>Program Change</translation>
    </message>
    <message>
        <source>MAP</source>
        <translation>MAP</translation>
    </message>
    <message>
        <source>PC#</source>
        <translation>PC#</translation>
    </message>
    <message>
        <source>BANK</source>
        <translation>BANK</translation>
    </message>
    <message>
        <source>テストノート</source>
        <translation>Test note</translation>
    </message>
    <message>
        <source>テスト</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>テスト発音</source>
        <translation>Sound when changed</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>255 (None)</source>
        <translation>255 (None)</translation>
    </message>
</context>
<context>
    <name>TPianorollWindow</name>
    <message>
        <source>C%1</source>
        <translation>C%1</translation>
    </message>
    <message>
        <source>Velo=%1</source>
        <translation>Velo=%1</translation>
    </message>
</context>
<context>
    <name>TPlayParameter</name>
    <message>
        <source>Trk</source>
        <translation>Trk</translation>
    </message>
    <message>
        <source>CH#</source>
        <translation>CH#</translation>
    </message>
    <message>
        <source>MSB</source>
        <translation>MSB</translation>
    </message>
    <message>
        <source>LSB</source>
        <translation>LSB</translation>
    </message>
    <message>
        <source>PC#</source>
        <translation>PC#</translation>
    </message>
    <message>
        <source>Vol</source>
        <translation>Vol</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>Pan</translation>
    </message>
    <message>
        <source>Exp</source>
        <translation>Exp</translation>
    </message>
    <message>
        <source>PBend</source>
        <translation>PBend</translation>
    </message>
    <message>
        <source>Mod</source>
        <translation>Mod</translation>
    </message>
    <message>
        <source>Rev</source>
        <translation>Rev</translation>
    </message>
    <message>
        <source>Crs</source>
        <translation>Cho</translation>
    </message>
    <message>
        <source>Var</source>
        <translation>Var</translation>
    </message>
</context>
<context>
    <name>TQuantizeDialog</name>
    <message>
        <source>Quantize</source>
        <translation>Quantize</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>Adjust Gate time</source>
        <translation>Adjust gate time</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>強さは0から100の整数で指定してください</source>
        <translation>Enter a strength from 0 to 100</translation>
    </message>
</context>
<context>
    <name>TRealTimeRecordingDialog</name>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>&amp;Overwrite</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Record</source>
        <translation>&amp;Record</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>End</source>
        <translation>End</translation>
    </message>
    <message>
        <source>MIDI入力または演奏の準備ができていないため、録音できません。</source>
        <translation>Recording cannot start: the MIDI input or playback is not ready.</translation>
    </message>
    <message>
        <source>P&amp;lay</source>
        <translation>P&amp;lay</translation>
    </message>
    <message>
        <source>R&amp;eplace</source>
        <translation>R&amp;eplace</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>Realtime Recording</source>
        <translation>Real-Time Recording</translation>
    </message>
    <message>
        <source>Record track</source>
        <translation>Record track</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>メトロノーム</source>
        <translation>Metronome</translation>
    </message>
    <message>
        <source>曲が新しくなったため、録音を中止しました。</source>
        <translation>Recording stopped: a new song was loaded.</translation>
    </message>
    <message>
        <source>演奏テンポ</source>
        <translation>Playback tempo</translation>
    </message>
    <message>
        <source>等速</source>
        <translation>Normal speed</translation>
    </message>
    <message>
        <source>録音中のトラックが削除されたため、録音を中止しました。</source>
        <translation>Recording stopped: the record track was deleted.</translation>
    </message>
</context>
<context>
    <name>TScaleAssistDialog</name>
    <message>
        <source>Black/White</source>
        <translation>Black/White</translation>
    </message>
    <message>
        <source>Chord</source>
        <translation>Chord</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>コード／スケールアシスト</source>
        <translation>Chord/Scale Assist</translation>
    </message>
    <message>
        <source>灰 = 5th</source>
        <translation>Gray = 5th</translation>
    </message>
    <message>
        <source>灰 = その他</source>
        <translation>Gray = others</translation>
    </message>
    <message>
        <source>緑 = 3th</source>
        <translation>Green = 3rd</translation>
    </message>
    <message>
        <source>赤 = 9/11/13th</source>
        <translation>Red = 9th/11th/13th</translation>
    </message>
    <message>
        <source>赤 = 主音</source>
        <translation>Red = tonic</translation>
    </message>
    <message>
        <source>青 = 1th</source>
        <translation>Blue = root</translation>
    </message>
    <message>
        <source>黄 = 7th/6th</source>
        <translation>Yellow = 7th/6th</translation>
    </message>
</context>
<context>
    <name>TSelectPlugin</name>
    <message>
        <source>プラグインデータ作成</source>
        <translation>Create Plug-in Data</translation>
    </message>
    <message>
        <source>プラグイン</source>
        <translation>Plug-in</translation>
    </message>
    <message>
        <source>データ</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TSetupSheet</name>
    <message>
        <source>Setup...</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>MIDI OUT</source>
        <translation>MIDI OUT</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>TStepInputDialog</name>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Advance</source>
        <translation>Advance</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Duration/Step</source>
        <translation>Duration/Step</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Step Recording</source>
        <translation>Step Recording</translation>
    </message>
</context>
<context>
    <name>TTextDialog</name>
    <message>
        <source>Exclusive</source>
        <translation>System Exclusive</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>文字「%1」はShift-JISで表せないため保存できません</source>
        <translation>The character &quot;%1&quot; has no Shift-JIS code, so the text cannot be stored</translation>
    </message>
    <message>
        <source>エクスクルーシブを解釈できません: %1</source>
        <translation>The exclusive message cannot be read: %1</translation>
    </message>
</context>
<context>
    <name>TTimeSignatureDialog</name>
    <message>
        <source>Time/Key Signature</source>
        <translation>Time/Key Signature</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Time Signature</source>
        <translation>Time Signature</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Comment (Marker)</source>
        <translation>Comment (Marker)</translation>
    </message>
</context>
<context>
    <name>TTrackDialog</name>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Melody</source>
        <translation>Melody</translation>
    </message>
    <message>
        <source>Rhythm</source>
        <translation>Rhythm</translation>
    </message>
    <message>
        <source>SFX</source>
        <translation>SFX</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Drums</source>
        <translation>Drums</translation>
    </message>
    <message>
        <source>Key+</source>
        <translation>Key+</translation>
    </message>
    <message>
        <source>Step+</source>
        <translation>Step+</translation>
    </message>
    <message>
        <source>Velocity+</source>
        <translation>Velocity+</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>CH#</source>
        <translation>CH#</translation>
    </message>
    <message>
        <source>MIDI Module</source>
        <translation>MIDI Module</translation>
    </message>
    <message>
        <source>General MIDI Drum</source>
        <translation>General MIDI Drum</translation>
    </message>
</context>
<context>
    <name>TTrackManager</name>
    <message>
        <source>--- end of tracks ---</source>
        <translation>--- end of tracks ---</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>CH</translation>
    </message>
    <message>
        <source>END</source>
        <translation>END</translation>
    </message>
    <message>
        <source>KY+</source>
        <translation>KY+</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>ST+</source>
        <translation>ST+</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Track Manager</source>
        <translation>Track Manager</translation>
    </message>
    <message>
        <source>Trk.</source>
        <translation>Trk.</translation>
    </message>
</context>
<context>
    <name>TTrackMonitor</name>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
</context>
<context>
    <name>TTrackParameter</name>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
</context>
<context>
    <name>TTrackWindow</name>
    <message>
        <source>▼</source>
        <translation>▼</translation>
    </message>
    <message>
        <source>▲</source>
        <translation>▲</translation>
    </message>
    <message>
        <source>List</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>SOLO</source>
        <translation>SOLO</translation>
    </message>
    <message>
        <source>ALL</source>
        <translation>ALL</translation>
    </message>
    <message>
        <source>Rec</source>
        <translation>Rec</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>TV</source>
        <translation>TV</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Sel</source>
        <translation>Sel</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>Erase</source>
        <translation>Erase</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>Len</source>
        <translation>Len</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
    <message>
        <source>Rand</source>
        <translation>Rand</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Follow</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>範囲選択モード(&amp;S)</source>
        <translation>&amp;Select Mode</translation>
    </message>
    <message>
        <source>描画モード(&amp;D)</source>
        <translation>&amp;Draw Mode</translation>
    </message>
    <message>
        <source>削除モード(&amp;E)</source>
        <translation>&amp;Erase Mode</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>挿入貼り付け(&amp;M)</source>
        <translation>Paste &amp;Insert</translation>
    </message>
    <message>
        <source>削除(Delete)(&amp;D)</source>
        <translation>De&amp;lete</translation>
    </message>
    <message>
        <source>削除(Erase)(&amp;E)</source>
        <translation>Erase and Close &amp;Gap</translation>
    </message>
    <message>
        <source>空白挿入(&amp;I)</source>
        <translation>Insert &amp;Blank</translation>
    </message>
    <message>
        <source>一括変更(&amp;L)</source>
        <translation>Change &amp;Values...</translation>
    </message>
    <message>
        <source>トランスポーズ(&amp;R)</source>
        <translation>Tra&amp;nspose...</translation>
    </message>
    <message>
        <source>クォンタイズ(&amp;Q)</source>
        <translation>&amp;Quantize...</translation>
    </message>
    <message>
        <source>1 Octive Up</source>
        <translation>Octave Up</translation>
    </message>
    <message>
        <source>1 Octove Down</source>
        <translation>Octave Down</translation>
    </message>
    <message>
        <source>ループ演奏(&amp;O)</source>
        <translation>L&amp;oop Selection</translation>
    </message>
    <message>
        <source>演奏位置セット(&amp;L)</source>
        <translation>Set Play &amp;Position</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>Track Window</source>
        <translation>Track Window</translation>
    </message>
    <message>
        <source>Track List</source>
        <translation>Track List</translation>
    </message>
    <message>
        <source>Go!</source>
        <translation>Go!</translation>
    </message>
    <message>
        <source>Play!</source>
        <translation>Play!</translation>
    </message>
    <message>
        <source>Mark %1</source>
        <translation>Mark %1</translation>
    </message>
    <message>
        <source>Track #%1 [%2]</source>
        <translation>Track #%1 [%2]</translation>
    </message>
    <message>
        <source>Conductor Track</source>
        <translation>Conductor Track</translation>
    </message>
    <message>
        <source>#%1: %2</source>
        <translation>#%1: %2</translation>
    </message>
    <message>
        <source>M%1</source>
        <translation>M%1</translation>
    </message>
    <message>
        <source>%1/%2 %3</source>
        <translation>%1/%2 %3</translation>
    </message>
    <message>
        <source>プロパティ(&amp;R)</source>
        <translation>P&amp;roperties...</translation>
    </message>
    <message>
        <source>クォンタイズの強さは0から100の範囲で指定してください。</source>
        <translation>Enter a quantize strength from 0 to 100.</translation>
    </message>
    <message>
        <source>カーソル行にイベントがないため、受信したエクスクルーシブデータを挿入できませんでした。</source>
        <translation>The received exclusive data could not be inserted: there is no event at the cursor line.</translation>
    </message>
</context>
<context>
    <name>TTransposeDialog</name>
    <message>
        <source>-12 - 完全８度       </source>
        <translation>-12 - Perfect octave </translation>
    </message>
    <message>
        <source>-11 - 長７度         </source>
        <translation>-11 - Major seventh  </translation>
    </message>
    <message>
        <source>-10 - 短７度         </source>
        <translation>-10 - Minor seventh  </translation>
    </message>
    <message>
        <source>- 9 - 長６度         </source>
        <translation>- 9 - Major sixth    </translation>
    </message>
    <message>
        <source>- 8 - 短６度         </source>
        <translation>- 8 - Minor sixth    </translation>
    </message>
    <message>
        <source>- 7 - 完全５度       </source>
        <translation>- 7 - Perfect fifth  </translation>
    </message>
    <message>
        <source>- 6 - 増４度／減５度 </source>
        <translation>- 6 - Tritone        </translation>
    </message>
    <message>
        <source>- 5 - 完全４度       </source>
        <translation>- 5 - Perfect fourth </translation>
    </message>
    <message>
        <source>- 4 - 長３度         </source>
        <translation>- 4 - Major third    </translation>
    </message>
    <message>
        <source>- 3 - 短３度         </source>
        <translation>- 3 - Minor third    </translation>
    </message>
    <message>
        <source>- 2 - 長２度         </source>
        <translation>- 2 - Major second   </translation>
    </message>
    <message>
        <source>- 1 - 短２度         </source>
        <translation>- 1 - Minor second   </translation>
    </message>
    <message>
        <source>  0 - 完全１度       </source>
        <translation>  0 - Unison         </translation>
    </message>
    <message>
        <source>+ 1 - 短２度         </source>
        <translation>+ 1 - Minor second   </translation>
    </message>
    <message>
        <source>+ 2 - 長２度         </source>
        <translation>+ 2 - Major second   </translation>
    </message>
    <message>
        <source>+ 3 - 短３度         </source>
        <translation>+ 3 - Minor third    </translation>
    </message>
    <message>
        <source>+ 4 - 長３度         </source>
        <translation>+ 4 - Major third    </translation>
    </message>
    <message>
        <source>+ 5 - 完全４度       </source>
        <translation>+ 5 - Perfect fourth </translation>
    </message>
    <message>
        <source>+ 6 - 増４度／減５度 </source>
        <translation>+ 6 - Tritone        </translation>
    </message>
    <message>
        <source>+ 7 - 完全５度       </source>
        <translation>+ 7 - Perfect fifth  </translation>
    </message>
    <message>
        <source>+ 8 - 短６度         </source>
        <translation>+ 8 - Minor sixth    </translation>
    </message>
    <message>
        <source>+ 9 - 長６度         </source>
        <translation>+ 9 - Major sixth    </translation>
    </message>
    <message>
        <source>+10 - 短７度         </source>
        <translation>+10 - Minor seventh  </translation>
    </message>
    <message>
        <source>+11 - 長７度         </source>
        <translation>+11 - Major seventh  </translation>
    </message>
    <message>
        <source>+12 - 完全８度       </source>
        <translation>+12 - Perfect octave </translation>
    </message>
    <message>
        <source>トランスポーズ</source>
        <translation>Transpose</translation>
    </message>
</context>
<context>
    <name>TVardelApplication</name>
    <message>
        <source>ファイル</source>
        <translation>Song</translation>
    </message>
    <message>
        <source>ファイル情報</source>
        <translation>Song Information</translation>
    </message>
    <message>
        <source>Property of tracks</source>
        <translation>Track Properties</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Track %1</translation>
    </message>
</context>
<context>
    <name>TrackMenu</name>
    <message>
        <source>プロパティ(&amp;R)</source>
        <translation>P&amp;roperties...</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>新しいトラックを挿入(&amp;I)</source>
        <translation>&amp;Insert New Track</translation>
    </message>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
</context>
<context>
    <name>WindowTitle</name>
    <message>
        <source>新規ファイル</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>&lt;新規&gt; </source>
        <translation>&lt;new&gt; </translation>
    </message>
    <message>
        <source>&lt;変更&gt; </source>
        <translation>&lt;modified&gt; </translation>
    </message>
</context>
</TS>
