// SPDX-License-Identifier: MIT
#include "companion_binding.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QString>
#include <cstring>

#include "library_loader.h"

namespace {

struct Binding
{
    LibraryLoaderPtr encoder;
    LibraryLoaderPtr streamInfo;
    MPAAudioDefaultsFn defaults = nullptr;
    MPAAudioChkSettingsFn check = nullptr;
};

Binding binding;

// The module's debug lines name the bound encoder library. The module runs in other programs'
// processes, so they stay quiet unless asked for: QT_LOGGING_RULES="qb.config.mpa.debug=true".
Q_LOGGING_CATEGORY(lcModule, "qb.config.mpa", QtInfoMsg)

void reportLoaded(const LibraryLoader* loader)
{
    qCDebug(lcModule).noquote() << QStringLiteral("MPEG-1/2 Audio Encoder Dialog uses %1")
                                       .arg(QString::fromWCharArray(loader->fileName));
}

} // namespace

int32_t localAudioDefaults(MPASettings* settings, int32_t)
{
    if (settings)
        std::memset(settings, 0, MPA_ENCODER_BLOCK_SIZE);
    return 0;
}

int32_t localAudioChkSettings(MPAGetResourceFn, const MPASettings*, int32_t, int32_t, int32_t,
                              void*)
{
    return 0;
}

void bindCompanionLibraries()
{
    releaseCompanionLibraries();

    binding.encoder.reset(libraryLoaderCreate());
    LibraryLoader* encoder = binding.encoder.get();
    if (encoder && libraryLoaderOpenFirst(encoder, kEncoderLibraryCandidates) >= 0) {
        reportLoaded(encoder);
        binding.defaults = reinterpret_cast<MPAAudioDefaultsFn>(
            libraryLoaderResolve(encoder, MPA_ENC_DEFAULTS_SYMBOL));
        binding.check = reinterpret_cast<MPAAudioChkSettingsFn>(
            libraryLoaderResolve(encoder, MPA_ENC_CHECK_SYMBOL));
    }
    if (!binding.defaults || !binding.check) {
        // Both from one source: a library lacking either function stays loaded until the
        // release, but the local pair takes over.
        binding.defaults = localAudioDefaults;
        binding.check = localAudioChkSettings;
        qCDebug(lcModule).noquote() << "MPEG-1/2 Audio Encoder Dialog uses local functionality.\n";
    }

    binding.streamInfo.reset(libraryLoaderCreate());
    if (binding.streamInfo &&
        libraryLoaderOpenFirst(binding.streamInfo.get(), kStreamInfoLibraryCandidates) >= 0)
        reportLoaded(binding.streamInfo.get());
}

void releaseCompanionLibraries()
{
    // The encoder first, then the stream-information library.
    binding.encoder.reset();
    binding.streamInfo.reset();
    binding.defaults = nullptr;
    binding.check = nullptr;
}

MPAAudioDefaultsFn boundAudioDefaults()
{
    return binding.defaults ? binding.defaults : localAudioDefaults;
}

MPAAudioChkSettingsFn boundAudioChkSettings()
{
    return binding.check ? binding.check : localAudioChkSettings;
}

const LibraryLoader* boundEncoderLoader()
{
    return binding.encoder.get();
}

const LibraryLoader* boundStreamInfoLoader()
{
    return binding.streamInfo.get();
}
