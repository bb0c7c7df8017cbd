// SPDX-License-Identifier: MIT
#include "module_services.h"

namespace {

// The table of the dialog call in progress on this thread: set and reset only by
// ModuleServicesScope.
thread_local const QbModuleServices* servicesInForce = nullptr;

} // namespace

ModuleServicesScope::ModuleServicesScope(const QbModuleServices* services)
    : previous_(servicesInForce)
{
    servicesInForce = services;
}

ModuleServicesScope::~ModuleServicesScope()
{
    servicesInForce = previous_;
}

int32_t moduleLoad(MPASettings* settings, const char* path)
{
    if (!servicesInForce || !servicesInForce->load)
        return MPA_RESULT_FAILED;
    return servicesInForce->load(settings, path);
}

int32_t moduleSave(MPASettings* settings, const char* path)
{
    if (!servicesInForce || !servicesInForce->save)
        return MPA_RESULT_FAILED;
    return servicesInForce->save(settings, path);
}
