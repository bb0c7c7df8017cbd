// SPDX-License-Identifier: MIT
// Tests that act as a host: the built module loaded through the host-side loader (module.h,
// qb::host_module), entry points resolved through MPAConfigGetAPIExt only.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "build_files.h"
#include "module.h"
#include "qb_config_mpa.h"

class ModuleHost
{
public:
    ModuleHost()
    {
        const QByteArray path = qgetenv("QB_BUILD_DIR") + "/lib/qb_config_mpa" QB_LIBRARY_SUFFIX;
        std::string why;
        if (!openModule(path.toStdString(), module, why))
            message = QString::fromStdString(why);
        handle = module.handle.get();
        getApi = module.getApi;
        info = module.info;
        load = module.load;
        save = module.save;
        dialog = module.dialog;
    }
    ~ModuleHost() { closeModule(module); }
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    bool isValid() const { return getApi && info && load && save && dialog; }
    QString error() const { return message; }

    void* handle = nullptr;
    MPAConfigGetAPIExtFn getApi = nullptr;
    MPAConfigInfoFn info = nullptr;
    MPAConfigLoadFn load = nullptr;
    MPAConfigSaveFn save = nullptr;
    MPAConfigDialogFn dialog = nullptr;

private:
    Module module;
    QString message;
};
