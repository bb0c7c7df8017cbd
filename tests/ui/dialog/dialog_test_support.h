// SPDX-License-Identifier: MIT
// Helpers shared by the dialog tests: the stand-in encoder library, the binding for a test run,
// access to the dialog's working state, and small widget helpers.
#pragma once

#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <cstring>

#include "basic_page.h"
#include "companion_binding.h"
#include "dynlib.h"
#include "fake_encoder.h"
#include "load_save.h"
#include "message_log.h"
#include "module_services.h"
#include "mpa_encoder_dlg.h"

// The dialog linked into a test loads and saves through the module's entry points, handed over
// as the module hands them to the dialog library.
inline const QbModuleServices testModuleServices = {&MPAConfigLoad, &MPAConfigSave};
inline const ModuleServicesScope testModuleServicesInForce(&testModuleServices);

// The stand-in encoder library: found as qb_enc_mpa.so on the test's library path (on Windows as
// qb_enc_mpa.dll beside the test's program, where the loader looks first). The test holds its own
// handle, so the library (and what it recorded) stays loaded across bindings.
class FakeEncoder
{
public:
    bool open()
    {
        handle = qb::dynlib::open(qb::dynlib::libraryFileName("qb_enc_mpa"));
        if (!handle)
            return false;
        auto get = qb::dynlib::symbol<FakeEncoderControlFn>(handle, FAKE_ENCODER_CONTROL_SYMBOL);
        control = get ? get() : nullptr;
        return control != nullptr;
    }
    // True when the binding's check function is this library's.
    bool isBound() const
    {
        return handle && reinterpret_cast<void*>(boundAudioChkSettings()) ==
                             qb::dynlib::symbol<void*>(handle, MPA_ENC_CHECK_SYMBOL);
    }
    // Accepts everything without a message; defaults all zero.
    void reset() { *control = FakeEncoderControl{}; }
    void addMessage(const char* handler, const char* format, int32_t args = FakeNoArgs,
                    int32_t intArg = 0, const char* textArg = nullptr)
    {
        control->messages[control->messageCount++] = {handler, format, args, intArg, textArg};
    }

    FakeEncoderControl* control = nullptr;

private:
    qb::dynlib::Library handle;
};

// Binds the companion libraries for a test run and releases them at its end.
class BindingGuard
{
public:
    BindingGuard() { bindCompanionLibraries(); }
    ~BindingGuard() { releaseCompanionLibraries(); }
    BindingGuard(const BindingGuard&) = delete;
    BindingGuard& operator=(const BindingGuard&) = delete;
};

// The dialog's private state, for the tests.
struct MPAEncoderDlgTestAccess
{
    static MPASettings& settings(MPAEncoderDlg& d) { return d.settings_; }
    static const QString& loadDir(const MPAEncoderDlg& d) { return d.files_.loadDir(); }
    static const QString& saveDir(const MPAEncoderDlg& d) { return d.files_.saveDir(); }
    // The preset list's items, name -> number.
    static QMap<QString, int32_t> presetIds(const MPAEncoderDlg& d)
    {
        QMap<QString, int32_t> ids;
        const QComboBox* list = d.presets_->comboBox();
        for (int row = 0; row < list->count(); ++row)
            ids.insert(list->itemText(row), int32_t(list->itemData(row).toInt()));
        return ids;
    }
    // The message log of the dialog's settings check.
    static MessageLog& messages(MPAEncoderDlg& d) { return d.messages_; }
    static BasicPage* basicPage(const MPAEncoderDlg& d) { return d.basicSettingsPage_; }
    static const QMap<QWidget*, QString>& controlKeys(const MPAEncoderDlg& d)
    {
        return d.controlKeys_;
    }
    // Sends a change set up the way the dialog's own controls do.
    static void sendChange(MPAEncoderDlg& d, const ConfigState& change)
    {
        emit d.stateChanged(change);
    }
    static void updateControls(MPAEncoderDlg& d) { d.updateControls(); }
    static bool checkSettings(MPAEncoderDlg& d) { return d.checkSettings(); }
    static auto stateChangedSignal() { return &MPAEncoderDlg::stateChanged; }
};
using DlgAccess = MPAEncoderDlgTestAccess;

// A record as a host might pass it: 48 kHz, Layer 2, index 12, the preset "MPEG-2".
inline MPASettings hostRecord()
{
    MPASettings s{};
    s.audio_mode = 0;
    s.audio_layer = 2;
    s.psych_model = 1;
    s.audio_bitrate = 12;
    s.emphasis = 0;
    s.audio_type = MPA_PRESET_MPEG2;
    s.audio_frequency = 48000;
    return s;
}

// Every byte different from its neighbour, so that a stray write shows; then valid fields.
inline MPASettings patternedRecord()
{
    MPASettings s;
    auto* bytes = reinterpret_cast<uint8_t*>(&s);
    for (int i = 0; i < MPA_SETTINGS_SIZE; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    const MPASettings fields = hostRecord();
    std::memcpy(&s, &fields, 36);
    s.audio_type = fields.audio_type;
    s.audio_frequency = fields.audio_frequency;
    return s;
}

// The nine named fields and the two after the parameter block, by configuration key.
inline int32_t fieldValue(const MPASettings& s, const QString& key)
{
    const QMap<QString, int32_t> fields{{"audio_mode", s.audio_mode},
                                        {"audio_layer", s.audio_layer},
                                        {"psych_model", s.psych_model},
                                        {"audio_bitrate", s.audio_bitrate},
                                        {"emphasis", s.emphasis},
                                        {"extension", s.extension},
                                        {"error_protection", s.error_protection},
                                        {"copyright", s.copyright},
                                        {"original", s.original},
                                        {"audio_type", s.audio_type},
                                        {"audio_frequency", s.audio_frequency}};
    return fields.value(key, -12345);
}

template <class T> T* child(const QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

// The user picks a row the way the list reports it: current index, then the activation.
inline void activate(QComboBox* list, const QString& text)
{
    list->setCurrentIndex(list->findText(text));
    emit list->textActivated(text);
}

inline QStringList itemTexts(const QComboBox* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->itemText(row);
    return texts;
}

// The non-empty lines of the info window with the colour each is drawn in.
struct ColouredLine
{
    QString text;
    QColor color;
};
inline QList<ColouredLine> colouredLines(const QTextEdit* window)
{
    QList<ColouredLine> lines;
    for (QTextBlock block = window->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && !fragment.text().isEmpty())
                lines.append({fragment.text(), fragment.charFormat().foreground().color()});
        }
    }
    return lines;
}
