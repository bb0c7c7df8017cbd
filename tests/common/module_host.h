// SPDX-License-Identifier: MIT
// Tests that act as a host: the built module loaded with dlopen, entry points resolved through
// MPAConfigGetAPIExt only.
#pragma once

#include <QByteArray>
#include <QString>
#include <dlfcn.h>

#include "qb_config_mpa.h"

class ModuleHost
{
public:
    ModuleHost()
    {
        const QByteArray path = qgetenv("QB_BUILD_DIR") + "/lib/qb_config_mpa.so";
        handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        getApi = reinterpret_cast<MPAConfigGetAPIExtFn>(dlsym(handle, "MPAConfigGetAPIExt"));
        if (!getApi)
            return;
        info = reinterpret_cast<MPAConfigInfoFn>(getApi(MPA_ENTRY_INFO));
        load = reinterpret_cast<MPAConfigLoadFn>(getApi(MPA_ENTRY_LOAD));
        save = reinterpret_cast<MPAConfigSaveFn>(getApi(MPA_ENTRY_SAVE));
        dialog = reinterpret_cast<MPAConfigDialogFn>(getApi(MPA_ENTRY_DIALOG));
    }
    ~ModuleHost()
    {
        if (handle)
            dlclose(handle);
    }
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    bool isValid() const { return getApi && info && load && save && dialog; }
    QString error() const { return QString::fromLocal8Bit(dlerror()); }

    void* handle = nullptr;
    MPAConfigGetAPIExtFn getApi = nullptr;
    MPAConfigInfoFn info = nullptr;
    MPAConfigLoadFn load = nullptr;
    MPAConfigSaveFn save = nullptr;
    MPAConfigDialogFn dialog = nullptr;
};
