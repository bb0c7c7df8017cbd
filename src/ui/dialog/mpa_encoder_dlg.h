// SPDX-License-Identifier: MIT
// MPAEncoderDlg: the modal configuration dialog over the host's MPASettings record. It edits a
// working copy only: presets, the settings page, files loaded, saved or dropped, all act on
// `settings`; the host's record receives the encoder parameter block on a checked OK alone.
//
// The dialog composes the parts that own each behaviour: the message log of the settings check
// (message_log.h), the preset list (preset_list.h) and the settings files (settings_files.h).
// Its own files: construction, OK/Cancel, the check, skins, the file slots and the event filter
// (mpa_encoder_dlg.cpp), and the state exchange with the controls (dialog_state.cpp). The
// questions of the file operations (FileQuestions) are the dialog's, replaceable in a derived
// dialog.
#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "config_state.h"
#include "message_log.h"
#include "preset_list.h"
#include "qb_config_mpa.h"
#include "settings_files.h"

namespace Ui {
class IMPAEncoderDlg;
}
class BasicPage;

class MPAEncoderDlg : public QDialog, protected FileQuestions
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

private:
    friend struct MPAEncoderDlgTestAccess;

    // Construction, in its order: the form's buttons with their connections and icons; the preset
    // list and the controls' keys; with a record, the connections of the state exchange and the
    // basic page; the event filters for the skin keys and the drops.
    void setUpButtons();
    void setUpPresetControls();
    void setUpStateExchange();
    void setUpEventFilters();

    // The preset restore: audio_type and the encoder library's defaults for the named preset.
    void restorePreset(const QString& name);

    // State exchange (dialog_state.cpp).
    void applyState(const ConfigState& state);
    void updateControls();

    // The settings check: true when the encoder library accepts the working copy; its messages
    // go to the info window.
    bool checkSettings();
    // After a file was loaded into the working copy: the check, then the controls.
    void showLoadedSettings();

    // Gives the info window the height of two full lines of text in the dialog's language, at
    // the settings page's cost; with keepTaller, a window already taller (a height the user
    // dragged it to) stays as it is. Runs on the first show and after each skin change.
    void fitInfoWindow(bool keepTaller);
    // Keeps the preset list at least as wide as its longest preset name, so that the spacers
    // beside it give way first when a translated label needs room.
    void fitPresetList();

    MPASettings* hostSettings_ = nullptr; // the host's record, not owned
    MPASettings settings_{};              // the working copy
    uint32_t flags_ = 0;
    bool suppressCheck_ = false; // set while the constructor fills the controls
    std::unique_ptr<Ui::IMPAEncoderDlg> ui_;
    QMap<QWidget*, QString> controlKeys_; // control -> ConfigState key
    BasicPage* basicSettingsPage_ = nullptr;
    std::optional<PresetList> presets_;
    MessageLog messages_;
    SettingsFiles files_{settings_};
    int fittedInfoHeight_ = -1; // the info frame's height the last fit gave (-1: not shown yet)
};
