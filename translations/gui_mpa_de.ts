<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>BasicPage</name>
    <message>
        <source>&amp;Audio Format</source>
        <extracomment>The section&apos;s title; the letter after &quot;&amp;&quot; is its mnemonic (Alt+letter opens or closes it).</extracomment>
        <translation>A&amp;udioformat</translation>
    </message>
</context>
<context>
    <name>IBasicPage</name>
    <message>
        <source>Basic Page</source>
        <translation>Grundeinstellungen</translation>
    </message>
</context>
<context>
    <name>IMPAEncoderDlg</name>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder Dialog</source>
        <translation>Quillbarrow MPEG-1/2-Audioencoder – Einstellungen</translation>
    </message>
    <message>
        <source>Click this button to load/restore the default settings for selected preset.</source>
        <translation>Lädt die Standardwerte der gewählten Vorgabe bzw. stellt sie wieder her.</translation>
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
        <translation>Infofenster</translation>
    </message>
    <message>
        <source>Basic Settings</source>
        <translation>Grundeinstellungen</translation>
    </message>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder</source>
        <translation>Quillbarrow MPEG-1/2-Audioencoder</translation>
    </message>
    <message>
        <source>&amp;Preset:</source>
        <translation>&amp;Vorgabe:</translation>
    </message>
    <message>
        <source>Alt+R</source>
        <translation>Alt+W</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation>Alt+A</translation>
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
        <translation>MPEG-Audio</translation>
    </message>
    <message>
        <source>La&amp;yer:</source>
        <translation>La&amp;yer:</translation>
    </message>
    <message>
        <source>&amp;Mode:</source>
        <translation>&amp;Modus:</translation>
    </message>
    <message>
        <source>&amp;Bitrate (kbps):</source>
        <extracomment>kbps: kilobits per second, the unit of the bitrate rows</extracomment>
        <translation>&amp;Bitrate (kbit/s):</translation>
    </message>
    <message>
        <source>Psyc&amp;hoacoustic Model:</source>
        <translation>&amp;Psychoakustik:</translation>
    </message>
    <message>
        <source>&amp;Emphasis:</source>
        <translation>&amp;Emphasis:</translation>
    </message>
    <message>
        <source>Set pri&amp;vate bit</source>
        <translation>P&amp;rivate-Bit</translation>
    </message>
    <message>
        <source>Set copyri&amp;ght bit</source>
        <translation>&amp;Copyright-Bit</translation>
    </message>
    <message>
        <source>Set error pro&amp;tection bit</source>
        <translation>&amp;Fehlerschutz-Bit</translation>
    </message>
    <message>
        <source>Set orig&amp;inal bit</source>
        <translation>Ori&amp;ginal-Bit</translation>
    </message>
</context>
<context>
    <name>InfoWindowAccess</name>
    <message>
        <source>Error: </source>
        <extracomment>Spoken by a screen reader before an error message of the info window.</extracomment>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>Warning: </source>
        <extracomment>Spoken by a screen reader before a warning of the info window.</extracomment>
        <translation>Warnung: </translation>
    </message>
    <message>
        <source>Information: </source>
        <extracomment>Spoken by a screen reader before an information message of the info window.</extracomment>
        <translation>Information: </translation>
    </message>
    <message>
        <source>No messages.</source>
        <translation>Keine Meldungen.</translation>
    </message>
    <message>
        <source>The settings were not accepted.</source>
        <translation>Die Einstellungen wurden nicht übernommen.</translation>
    </message>
</context>
<context>
    <name>MPAEncoderDlg</name>
    <message>
        <source>Load Config File...</source>
        <translation>Konfigurationsdatei laden...</translation>
    </message>
    <message>
        <source>Config Files (*.cfg *.ini);;MPEG Files (*.m2p *.m2t *.m4p *.mp2 *.mp4 *.mpa *.mpeg *.mpg *.mxf *.trp *.ts *.ifo)</source>
        <translation>Konfigurationsdateien (*.cfg *.ini);;MPEG-Dateien (*.m2p *.m2t *.m4p *.mp2 *.mp4 *.mpa *.mpeg *.mpg *.mxf *.trp *.ts *.ifo)</translation>
    </message>
    <message>
        <source>Save Config File...</source>
        <translation>Konfigurationsdatei speichern...</translation>
    </message>
    <message>
        <source>Config Files (*.cfg *.ini)</source>
        <translation>Konfigurationsdateien (*.cfg *.ini)</translation>
    </message>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder</source>
        <translation>Quillbarrow MPEG-1/2-Audioencoder</translation>
    </message>
    <message>
        <source>File already exists.
Do you want to overwrite it?</source>
        <translation>Die Datei ist bereits vorhanden.
Möchten Sie sie überschreiben?</translation>
    </message>
    <message>
        <source>The file %1 could not be saved.</source>
        <translation>Die Datei %1 konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder Dialog</source>
        <translation>Quillbarrow MPEG-1/2-Audioencoder – Einstellungen</translation>
    </message>
    <message>
        <source>Restore preset</source>
        <translation>Vorgabe wiederherstellen</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>Einstellungen laden</translation>
    </message>
    <message>
        <source>Save settings</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Basic Settings</source>
        <translation>Grundeinstellungen</translation>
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
        <translation>F5: Standard-Skin, F6: Metall-Skin</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Quillbarrow MPEG-1/2 Audio Encoder</source>
        <translation>Quillbarrow MPEG-1/2-Audioencoder</translation>
    </message>
    <message>
        <source>Layer 1</source>
        <translation>Layer 1</translation>
    </message>
    <message>
        <source>Layer 2</source>
        <translation>Layer 2</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Joint Stereo</source>
        <translation>Joint-Stereo</translation>
    </message>
    <message>
        <source>Dual Channel</source>
        <translation>Zweikanal</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Model 1</source>
        <translation>Modell 1</translation>
    </message>
    <message>
        <source>Model 2</source>
        <translation>Modell 2</translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>Emphasis switched off</extracomment>
        <translation>Aus</translation>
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
