// SPDX-License-Identifier: MIT
// BasicPage: the content of the dialog's "Basic Settings" tab. A ToolBox with the one section
// "Audio Format", which holds the MPEG audio page. It converts nothing: change sets of the audio
// page are passed on unchanged, full states from the dialog are handed down to the page.
#pragma once

#include <QFrame>

#include "config_state.h"
#include "ui_basic_page.h"

class MPEGAudioPage;
class ToolBox;

class BasicPage : public QFrame
{
    Q_OBJECT

public:
    explicit BasicPage(QWidget* parent = nullptr);
    ~BasicPage() override;

    // Hands the state to the audio page; emits nothing.
    void setState(const ConfigState& state);

signals:
    void stateChanged(const ConfigState& state);

private:
    Ui::IBasicPage ui_;
    // Children of the page, owned through parent-child ownership.
    MPEGAudioPage* audioPage_ = nullptr;
    ToolBox* toolBox_ = nullptr;
};
