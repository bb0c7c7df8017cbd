<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>BasicPage</name>
    <message>
        <source>&amp;Audio Format</source>
        <extracomment>The section&apos;s title; the letter after &quot;&amp;&quot; is its mnemonic (Alt+letter opens or closes it).</extracomment>
        <translation>オーディオ形式(&amp;A)</translation>
    </message>
</context>
<context>
    <name>IBasicPage</name>
    <message>
        <source>Basic Page</source>
        <translation>基本設定</translation>
    </message>
</context>
<context>
    <name>IMPAEncoderDlg</name>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder Dialog</source>
        <translation>Quillbarrow MPEG-1/2 オーディオエンコーダー設定</translation>
    </message>
    <message>
        <source>Click this button to load/restore the default settings for selected preset.</source>
        <translation>選択したプリセットの既定の設定を読み込み、元に戻します。</translation>
    </message>
    <message>
        <source>Alt+L</source>
        <translation>Alt+L</translation>
    </message>
    <message>
        <source>Alt+S</source>
        <translation>Alt+S</translation>
    </message>
    <message>
        <source>Info Window</source>
        <translation>情報ウィンドウ</translation>
    </message>
    <message>
        <source>Basic Settings</source>
        <translation>基本設定</translation>
    </message>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder</source>
        <translation>Quillbarrow MPEG-1/2 オーディオエンコーダー</translation>
    </message>
    <message>
        <source>&amp;Preset:</source>
        <translation>プリセット(&amp;P)：</translation>
    </message>
    <message>
        <source>Alt+R</source>
        <translation>Alt+R</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation>Alt+C</translation>
    </message>
    <message>
        <source>Alt+O</source>
        <translation>Alt+O</translation>
    </message>
</context>
<context>
    <name>IMPEGAudioPage</name>
    <message>
        <source>MPEG Audio Page</source>
        <translation>MPEG オーディオ</translation>
    </message>
    <message>
        <source>La&amp;yer:</source>
        <translation>レイヤー(&amp;Y)：</translation>
    </message>
    <message>
        <source>&amp;Mode:</source>
        <translation>モード(&amp;M)：</translation>
    </message>
    <message>
        <source>&amp;Bitrate (kbps):</source>
        <extracomment>kbps: kilobits per second, the unit of the bitrate rows</extracomment>
        <translation>ビットレート (kbps)(&amp;B)：</translation>
    </message>
    <message>
        <source>Psyc&amp;hoacoustic Model:</source>
        <translation>心理音響モデル(&amp;H)：</translation>
    </message>
    <message>
        <source>&amp;Emphasis:</source>
        <translation>エンファシス(&amp;E)：</translation>
    </message>
    <message>
        <source>Set pri&amp;vate bit</source>
        <translation>プライベートビット(&amp;V)</translation>
    </message>
    <message>
        <source>Set copyri&amp;ght bit</source>
        <translation>著作権ビット(&amp;G)</translation>
    </message>
    <message>
        <source>Set error pro&amp;tection bit</source>
        <translation>エラー保護 (CRC)(&amp;T)</translation>
    </message>
    <message>
        <source>Set orig&amp;inal bit</source>
        <translation>オリジナルビット(&amp;I)</translation>
    </message>
</context>
<context>
    <name>InfoWindowAccess</name>
    <message>
        <source>Error: </source>
        <extracomment>Spoken by a screen reader before an error message of the info window.</extracomment>
        <translation>エラー：</translation>
    </message>
    <message>
        <source>Warning: </source>
        <extracomment>Spoken by a screen reader before a warning of the info window.</extracomment>
        <translation>警告：</translation>
    </message>
    <message>
        <source>Information: </source>
        <extracomment>Spoken by a screen reader before an information message of the info window.</extracomment>
        <translation>情報：</translation>
    </message>
    <message>
        <source>No messages.</source>
        <translation>メッセージはありません。</translation>
    </message>
    <message>
        <source>The settings were not accepted.</source>
        <translation>設定は受け付けられませんでした。</translation>
    </message>
</context>
<context>
    <name>MPAEncoderDlg</name>
    <message>
        <source>Load Config File...</source>
        <translation>設定ファイルを開く...</translation>
    </message>
    <message>
        <source>Config Files (*.cfg *.ini);;MPEG Files (*.m2p *.m2t *.m4p *.mp2 *.mp4 *.mpa *.mpeg *.mpg *.mxf *.trp *.ts *.ifo)</source>
        <translation>設定ファイル (*.cfg *.ini);;MPEG ファイル (*.m2p *.m2t *.m4p *.mp2 *.mp4 *.mpa *.mpeg *.mpg *.mxf *.trp *.ts *.ifo)</translation>
    </message>
    <message>
        <source>Save Config File...</source>
        <translation>設定ファイルを保存...</translation>
    </message>
    <message>
        <source>Config Files (*.cfg *.ini)</source>
        <translation>設定ファイル (*.cfg *.ini)</translation>
    </message>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder</source>
        <translation>Quillbarrow MPEG-1/2 オーディオエンコーダー</translation>
    </message>
    <message>
        <source>File already exists.
Do you want to overwrite it?</source>
        <translation>ファイルは既に存在します。
上書きしますか？</translation>
    </message>
    <message>
        <source>The file %1 could not be saved.</source>
        <translation>ファイル %1 を保存できませんでした。</translation>
    </message>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder Dialog</source>
        <translation>Quillbarrow MPEG-1/2 オーディオエンコーダー設定</translation>
    </message>
    <message>
        <source>Restore preset</source>
        <translation>プリセットに戻す</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>設定を読み込む</translation>
    </message>
    <message>
        <source>Save settings</source>
        <translation>設定を保存</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Basic Settings</source>
        <translation>基本設定</translation>
    </message>
    <message>
        <source>AVC HD</source>
        <translation>AVC HD</translation>
    </message>
    <message>
        <source>MPEG-1</source>
        <translation>MPEG-1</translation>
    </message>
    <message>
        <source>MPEG-1 VideoCD</source>
        <translation>MPEG-1 VideoCD</translation>
    </message>
    <message>
        <source>MPEG-1 DVD</source>
        <translation>MPEG-1 DVD</translation>
    </message>
    <message>
        <source>MPEG-1 DVD-VR</source>
        <translation>MPEG-1 DVD-VR</translation>
    </message>
    <message>
        <source>MPEG-2</source>
        <translation>MPEG-2</translation>
    </message>
    <message>
        <source>MPEG-2 SuperVCD</source>
        <translation>MPEG-2 SuperVCD</translation>
    </message>
    <message>
        <source>MPEG-2 DVD</source>
        <translation>MPEG-2 DVD</translation>
    </message>
    <message>
        <source>MPEG-2 DVD-VR</source>
        <translation>MPEG-2 DVD-VR</translation>
    </message>
    <message>
        <source>MPEG-2 DVB</source>
        <translation>MPEG-2 DVB</translation>
    </message>
    <message>
        <source>MPEG-2 MICROMV</source>
        <translation>MPEG-2 MICROMV</translation>
    </message>
    <message>
        <source>MPEG-2 DVHS</source>
        <translation>MPEG-2 DVHS</translation>
    </message>
    <message>
        <source>MPEG-2 ATSC</source>
        <translation>MPEG-2 ATSC</translation>
    </message>
    <message>
        <source>MPEG-2 ATSC high</source>
        <translation>MPEG-2 ATSC high</translation>
    </message>
    <message>
        <source>MPEG-2 HDV HD1</source>
        <translation>MPEG-2 HDV HD1</translation>
    </message>
    <message>
        <source>MPEG-2 HDV HD2</source>
        <translation>MPEG-2 HDV HD2</translation>
    </message>
    <message>
        <source>MPEG-2 D10</source>
        <translation>MPEG-2 D10</translation>
    </message>
    <message>
        <source>MPEG-2 CableLabs</source>
        <translation>MPEG-2 CableLabs</translation>
    </message>
    <message>
        <source>MPEG-2 HD DVD</source>
        <translation>MPEG-2 HD DVD</translation>
    </message>
    <message>
        <source>MPEG-2 Blu-ray Disc</source>
        <translation>MPEG-2 Blu-ray Disc</translation>
    </message>
    <message>
        <source>F5: default skin, F6: metal skin</source>
        <translation>F5: 標準スキン、F6: メタルスキン</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder</source>
        <translation>Quillbarrow MPEG-1/2 オーディオエンコーダー</translation>
    </message>
    <message>
        <source>Layer 1</source>
        <translation>レイヤー 1</translation>
    </message>
    <message>
        <source>Layer 2</source>
        <translation>レイヤー 2</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>ステレオ</translation>
    </message>
    <message>
        <source>Joint Stereo</source>
        <translation>ジョイントステレオ</translation>
    </message>
    <message>
        <source>Dual Channel</source>
        <translation>デュアルチャンネル</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>モノラル</translation>
    </message>
    <message>
        <source>Model 1</source>
        <translation>モデル 1</translation>
    </message>
    <message>
        <source>Model 2</source>
        <translation>モデル 2</translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>Emphasis switched off</extracomment>
        <translation>なし</translation>
    </message>
    <message>
        <source>50/15 µs</source>
        <extracomment>Emphasis with the time constants 50 and 15 microseconds (µs)</extracomment>
        <translation>50/15 µs</translation>
    </message>
    <message>
        <source>CCITT J.17</source>
        <translation>CCITT J.17</translation>
    </message>
</context>
</TS>
