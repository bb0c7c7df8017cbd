// SPDX-License-Identifier: MIT
// mpa-config on good and bad input: output, exit codes, the cause of every failed load, JSON for
// scripts, units in set, write errors on standard output, messages in the user's language, and
// files left as they were.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "program_run.h"
#include "require_tool.h"

namespace {

using Run = ProgramRun;

// Builds the path from QB_BUILD_DIR on each call, so the tests run the program of the build under
// test and not one found through PATH. With the variable unset the path becomes /bin/mpa-config.
QString mpaConfigPath()
{
    return QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR")) + "/bin/mpa-config";
}

// Runs program with its standard output going to the file stdoutFile (/dev/full).
Run runWithStdoutFile(const QString& program, const QStringList& args, const QString& stdoutFile)
{
    QProcess p;
    // The redirection has to be set before start(); QProcess applies it while it launches the
    // child.
    p.setStandardOutputFile(stdoutFile);
    p.start(program, args);
    // False both for a program that did not start and for one still running after 60 seconds.
    if (!p.waitForFinished(60000))
        return {};
    // exitCode() means something only after a normal exit, so a crash becomes -2, which none of
    // the expected codes (0, 1, 2) can match. The output field stays empty because standard output
    // went to the file, not to this process.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString(),
            QString::fromUtf8(p.readAllStandardError())};
}

// The environment is a parameter so that the language and display tests can change it for one run
// without touching the test's own; other calls inherit the current one.
Run mpaConfig(const QStringList& args,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return runProgram(mpaConfigPath(), args, env);
}

// A file that is missing or cannot be opened gives the same empty array as an empty file.
// Comparisons before and after a run therefore show changed bytes, not whether the file exists.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the file or replaces all of its content. QFile closes the file on return, so a program
// started afterwards finds the bytes there.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Three settings with a comment before them and a foreign section after them, so that a test can
// see whether set keeps what it does not own. Layer and bit rate are left out on purpose for
// show's defaults to fill in.
const QByteArray example = "# mine\n[MPA Settings]\naudio_type = 4\naudio_frequency = 48000\n"
                           "audio_mode = 1\n[Other]\nkeep = me\n";

bool writeExample(const QString& path)
{
    return writeFile(path, example);
}

// Settings the check accepts: Layer II, 48 kHz, stereo, 192 kbit/s.
const QByteArray accepted = "[MPA Settings]\naudio_type = 0\naudio_frequency = 48000\n"
                            "audio_mode = 0\naudio_layer = 2\npsych_model = 1\n"
                            "audio_bitrate = 10\n";
// Settings the check refuses: Layer 3.
const QByteArray refused = "[MPA Settings]\naudio_type = 0\naudio_frequency = 48000\n"
                           "audio_mode = 0\naudio_layer = 3\npsych_model = 1\n"
                           "audio_bitrate = 10\n";

// Dropping empty parts removes the piece after the last newline, so the size of the list is the
// number of non-blank lines printed.
QStringList lines(const QString& text)
{
    return text.split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Each test starts mpa-config as a child process and judges it from outside: exit code, standard
// output, standard error and the files left behind. Qt Test runs initTestCase first, then the
// slots in the order declared, and calls a slot once per row of its _data partner. The expected
// codes follow one scheme: 0 for success, 1 when a file, the module, the output or the display
// fails or the check refuses the settings, 2 for a wrong command line. Tests that write settings
// use a temporary folder of their own; media_ is filled once and must stay unchanged afterwards.
class TestMpaConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void info();
    void showAligned();
    void showJson();
    void setChangesKeysAndKeepsTheRest();
    void badInputNeverWrites_data();
    void badInputNeverWrites();
    void loadCauses_data();
    void loadCauses();
    void layer3BehindImportedExtension();
    void setStartsFromNoSettings_data();
    void setStartsFromNoSettings();
    void setWarnsAndSaves();
    void setUnits_data();
    void setUnits();
    void checkJson_data();
    void checkJson();
    void importJson();
    void options_data();
    void options();
    void stdoutLost_data();
    void stdoutLost();
    void localizedMessages_data();
    void localizedMessages();
    void helpAndUsage();
    void dialogWithoutDisplay();

private:
    // Runs mpa-config so that a file of mode 000 cannot be read (root can read anything).
    Run withoutReadOverride(const QStringList& args);
    QTemporaryDir media_; // the inputs of loadCauses, made once
};

// Makes one input for each cause that loadCauses expects, plus good.mp2 and song.wav, which other
// tests read too. When it fails, Qt Test runs none of the other slots.
void TestMpaConfig::initTestCase()
{
    QVERIFY(media_.isValid());
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    const QString sox = QStandardPaths::findExecutable("sox");
    if (ffmpeg.isEmpty() || sox.isEmpty())
        QB_MISSING_TOOL(
            "ffmpeg and sox make the media inputs (scripts/setup.sh test installs them)");
    // The codec options come after -i and before the output name, which makes them options of the
    // output. A QVERIFY2 in a lambda returns from the lambda alone, so a failed conversion marks
    // the test as failed while the lines after the call still run.
    auto ff = [&](const QStringList& codec, const QString& name) {
        // One second of a 440 Hz tone at 48 kHz, in mono. -nostdin and -y keep ffmpeg from waiting
        // for an answer, and "-v error" leaves only errors in r.err for the failure message.
        QStringList args{
            "-nostdin", "-v",    "error", "-y",
            "-f",       "lavfi", "-i",    "sine=frequency=440:duration=1:sample_rate=48000"};
        args << codec << media_.filePath(name);
        const Run r = runProgram(ffmpeg, args);
        QVERIFY2(r.code == 0, qPrintable(name + ": " + r.err));
    };
    // The first three inputs separate container from content: a transport stream and an MP4 file
    // whose audio is not MPEG audio, then real MP2 audio in a container that is not imported.
    ff({"-c:a", "ac3", "-f", "mpegts"}, "ac3-only.ts");
    ff({"-c:a", "aac"}, "aac.mp4");
    ff({"-c:a", "mp2"}, "mp2.mkv");
    ff({"-c:a", "libmp3lame"}, "song.mp3");
    // The valid stream. 192 kbit/s in Layer II at 48 kHz is bit rate code 10, the value
    // showAligned looks for.
    ff({"-c:a", "mp2", "-b:a", "192k", "-f", "mp2"}, "good.mp2");
    // Same bytes under another name: as .mp3 the extension is refused, as .mpa the file is read
    // and found to be Layer III.
    QVERIFY(QFile::copy(media_.filePath("song.mp3"), media_.filePath("mp3-inside.mpa")));
    // -n gives sox no input file, so synth makes the sound. The WAV has to exist before the next
    // step converts it to FLAC, and encode takes it as input in localizedMessages.
    const Run wav = runProgram(sox, {"-n", "-r", "48000", "-c", "2", media_.filePath("song.wav"),
                                     "synth", "1", "sine", "440"});
    QCOMPARE(wav.code, 0);
    const Run flac = runProgram(sox, {media_.filePath("song.wav"), media_.filePath("song.flac")});
    QCOMPARE(flac.code, 0);
    // A stream cut inside its first frame (a 192 kbit/s frame is 576 bytes).
    QVERIFY(writeFile(media_.filePath("cut.mp2"), readAll(media_.filePath("good.mp2")).left(300)));
    QVERIFY(writeFile(media_.filePath("text.mp2"), "not a stream, just some text\n"));
    QVERIFY(writeFile(media_.filePath("empty.mp2"), QByteArray()));
    QVERIFY(writeFile(media_.filePath("empty.cfg"), QByteArray()));
    // The length is given because of the zero byte inside: without it the array would end after
    // the first two bytes and lose the part that makes the content binary.
    QVERIFY(writeFile(media_.filePath("binary.cfg"), QByteArray("\x01\x02\0\x03\n\n", 6)));
    QVERIFY(writeFile(media_.filePath("unreadable.cfg"), accepted));
    QVERIFY(writeFile(media_.filePath("unreadable.mp2"), readAll(media_.filePath("good.mp2"))));
    // An empty permission set is mode 000. It comes after the writes, since an ordinary user could
    // no longer open the files for writing.
    QVERIFY(QFile::setPermissions(media_.filePath("unreadable.cfg"), {}));
    QVERIFY(QFile::setPermissions(media_.filePath("unreadable.mp2"), {}));
    // Folders with names a settings file and a media file could have, so that the extension cannot
    // be the reason for the refusal.
    QVERIFY(QDir().mkpath(media_.filePath("folder.cfg")));
    QVERIFY(QDir().mkpath(media_.filePath("folder.mpg")));
}

// An ordinary user is refused by mode 000 already, so the program runs directly. For root it is
// started through setpriv, which passes on its exit code and output.
Run TestMpaConfig::withoutReadOverride(const QStringList& args)
{
    if (geteuid() != 0)
        return mpaConfig(args);
    // Root reads any file through two capabilities; without them a file of mode 000 is as
    // unreadable to it as to anyone (and the build folder stays its own).
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    // Without setpriv root has no way to run the case, so an empty Run comes back; loadCauses
    // takes code -1 on an unreadable file as this sign.
    if (setpriv.isEmpty())
        return {};
    // The minus signs drop the two capabilities. Both sets need it: when root executes a program,
    // the kernel gives it the inheritable and the bounding set together, so a capability left in
    // either one would return.
    const QString caps = "-dac_override,-dac_read_search";
    return runProgram(setpriv,
                      QStringList{"--inh-caps=" + caps, "--bounding-set=" + caps, mpaConfigPath()} +
                          args);
}

// Compares the whole output, so a changed version, platform name or number of lines fails here.
void TestMpaConfig::info()
{
    const Run r = mpaConfig({"info"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("1: Quillbarrow MPEG-1/2 Audio Encoder Configuration Module\n"
                                   "2: 0\n3: 1\n4: 8.5.0.14577\n5: QBPLATFORM_X64\n"));
}

void TestMpaConfig::showAligned()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfg");
    QVERIFY(writeExample(path));
    const Run r = mpaConfig({"show", path});
    QCOMPARE(r.code, 0);
    const QStringList got = lines(r.out);
    // The file gives three keys, yet show prints all eleven; a key that is not in the file appears
    // with a default, as "original = 0" does below.
    QCOMPARE(got.size(), 11);
    // Names are padded to 17 characters before the equals sign: "audio_type" is 10 long and gets 7
    // spaces, "audio_frequency" is 15 long and gets 2.
    QCOMPARE(got[0], QStringLiteral("audio_type       = 4"));
    // Names and kbit/s beside the codes.
    QCOMPARE(got[1], QStringLiteral("audio_frequency  = 48000 (MPEG-1)"));
    QCOMPARE(got[2], QStringLiteral("audio_mode       = 1 (joint stereo)"));
    QCOMPARE(got[10], QStringLiteral("original         = 0"));
    // The example has neither layer nor bit rate, so the text beside those codes is tested on the
    // media file. Code 10 is an index, and it takes the layer and the frequency to turn it into
    // 192 kbit/s.
    const Run bitrate = mpaConfig({"show", media_.filePath("good.mp2")});
    QVERIFY2(bitrate.out.contains("audio_bitrate    = 10 (192 kbit/s)\n"), qPrintable(bitrate.out));
    QVERIFY(bitrate.out.contains("audio_layer      = 2 (Layer II)\n"));
}

void TestMpaConfig::showJson()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    QVERIFY(writeExample(path));
    const Run r = mpaConfig({"show", path, "--json"});
    QCOMPARE(r.code, 0);
    // Compared as raw text because the order of the keys and the spacing count here; a parsed
    // QJsonObject sorts its keys and would hide a changed order.
    QVERIFY(r.out.startsWith("{\"audio_type\": 4, \"audio_frequency\": 48000, \"audio_mode\": 1,"));
    QVERIFY(r.out.endsWith("\"original\": 0}\n"));
    // Codes only, the same eleven keys.
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // Text that is not valid JSON parses to an empty object, so this size check also catches
    // broken output.
    QCOMPARE(o.size(), 11);
    QCOMPARE(o.value("audio_mode").toInt(), 1);
}

void TestMpaConfig::setChangesKeysAndKeepsTheRest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfg");
    QVERIFY(writeExample(path));
    // Shows two freedoms of the arguments: key names in any case and numbers in hexadecimal. Both
    // are written back in plain form, AUDIO_LAYER=0x1 as "audio_layer = 1".
    Run r = mpaConfig({"set", path, "audio_mode=3", "AUDIO_LAYER=0x1"});
    QCOMPARE(r.code, 0);
    const QByteArray written = readAll(path);
    QVERIFY(written.startsWith("# mine\n"));
    QVERIFY(written.contains("audio_mode                      = 3\n"));
    QVERIFY(written.contains("audio_layer                     = 1\n"));
    QVERIFY(written.contains("\n[Other]\nkeep = me\n")); // a line not set comes back as it was
    // The file does not exist yet; set creates it instead of reporting a missing file as show
    // does.
    r = mpaConfig({"set", dir.filePath("new.ini"), "audio_frequency=44100"});
    QCOMPARE(r.code, 0);
    QVERIFY(readAll(dir.filePath("new.ini")).contains("audio_frequency                 = 44100\n"));
}

// Rows with code 2 fail on the command line itself, rows with code 1 on a file or the module. FILE
// is replaced inside longer words too, so "FILE.txt" becomes the path of a.cfg.txt.
void TestMpaConfig::badInputNeverWrites_data()
{
    QTest::addColumn<QStringList>("args"); // FILE stands for the prepared settings file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown key") << QStringList{"set", "FILE", "audio_mood=3"} << 2
                                 << "unknown key 'audio_mood'";
    QTest::newRow("not a number") << QStringList{"set", "FILE", "psych_model=three"} << 2
                                  << "not a 32-bit integer";
    // 99999999999 is far above 4294967295, the largest unsigned 32-bit value, so it must be
    // refused and not cut down to its low bits.
    QTest::newRow("number out of range")
        << QStringList{"set", "FILE", "audio_mode=99999999999"} << 2 << "not a 32-bit integer";
    QTest::newRow("not a mode") << QStringList{"set", "FILE", "audio_mode=surround"} << 2
                                << "stereo, joint, dual, mono: 'surround'";
    // The good assignment comes first: nothing of it may reach the file when a later argument is
    // wrong, so set has to check all arguments before it writes.
    QTest::newRow("one bad among good")
        << QStringList{"set", "FILE", "audio_mode=3", "x"} << 2 << "expected key=value";
    // This file exists, as the test copies a.cfg to it; the next row names one that does not. Both
    // must be refused for the extension, and the second must not be created.
    QTest::newRow("refused extension") << QStringList{"set", "FILE.txt", "audio_mode=3"} << 1
                                       << "a.cfg.txt': extension .txt is not a settings file's";
    QTest::newRow("new file with a refused extension")
        << QStringList{"set", "FILE.new.txt", "audio_mode=3"} << 1
        << "a.cfg.new.txt': extension .txt is not a settings file's";
    // "FILE.none" is a folder nobody made. set has to report it rather than create the folder.
    QTest::newRow("set into a missing folder")
        << QStringList{"set", "FILE.none/new.cfg", "audio_mode=3"} << 1
        << "new.cfg': cannot save: no such folder to save it in";
    QTest::newRow("show of a refused file")
        << QStringList{"show", "FILE.txt"} << 1 << "extension .txt is not imported";
    QTest::newRow("show of a missing file")
        << QStringList{"show", "FILE.missing.cfg"} << 1 << "a.cfg.missing.cfg': no such file";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "unknown command";
    QTest::newRow("module that does not exist")
        << QStringList{"--module", "/nonexistent/qb_config_mpa.so", "info"} << 1
        << "cannot load the module";
}

void TestMpaConfig::badInputNeverWrites()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfg");
    QVERIFY(writeExample(path));
    // The second file has valid settings under a refused extension, so only its name can be the
    // cause of the error.
    QFile::copy(path, path + ".txt");
    for (QString& a : args)
        a.replace("FILE", path);
    const Run r = mpaConfig(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1); // one clear line
    QCOMPARE(readAll(path), example);
    QCOMPARE(readAll(path + ".txt"), example);
    // Just the two prepared files may remain. Hidden files are counted as well, so a temporary
    // file with a leading dot left by a broken-off save would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestMpaConfig::loadCauses_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file"); // in the media folder
    QTest::addColumn<QString>("cause");

    struct Input
    {
        const char* file;
        const char* cause;
    };
    // Sixteen inputs, each run through three commands, give 48 rows; with the five rows for set
    // below that makes 53. The causes are parts of the message, so a row need not repeat all of
    // it.
    const Input inputs[] = {
        {"missing.mp2", "no such file"},
        {"folder.mpg", "a folder, not a file"},
        {"unreadable.mp2", "permission denied"},
        {"empty.mp2", "empty file"},
        {"song.mp3", "extension .mp3 is not imported; settings: .cfg .ini; media: .m2p"},
        {"ac3-only.ts", "a transport stream without an MPEG audio stream"},
        {"aac.mp4", "an MP4 file without an MPEG audio track"},
        {"mp2.mkv", "extension .mkv is not imported"},
        {"song.wav", "extension .wav is not imported"},
        {"song.flac", "extension .flac is not imported"},
        {"text.mp2", "no MPEG audio stream in it"},
        {"cut.mp2", "less than one MPEG audio frame"},
        {"empty.cfg", "empty file"},
        {"binary.cfg", "not a settings file (not text)"},
        {"folder.cfg", "a folder, not a file"},
        {"unreadable.cfg", "permission denied"},
    };
    for (const char* command : {"show", "import", "check"}) {
        // Command and file together make the row name unique, which lets a single failing case be
        // run by its name.
        for (const Input& in : inputs)
            QTest::addRow("%s %s", command, in.file) << command << in.file << in.cause;
    }
    // set takes settings files only, and says why before it blames an extension.
    QTest::newRow("set folder.cfg") << "set"
                                    << "folder.cfg"
                                    << "a folder, not a file";
    QTest::newRow("set unreadable.cfg") << "set"
                                        << "unreadable.cfg"
                                        << "permission denied";
    QTest::newRow("set binary.cfg") << "set"
                                    << "binary.cfg"
                                    << "not a settings file (not text)";
    QTest::newRow("set mp2.mkv") << "set"
                                 << "mp2.mkv"
                                 << "extension .mkv is not a settings file's";
    QTest::newRow("set good.mp2") << "set"
                                  << "good.mp2"
                                  << "extension .mp2 is not a settings file's";
}

// Every failed load: exit 1, one line on stderr with the file's name and the cause, nothing on
// standard output (check --json says "unreadable").
void TestMpaConfig::loadCauses()
{
    // A row passes only if the command fails for the expected cause and the input keeps its bytes.
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QString, cause);
    const QString path = media_.filePath(file);
    QStringList args{command, path};
    // set gets a valid assignment, so the file is the only thing wrong with the command.
    if (command == "set")
        args << "audio_mode=3";
    // Read before the run for the comparison at the end. An unreadable file gives an empty array
    // both times unless the test runs as root.
    const QByteArray before = readAll(path);
    const Run r = file.startsWith("unreadable") ? withoutReadOverride(args) : mpaConfig(args);
    if (r.code == -1 && file.startsWith("unreadable"))
        QB_MISSING_TOOL("setpriv runs mpa-config without root's read override (util-linux)");
    QCOMPARE(r.code, 1);
    // The message must open with the full path as it was given, so a script that handles many
    // files can tell which one failed.
    QVERIFY2(r.err.startsWith(QString("mpa-config: '%1': ").arg(path)), qPrintable(r.err));
    QVERIFY2(r.err.contains(cause), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
    QCOMPARE(r.out, QString());
    if (command == "check") {
        const Run json = mpaConfig({"check", "--json", path});
        // The JSON run does not go through withoutReadOverride, so root would read the mode 000
        // files in it; those rows are left out of the JSON checks.
        if (!file.startsWith("unreadable")) {
            const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
            QCOMPARE(json.code, 1);
            // A file that cannot be loaded has a verdict of its own beside "accepted" and
            // "rejected", with the cause in the first message.
            QCOMPARE(o.value("verdict").toString(), QStringLiteral("unreadable"));
            QCOMPARE(o.value("file").toString(), path);
            QVERIFY(o.value("messages")
                        .toArray()
                        .at(0)
                        .toObject()
                        .value("text")
                        .toString()
                        .contains(cause));
        }
    }
    QCOMPARE(readAll(path), before);
}

// An MP3 behind an extension the module imports: its own bit rate, and a warning that this
// encoder writes Layer I and II; the check refuses it.
void TestMpaConfig::layer3BehindImportedExtension()
{
    // import accepts the file with a warning, and check refuses the same file with exit 1.
    const QString path = media_.filePath("mp3-inside.mpa");
    const Run imp = mpaConfig({"import", path});
    QCOMPARE(imp.code, 0);
    QCOMPARE(imp.err, QString("mpa-config: warning: '%1': Layer III stream; this encoder writes "
                              "Layer I and II\n")
                          .arg(path));
    QVERIFY2(imp.out.contains("# MPEG-1 Layer 3, 48000 Hz"), qPrintable(imp.out));
    // Layer III's bit rates, not Layer II's read for the same index.
    const QJsonObject o =
        QJsonDocument::fromJson(mpaConfig({"import", "--json", path}).out.toUtf8()).object();
    const int index = o.value("settings").toObject().value("audio_bitrate").toInt();
    // MPEG-1 Layer III bit rates in kbit/s by index. Index 10 is 160 here but 192 in Layer II, so
    // reading the wrong table would give a visibly different rate.
    const int layer3[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    // Has to come before the table is used: a missing value reads as 0 and an index above 14 would
    // be outside the array.
    QVERIFY(index >= 1 && index <= 14);
    QCOMPARE(o.value("bitrate_kbps").toInt(), layer3[index]);
    // The rate and mode of an audio frame, not of LAME's Info frame before them: ffprobe's.
    const Run probe = runProgram(
        QStandardPaths::findExecutable("ffprobe"),
        {"-v", "error", "-show_entries", "stream=bit_rate,channels", "-of", "default=nw=1", path});
    // ffprobe counts in bit/s, so 64 kbit/s is "bit_rate=64000". The newline in the pattern stops
    // a shorter number from matching the start of a longer one.
    QVERIFY2(probe.out.contains("bit_rate=" + QString::number(layer3[index] * 1000) + "\n"),
             qPrintable(probe.out));
    // Compares two yes-or-no answers, mono according to import and one channel according to
    // ffprobe; they must agree whichever it is.
    QCOMPARE(o.value("mode").toString() == QStringLiteral("mono"),
             probe.out.contains("channels=1\n"));
    const Run chk = mpaConfig({"check", path});
    QCOMPARE(chk.code, 1);
    QVERIFY(chk.out.contains("error: Layer 3"));
}

// Files without a single setting. show, import and check call an empty file an error, as
// loadCauses expects; set must take it as a start.
void TestMpaConfig::setStartsFromNoSettings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("comments only") << QByteArray("# my settings\n; more\n\n");
    QTest::newRow("an empty section") << QByteArray("# mine\n[MPA Settings]\n");
}

// An empty or comment-only settings file is taken as empty settings, as a missing one is; its
// lines stay.
void TestMpaConfig::setStartsFromNoSettings()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.cfg");
    QVERIFY(writeFile(path, content));
    const Run r = mpaConfig({"set", path, "audio_frequency=48000"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QByteArray written = readAll(path);
    QVERIFY(written.contains("audio_frequency                 = 48000\n"));
    // Splitting at newlines also gives empty pieces, which any text contains; the comment and
    // section lines are what this loop really checks.
    for (const QByteArray& line : content.split('\n'))
        QVERIFY(written.contains(line));
}

// Settings the check refuses are saved as asked, with the check's errors as warnings; a key the
// file gives twice is named with both lines.
void TestMpaConfig::setWarnsAndSaves()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.cfg");
    QByteArray content = accepted;
    content.append("# padding\n# padding\n# padding\n# padding\n# padding\n# padding\n"
                   "# padding\naudio_bitrate = 12\n");
    QVERIFY(writeFile(path, content)); // audio_bitrate on line 7 and line 15
    const Run r = mpaConfig({"set", path, "audio_bitrate=99"});
    QCOMPARE(r.code, 0);
    QVERIFY(readAll(path).contains("audio_bitrate                   = 99\n"));
    QVERIFY2(r.err.contains(QString("mpa-config: warning: '%1': line 15 repeats audio_bitrate; "
                                    "line 7 is used\n")
                                .arg(path)),
             qPrintable(r.err));
    // Filtering by the value singles out the check's message about bit rate 99 from the warning
    // about the repeated key.
    const QStringList warnings = lines(r.err).filter("99");
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings[0].startsWith(QString("mpa-config: warning: '%1': ").arg(path)));
    const Run chk = mpaConfig({"check", path});
    QCOMPARE(chk.code, 1);
    // Takes the prefix off set's warning and looks for the rest after "error: " in check's output,
    // so both commands must word the same fault alike.
    QVERIFY(chk.out.contains(
        "error: " + warnings[0].mid(QString("mpa-config: warning: '%1': ").arg(path).size())));
}

void TestMpaConfig::setUnits_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("code"); // the value saved; -1: refused with exit 2
    // A bit rate code depends on layer and frequency: 192k is code 10 in Layer II at 48 kHz but
    // code 6 in Layer I, and 64k at 24 kHz is code 8. The rows therefore give all three values
    // together.
    QTest::newRow("192k at 48 kHz Layer II")
        << QStringList{"audio_layer=2", "audio_frequency=48k", "audio_bitrate=192k"}
        << "audio_bitrate" << 10;
    QTest::newRow("192k at 48 kHz Layer I")
        << QStringList{"audio_layer=1", "audio_frequency=48000", "audio_bitrate=192k"}
        << "audio_bitrate" << 6;
    QTest::newRow("64k at 24 kHz Layer II")
        << QStringList{"audio_layer=2", "audio_frequency=24k", "audio_bitrate=64k"}
        << "audio_bitrate" << 8;
    // The k multiplies by 1000 and allows a fraction: 44.1k is 44100 and 22.05k is 22050, with no
    // rounding error in the saved integer.
    QTest::newRow("44.1k") << QStringList{"audio_frequency=44.1k"} << "audio_frequency" << 44100;
    QTest::newRow("22.05k") << QStringList{"audio_frequency=22.05k"} << "audio_frequency" << 22050;
    QTest::newRow("joint") << QStringList{"audio_mode=joint"} << "audio_mode" << 1;
    QTest::newRow("mono") << QStringList{"audio_mode=MONO"} << "audio_mode" << 3;
    QTest::newRow("emphasis j17") << QStringList{"emphasis=j17"} << "emphasis" << 3;
    QTest::newRow("raw code beside units") << QStringList{"audio_mode=2"} << "audio_mode" << 2;
    // 100 kbit/s is well formed but has no code in Layer II. It must be refused, not rounded to a
    // neighbour.
    QTest::newRow("a bit rate Layer II lacks")
        << QStringList{"audio_layer=2", "audio_frequency=48k", "audio_bitrate=100k"}
        << "audio_bitrate" << -1;
    QTest::newRow("not a frequency")
        << QStringList{"audio_frequency=45k"} << "audio_frequency" << -1;
}

void TestMpaConfig::setUnits()
{
    QFETCH(QStringList, values);
    QFETCH(QString, key);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.cfg");
    const Run r = mpaConfig(QStringList{"set", path} + values);
    // A refused value counts as a wrong command line, and the settings file, which did not exist
    // before, must not have been created.
    if (code < 0) {
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Reads the result back through show --json because it gives bare codes, free of the names and
    // units that plain show adds.
    const QJsonObject o =
        QJsonDocument::fromJson(mpaConfig({"show", "--json", path}).out.toUtf8()).object();
    QCOMPARE(o.value(key).toInt(), code);
}

void TestMpaConfig::checkJson_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("accepted") << accepted << 0 << "accepted";
    QTest::newRow("rejected") << refused << 1 << "rejected";
}

// The verdict and each message as JSON, the same messages as the lines of a plain check.
void TestMpaConfig::checkJson()
{
    // Runs check twice on the same file, once as JSON and once plain, and builds the plain lines
    // from the JSON to compare them.
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QString, verdict);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.cfg");
    QVERIFY(writeFile(path, content));
    const Run r = mpaConfig({"check", "--json", path});
    QCOMPARE(r.code, code);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    // Without this check broken JSON would become an empty object and fail later with a less clear
    // message.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value("file").toString(), path);
    QCOMPARE(o.value("verdict").toString(), verdict);
    const Run plain = mpaConfig({"check", path});
    QStringList fromJson;
    for (const QJsonValue m : o.value("messages").toArray())
        fromJson << m.toObject().value("level").toString() + ": " +
                        m.toObject().value("text").toString();
    // A plain check prints its verdict as the last line, after the messages, so the verdict is
    // added last; the comparison covers the order too.
    fromJson << verdict;
    QCOMPARE(fromJson, lines(plain.out));
    // A refusal has to give at least one reason.
    if (code != 0)
        QVERIFY(!o.value("messages").toArray().isEmpty());
}

// The stream's own facts are in real units, such as 192 kbit/s, while the settings beside them
// hold codes; comparing with show --json proves both commands derive the same codes from one file.
void TestMpaConfig::importJson()
{
    const QString path = media_.filePath("good.mp2");
    const Run r = mpaConfig({"import", "--json", path});
    QCOMPARE(r.code, 0);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value("file").toString(), path);
    QCOMPARE(o.value("mpeg_version").toInt(), 1);
    QCOMPARE(o.value("layer").toInt(), 2);
    QCOMPARE(o.value("sample_rate_hz").toInt(), 48000);
    QCOMPARE(o.value("bitrate_kbps").toInt(), 192);
    QCOMPARE(o.value("mode").toString(), QStringLiteral("mono")); // ffmpeg's sine is mono
    // The settings, as show --json gives them.
    const QJsonObject show =
        QJsonDocument::fromJson(mpaConfig({"show", "--json", path}).out.toUtf8()).object();
    QCOMPARE(o.value("settings").toObject(), show);
}

// An empty "err" demands an empty standard error, while an empty "out" leaves standard output
// unchecked.
void TestMpaConfig::options_data()
{
    QTest::addColumn<QStringList>("args"); // DIR stands for a folder with "-a.cfg" in it
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    for (const char* command : {"show", "import", "check", "set", "info", "encode", "dialog"}) {
        // No file is given in these rows, so they also show that an unknown option is reported
        // before a missing argument.
        QTest::addRow("unknown option of %s", command)
            << QStringList{command, "--foo"} << 2 << ""
            << QString("mpa-config: unknown option '--foo' for %1").arg(command);
        QTest::addRow("%s --help", command) << QStringList{command, "--help"} << 0
                                            << QString("usage: mpa-config %1").arg(command) << "";
        QTest::addRow("help %s", command) << QStringList{"help", command} << 0
                                          << QString("usage: mpa-config %1").arg(command) << "";
    }
    QTest::newRow("-- ends the options")
        << QStringList{"show", "--", "DIR/-a.cfg"} << 0 << "audio_mode       = 1 (joint stereo)"
        << "";
    QTest::newRow("an option after the file")
        << QStringList{"show", "DIR/a.cfg", "--json"} << 0 << "{\"audio_type\": 4"
        << "";
    // Zero jobs is refused although it is a number, and the files "a" and "b" need not exist
    // because the options are judged first.
    QTest::newRow("--name=value") << QStringList{"encode", "--jobs=0", "a", "b"} << 2 << ""
                                  << "--jobs needs a number";
    QTest::newRow("a value for a switch")
        << QStringList{"show", "--json=yes", "DIR/a.cfg"} << 2 << ""
        << "takes no value";
    // b.cfg is not there either: the count of files is checked before one of them is opened.
    QTest::newRow("a second file") << QStringList{"show", "DIR/a.cfg", "DIR/b.cfg"} << 2 << ""
                                   << "show takes one FILE; 'DIR/b.cfg' is one too many";
    QTest::newRow("no file") << QStringList{"check"} << 2 << ""
                             << "check needs one FILE";
    QTest::newRow("help of an unknown command") << QStringList{"help", "frobnicate"} << 2 << ""
                                                << "unknown command 'frobnicate'";
}

void TestMpaConfig::options()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QVERIFY(writeExample(dir.filePath("-a.cfg")));
    QVERIFY(writeExample(dir.filePath("a.cfg")));
    for (QString& a : args)
        a.replace("DIR", dir.path());
    // The expected message can name a path as well, as in the row with a second file, so it needs
    // the same replacement as the arguments.
    err.replace("DIR", dir.path());
    const Run r = mpaConfig(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    if (err.isEmpty()) {
        QCOMPARE(r.err, QString());
    } else {
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
    }
}

void TestMpaConfig::stdoutLost_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("to"); // "full": /dev/full, "closed": no standard output at all
    // Nine commands with both kinds of lost output make 18 rows, covering results, JSON and help
    // texts alike.
    const QStringList commands[] = {
        {"show", "FILE"},  {"show", "--json", "FILE"},  {"import", "MEDIA"},
        {"check", "FILE"}, {"check", "--json", "FILE"}, {"info"},
        {"--help"},        {"help", "encode"},          {"set", "--help"}};
    for (const QStringList& c : commands) {
        QTest::addRow("%s to /dev/full", qPrintable(c.join(' '))) << c << "full";
        QTest::addRow("%s closed", qPrintable(c.join(' '))) << c << "closed";
    }
}

// Output that cannot be written is a failure: one line, exit 1 (as git and coreutils do).
void TestMpaConfig::stdoutLost()
{
    QFETCH(QStringList, args);
    QFETCH(QString, to);
    QTemporaryDir dir;
    // The check accepts these settings, so exit 1 from check can come only from the output that
    // was lost.
    QVERIFY(writeFile(dir.filePath("s.cfg"), accepted));
    for (QString& a : args) {
        a.replace("FILE", dir.filePath("s.cfg"));
        a.replace("MEDIA", media_.filePath("good.mp2"));
    }
    Run r;
    if (to == "full") {
        // Opening /dev/full succeeds, but writing to it fails with "no space left on device", so
        // the error appears only when the output is written out.
        r = runWithStdoutFile(mpaConfigPath(), args, "/dev/full");
    } else {
        // The shell closes standard output before mpa-config starts.
        r = runProgram("/bin/sh",
                       QStringList{"-c", "exec \"$0\" \"$@\" >&-", mpaConfigPath()} + args);
    }
    QCOMPARE(r.code, 1);
    // The text after the colon is left open because a full device and a closed descriptor fail for
    // different reasons.
    QVERIFY2(r.err.startsWith("mpa-config: cannot write to standard output: "), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
}

void TestMpaConfig::localizedMessages_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("words"); // of the encoder library's message on Layer 3
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "Layer 3 wird nicht unterstützt";
    QTest::newRow("Japanese") << "ja_JP.UTF-8"
                              << "レイヤー 3 には対応していません";
    QTest::newRow("English") << "C.UTF-8"
                             << "Layer 3 is not supported";
}

// The encoder library's messages through the localization library, as the dialog shows them:
// in check's lines, its JSON, the warnings of set and the lines of encode.
void TestMpaConfig::localizedMessages()
{
    QFETCH(QString, lang);
    QFETCH(QString, words);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.cfg");
    QVERIFY(writeFile(path, refused));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES take precedence over LANG. Left in place, they would hide the
    // language that the row asks for.
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("LANG", lang);
    const Run r = mpaConfig({"check", path}, env);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains("error: " + words), qPrintable(r.out));
    const Run json = mpaConfig({"check", "--json", path}, env);
    QVERIFY(QJsonDocument::fromJson(json.out.toUtf8())
                .object()
                .value("messages")
                .toArray()
                .at(0)
                .toObject()
                .value("text")
                .toString()
                .contains(words));
    const Run set = mpaConfig({"set", path, "copyright=1"}, env);
    QCOMPARE(set.code, 0);
    QVERIFY2(set.err.contains(words), qPrintable(set.err));
    // encode gives the check's lines on stderr after the tool's prefix.
    const Run enc = mpaConfig(
        {"encode", "--settings", path, media_.filePath("song.wav"), dir.filePath("out.mp2")}, env);
    // Unlike set, encode stops on settings the check refuses, and it must not leave an output file
    // behind.
    QCOMPARE(enc.code, 1);
    QVERIFY2(enc.err.contains("mpa-config: error: " + words), qPrintable(enc.err));
    QVERIFY(!QFile::exists(dir.filePath("out.mp2")));
}

void TestMpaConfig::helpAndUsage()
{
    Run r = mpaConfig({"--help"});
    QCOMPARE(r.code, 0);
    for (const char* word : {"info", "show", "import", "set", "check", "dialog", "--module"})
        QVERIFY(r.out.contains(QLatin1String(word)));
    r = mpaConfig({});
    // Running without a command is a usage error, while asking for help is a success.
    QCOMPARE(r.code, 2);
    // A command's help names its own options.
    r = mpaConfig({"help", "encode"});
    for (const char* word : {"--settings", "--like", "--jobs", "--quiet", "--output-dir"})
        QVERIFY2(r.out.contains(QLatin1String(word)), word);
}

void TestMpaConfig::dialogWithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // This variable can select a platform plugin that needs no display, and then the dialog would
    // start. All three are removed so that the program has to notice the lack of a display and
    // exit with one line.
    env.remove("QT_QPA_PLATFORM");
    const Run r = mpaConfig({"dialog"}, env);
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("no display"));
    QCOMPARE(r.err.count('\n'), 1);
}

// Uses a main without a GUI application, so the tests run on a machine with no display. The
// generated moc file is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestMpaConfig)
#include "tst_mpa_config.moc"
