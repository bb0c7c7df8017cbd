// SPDX-License-Identifier: MIT
// The settings check: the encoder library judges the working copy for its preset and sampling
// frequency; its messages are collected by the handlers and shown in the info window.
#include "encoder_interface.h"
#include "messages.h"
#include "mpa_encoder_dlg.h"

bool MPAEncoderDlg::checkSettings()
{
    if (suppressCheck_)
        return false;

    errorText.clear();
    warningText.clear();
    infoText.clear();

    const int32_t verdict = encoderCheckSettings(get_resource, &settings_);

    showCollectedMessages(infoWindow);
    return verdict == 0;
}
