// SPDX-License-Identifier: MIT
// Settings files from the dialog: SettingsFiles loads the working copy from a file (chosen, or
// dropped onto the dialog), saves it under a chosen name, and keeps the folders the next file
// dialogs open in. It reaches the files through the module's load and save entry points
// (module_services.h) and asks the user through FileQuestions. What follows a load or a save in
// the dialog (the check, the refresh of the controls) is the dialog's.
#pragma once

#include <QMessageBox>
#include <QString>

#include "qb_config_mpa.h"

class QEvent;

// The questions the file operations ask the user, by default the toolkit's file dialogs and a
// question box, all without a parent; replaceable, so that they can be answered without a real
// file dialog. An empty name means the user cancelled.
class FileQuestions
{
public:
    virtual ~FileQuestions() = default;
    virtual QString askOpenFileName(const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual QString askSaveFileName(const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual QMessageBox::StandardButton askOverwrite(const QString& title, const QString& text);

protected:
    FileQuestions() = default;
    FileQuestions(const FileQuestions&) = default;
    FileQuestions& operator=(const FileQuestions&) = default;
};

class SettingsFiles
{
public:
    // Acts on settings (the dialog's working copy, which outlives this object).
    explicit SettingsFiles(MPASettings& settings) : settings_(settings) {}

    // Where the next load and save dialogs open: empty until resetFolders(), which makes both
    // "./"; then the absolute folder of the file last chosen there. Drops change neither.
    void resetFolders();
    const QString& loadDir() const { return loadDir_; }
    const QString& saveDir() const { return saveDir_; }

    // Loads the file into the working copy; true when the module's load succeeded. A failed
    // load says nothing and leaves the working copy as the load left it.
    bool load(const QString& path);
    // The Load button: asks for a file in loadDir() and loads it; true when a file was loaded.
    // loadDir() follows the chosen file whether or not it could be loaded.
    bool loadChosen(FileQuestions& questions);

    // The Save button's question: a name in saveDir(), with ".ini" appended unless it ends in
    // ".cfg" or ".ini" (in any case), and the overwrite question for an existing file. The empty
    // name when the user cancelled or declined to overwrite.
    QString chooseSaveName(FileQuestions& questions) const;
    // Saves the working copy under name (from chooseSaveName); true when the module's save
    // succeeded. saveDir() follows the file in either case.
    bool save(const QString& name);

    // Files dragged onto the dialog's tab widget: a drag enter whose first URL is a local file
    // of a kind the load understands is accepted; a drop of such a file is accepted and its name
    // returned, for the dialog to load. Every other event, and every other file, gives the empty
    // name and stays as it was.
    static QString takeDroppedFile(QEvent* event);

private:
    MPASettings& settings_;
    QString loadDir_;
    QString saveDir_;
};
