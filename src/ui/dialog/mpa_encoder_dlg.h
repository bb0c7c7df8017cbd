// SPDX-License-Identifier: MIT
// MPAEncoderDlg: the modal configuration dialog over the host's MPASettings record. It edits a
// working copy only: presets, the settings page, files loaded, saved or dropped, all act on
// `settings`; the host's record receives the encoder parameter block on a checked OK alone.
//
// The dialog's pieces live in one file each: construction, OK/Cancel, skins and the event filter
// (mpa_encoder_dlg.cpp), the state exchange with the controls (dialog_state.cpp), presets
// (presets.cpp), the settings check (dialog_check.cpp, with the message handlers in
// messages.cpp) and settings files (dialog_files.cpp).
#pragma once

#include <QDialog>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <cstdint>
#include <memory>

#include "config_state.h"
#include "qb_config_mpa.h"

namespace Ui {
class IMPAEncoderDlg;
}
class BasicPage;
class QComboBox;

class MPAEncoderDlg : public QDialog
{
    Q_OBJECT

public:
    // Copies the 8192 bytes of settings into the working copy; settings may be null (then the
    // dialog has its form, skin and preset list, and nothing else).
    MPAEncoderDlg(MPASettings* hostRecord, unsigned dialogFlags, QWidget* parent = nullptr);
    ~MPAEncoderDlg() override;

    // Replaces the dialog's whole style sheet by the skin ":/dlg_mpa/skins/<name>.qss"; a skin
    // that cannot be read leaves the dialog without a style sheet.
    void setSkin(const QString& name);

    // F5 / F6 on the dialog switch the skins; drags and drops on the tab widget load files.
    // Never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // A change set of the dialog's own preset controls.
    Q_SIGNAL void stateChanged(const ConfigState& state);

public slots:
    void slotAccept();
    void slotReject();
    void slotLoadSettings();
    void slotSaveSettings();
    void slotReceiveState(const ConfigState& state);
    void slotChangePreset(const QString& name);
    void slotRestorePreset();

protected:
    // The questions the file operations ask the user; replaceable, so that they can be answered
    // without a real file dialog. An empty name means the user cancelled.
    virtual QString askOpenFileName(const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual QString askSaveFileName(const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual QMessageBox::StandardButton askOverwrite(const QString& title, const QString& text);

private:
    friend struct MPAEncoderDlgTestAccess;

    // Presets (presets.cpp).
    void fillPresets();
    int32_t presetNumberFor(const QString& name) const;
    QString presetNameFor(int32_t number) const;
    bool isPresetNumber(int32_t number) const;
    void restorePreset(const QString& name);

    // State exchange (dialog_state.cpp).
    void applyState(const ConfigState& state);
    void updateControls();
    void applyToPresetList(const ConfigState& state);

    // The settings check (dialog_check.cpp): true when the encoder library accepts them.
    bool checkSettings();

    // Gives the info window the height of two full lines of text in the dialog's language, at
    // the settings page's cost; with keepTaller, a window already taller (a height the user
    // dragged it to) stays as it is. Runs on the first show and after each skin change.
    void fitInfoWindow(bool keepTaller);
    // Keeps the preset list at least as wide as its longest preset name, so that the spacers
    // beside it give way first when a translated label needs room.
    void fitPresetList();

    // Settings files (dialog_files.cpp).
    bool loadSettingsFrom(const QString& path);
    bool handleTabWidgetEvent(QEvent* event);

    MPASettings* hostSettings_ = nullptr; // the host's record, not owned
    MPASettings settings_{};              // the working copy
    uint32_t flags_ = 0;
    bool suppressCheck_ = false; // set while the constructor fills the controls
    std::unique_ptr<Ui::IMPAEncoderDlg> ui_;
    QMap<QWidget*, QString> controlKeys_; // control -> ConfigState key
    BasicPage* basicSettingsPage_ = nullptr;
    QMap<QString, int32_t> presetIds_; // translated preset name -> preset number
    QString loadDir_;
    QString saveDir_;
    int fittedInfoHeight_ = -1; // the info frame's height the last fit gave (-1: not shown yet)
};
