// SPDX-License-Identifier: MIT
// Dynamic libraries on Linux (and other systems with dlopen): the one file that calls dlopen.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dynlib.h"

namespace {

// wchar_t is UTF-32 on Linux.
std::string toUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    std::string out;
    for (; *text; ++text) {
        auto c = static_cast<char32_t>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void* loadFile(const std::string& path)
{
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// The folders the system would search for a bare name loaded from the object that holds this
// code, in its order: LD_LIBRARY_PATH (as the process started with it), the object's run path,
// the system folders. An empty LD_LIBRARY_PATH entry comes back as ".".
std::vector<std::string> searchFolders()
{
    std::vector<std::string> folders;
    Dl_info info{};
    void* self = nullptr;
    if (!dladdr1(reinterpret_cast<void*>(&platformLoadLibraryUtf8), &info, &self,
                 RTLD_DL_LINKMAP) ||
        !self)
        return folders;
    Dl_serinfo size{};
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0 || size.dls_size < sizeof(Dl_serinfo))
        return folders;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size.dls_size]);
    if (!buffer)
        return folders;
    auto* list = reinterpret_cast<Dl_serinfo*>(buffer.get());
    list->dls_size = size.dls_size;
    list->dls_cnt = size.dls_cnt;
    if (dlinfo(self, RTLD_DI_SERINFO, list) != 0)
        return folders;
    for (unsigned i = 0; i < list->dls_cnt; ++i)
        if (const char* name = list->dls_serpath[i].dls_name)
            folders.emplace_back(name);
    return folders;
}

// A bare name, folder by folder, by absolute path only: an empty or relative entry names the
// working folder, which never provides a library.
void* loadByName(const std::string& name)
{
    for (std::string folder : searchFolders()) {
        if (folder.empty() || folder.front() != '/')
            continue;
        if (folder.back() != '/')
            folder += '/';
        const std::string path = folder + name;
        if (access(path.c_str(), F_OK) != 0)
            continue;
        if (void* handle = loadFile(path))
            return handle;
    }
    return nullptr;
}

// "a/./b/../c" as "a/c", without asking the file system.
std::string lexicallyClean(const std::string& absolute)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= absolute.size()) {
        std::size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

} // namespace

void* platformLoadLibraryUtf8(const char* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    const std::string name = fileName;
    return name.find('/') == std::string::npos ? loadByName(name) : loadFile(name);
}

void* platformLoadLibrary(const wchar_t* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    return platformLoadLibraryUtf8(toUtf8(fileName).c_str());
}

void* platformResolveSymbol(void* handle, const char* name)
{
    if (!handle || !name)
        return nullptr;
    return dlsym(handle, name);
}

void platformFreeLibrary(void* handle)
{
    if (handle)
        dlclose(handle);
}

const wchar_t* platformLibraryExtension()
{
    return L"so";
}

namespace qb::dynlib {

Library open(const std::string& utf8Name, std::string* error)
{
    dlerror();
    Library library(platformLoadLibraryUtf8(utf8Name.c_str()));
    if (!library && error) {
        const char* why = dlerror();
        *error = why ? why : utf8Name + ": not found beside the module or on the search path";
    }
    return library;
}

bool isLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

std::string folderOf(const void* address)
{
    Dl_info info{};
    void* map = nullptr;
    if (!dladdr1(address, &info, &map, RTLD_DL_LINKMAP) || !map)
        return {};
    // A shared object's name as it was loaded; the program's own is empty here, and the system
    // keeps the program's path apart.
    std::string path = static_cast<link_map*>(map)->l_name;
    if (path.empty()) {
        char program[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
        if (n <= 0)
            return {};
        path.assign(program, static_cast<std::size_t>(n));
    }
    if (path.front() != '/') {
        char working[PATH_MAX];
        if (!getcwd(working, sizeof working))
            return {};
        path = std::string(working) + "/" + path;
    }
    path = lexicallyClean(path);
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string utf8FromWide(const wchar_t* text)
{
    return toUtf8(text);
}

std::string libraryFileName(const std::string& baseName)
{
    return baseName + "." + toUtf8(platformLibraryExtension());
}

} // namespace qb::dynlib
