// SPDX-License-Identifier: MIT
#include "module_services.h"

namespace {

const QbModuleServices* moduleServices = nullptr;

} // namespace

void setModuleServices(const QbModuleServices* services)
{
    moduleServices = services;
}

int32_t moduleLoad(MPASettings* settings, const char* path)
{
    if (!moduleServices || !moduleServices->load)
        return MPA_RESULT_FAILED;
    return moduleServices->load(settings, path);
}

int32_t moduleSave(MPASettings* settings, const char* path)
{
    if (!moduleServices || !moduleServices->save)
        return MPA_RESULT_FAILED;
    return moduleServices->save(settings, path);
}
