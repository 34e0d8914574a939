<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TAllTrackWindow</name>
    <message>
        <source>End of tracks</source>
        <translation>End of tracks</translation>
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
    <name>TInputWindowBase</name>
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
        <translation>The character "%1" has no Shift-JIS code, so the text cannot be stored</translation>
    </message>
</context>
<context>
    <name>TMIDIOUTDialog</name>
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
    <name>TTrackWindow</name>
    <message>
        <source>カーソル行にイベントがないため、受信したエクスクルーシブデータを挿入できませんでした。</source>
        <translation>The received exclusive data could not be inserted: there is no event at the cursor line.</translation>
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
</TS>
