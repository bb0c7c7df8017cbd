// SPDX-License-Identifier: MIT
// A plain Win32 host with a window of its own, as a Windows program hosts the module: loads
// qb_config_mpa.dll by its full path, resolves MPAConfigGetAPIExt, loads a settings file and
// shows the dialog over its window twice, once closed with Escape and once with Return, both
// pressed by a watcher thread. It checks what a user of the host sees: the dialog owned by the
// host's window and centred on it, the host's window disabled while the dialog is open and
// enabled again afterwards, and the results 1001 and 1000.
//   win32_host.exe MODULE.dll SETTINGS.cfg [--no-platform]
// With --no-platform the module's folder lacks Qt's platform plugin: the dialog entry answers 1
// at once, and the host's process and window go on as before.
// Prints one line per check; exits 0 when every check passed, 1 otherwise.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "qb_config_mpa.h"

namespace {

// The host's window, at the rectangle left 100, top 50, right 901, bottom 651: its centre,
// (500, 350), halves odd sums.
constexpr int kHostLeft = 100;
constexpr int kHostTop = 50;
constexpr int kHostWidth = 801;
constexpr int kHostHeight = 601;
// How far the dialog's centre may lie from the host's beyond what its frame explains.
constexpr int kTolerance = 3;

int failures = 0;

void check(bool ok, const char* what, const std::string& detail = {})
{
    std::printf("%s: %s%s%s\n", ok ? "PASS" : "FAIL", what, detail.empty() ? "" : ": ",
                detail.c_str());
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

std::string utf8(const wchar_t* text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    std::string out(std::size_t(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    return out;
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct Found
{
    HWND host;
    HWND dialog;
};

// A visible top-level window that the host's window owns: the dialog.
BOOL CALLBACK findOwned(HWND window, LPARAM data)
{
    auto* found = reinterpret_cast<Found*>(data);
    if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == found->host) {
        found->dialog = window;
        return FALSE;
    }
    return TRUE;
}

// For a failure's report: each visible top-level window with its owner and title.
BOOL CALLBACK listWindow(HWND window, LPARAM host)
{
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t title[200] = L"";
    GetWindowTextW(window, title, 200);
    std::printf("  window %p owner %p (host %p): %s\n", static_cast<void*>(window),
                static_cast<void*>(GetWindow(window, GW_OWNER)), reinterpret_cast<void*>(host),
                utf8(title).c_str());
    return TRUE;
}

// What the watcher saw of one dialog while it was open.
struct Seen
{
    std::atomic<bool> dialogFound{false};
    std::atomic<bool> hostDisabled{false};
    RECT frame{};
    RECT client{};
};

// Waits for the dialog over host, notes what it sees, then presses key in the dialog's window.
void watch(HWND host, WORD key, Seen* seen)
{
    Found found{host, nullptr};
    for (int i = 0; i < 200 && !found.dialog; ++i) {
        Sleep(100);
        EnumWindows(findOwned, reinterpret_cast<LPARAM>(&found));
    }
    if (!found.dialog) {
        EnumWindows(listWindow, reinterpret_cast<LPARAM>(host));
        return;
    }
    // The dialog has been laid out and placed once it is visible; give its first paint a moment.
    Sleep(1500);
    seen->dialogFound = true;
    seen->hostDisabled = !IsWindowEnabled(host);
    GetWindowRect(found.dialog, &seen->frame);
    GetClientRect(found.dialog, &seen->client);
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(found.dialog, WM_KEYDOWN, key, LPARAM(1 | (scan << 16)));
    PostMessageW(found.dialog, WM_KEYUP, key, LPARAM(1 | (scan << 16) | (3u << 30)));
}

std::string rectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// One dialog run over host, closed with key; checks the placement, the host's state and the
// result.
void runDialog(MPAConfigDialogFn dialog, MPASettings* settings, HWND host, WORD key,
               int32_t expected, const char* name)
{
    Seen seen;
    std::thread watcher(watch, host, key, &seen);
    const int32_t result =
        dialog(settings, BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag, host);
    watcher.join();

    const std::string run = std::string(name) + ": ";
    check(seen.dialogFound, (run + "the dialog opened, owned by the host's window").c_str());
    if (seen.dialogFound) {
        RECT hostRect;
        GetWindowRect(host, &hostRect);
        // The module centres the dialog by its own (client) size; its frame adds the title bar
        // and the borders, so the frame's centre may lie off the host's centre by half of them.
        const int frameWidth = seen.frame.right - seen.frame.left;
        const int frameHeight = seen.frame.bottom - seen.frame.top;
        const int slackX = (frameWidth - (seen.client.right - seen.client.left)) / 2 + kTolerance;
        const int slackY = (frameHeight - (seen.client.bottom - seen.client.top)) / 2 + kTolerance;
        const int offX =
            (seen.frame.left + seen.frame.right) / 2 - (hostRect.left + hostRect.right) / 2;
        const int offY =
            (seen.frame.top + seen.frame.bottom) / 2 - (hostRect.top + hostRect.bottom) / 2;
        check(std::abs(offX) <= slackX && std::abs(offY) <= slackY,
              (run + "centred on the host's window").c_str(),
              "host " + rectText(hostRect) + ", dialog " + rectText(seen.frame) + " (client " +
                  std::to_string(seen.client.right) + "x" + std::to_string(seen.client.bottom) +
                  "), centre off by " + std::to_string(offX) + "," + std::to_string(offY));
        check(seen.hostDisabled,
              (run + "the host's window is disabled while the dialog is open").c_str());
    }
    check(IsWindowEnabled(host) != FALSE,
          (run + "the host's window is enabled after the dialog").c_str());
    check(result == expected, (run + "result " + std::to_string(expected)).c_str(),
          "got " + std::to_string(result));
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool noPlatform = argv && argc == 4 && std::wstring(argv[3]) == L"--no-platform";
    if (!argv || (argc != 3 && !noPlatform)) {
        std::fprintf(stderr, "usage: win32_host MODULE.dll SETTINGS.cfg [--no-platform]\n");
        return 2;
    }

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"QbWin32Host";
    if (!RegisterClassW(&windowClass)) {
        std::fprintf(stderr, "RegisterClassW failed: %lu\n", GetLastError());
        return 1;
    }
    HWND host =
        CreateWindowExW(0, windowClass.lpszClassName, L"Win32 host", WS_OVERLAPPEDWINDOW, kHostLeft,
                        kHostTop, kHostWidth, kHostHeight, nullptr, nullptr, instance, nullptr);
    if (!host) {
        std::fprintf(stderr, "CreateWindowExW failed: %lu\n", GetLastError());
        return 1;
    }
    ShowWindow(host, SW_SHOWNORMAL);
    UpdateWindow(host);
    RECT hostRect;
    GetWindowRect(host, &hostRect);
    check(hostRect.left == kHostLeft && hostRect.top == kHostTop,
          "the host's window lies where it was put", rectText(hostRect));

    HMODULE module = LoadLibraryW(argv[1]);
    check(module != nullptr, "LoadLibraryW of the module by its full path", utf8(argv[1]));
    if (!module)
        return 1;
    auto getApi = reinterpret_cast<MPAConfigGetAPIExtFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "MPAConfigGetAPIExt")));
    check(getApi != nullptr, "MPAConfigGetAPIExt resolved");
    if (!getApi)
        return 1;
    auto load = reinterpret_cast<MPAConfigLoadFn>(getApi(MPA_ENTRY_LOAD));
    auto dialog = reinterpret_cast<MPAConfigDialogFn>(getApi(MPA_ENTRY_DIALOG));
    check(load && dialog, "the load and dialog entries");
    if (!load || !dialog)
        return 1;

    static MPASettings settings;
    const std::string settingsFile = utf8(argv[2]);
    check(load(&settings, settingsFile.c_str()) == MPA_RESULT_OK, "settings loaded", settingsFile);

    if (noPlatform) {
        const MPASettings before = settings;
        const int32_t result = dialog(&settings, BasicPageFlag, host);
        check(result == MPA_DIALOG_NOT_SHOWN, "without a platform plugin: result 1",
              "got " + std::to_string(result));
        check(std::memcmp(&before, &settings, sizeof settings) == 0,
              "without a platform plugin: the record is untouched");
        check(IsWindowEnabled(host) != FALSE && IsWindow(host),
              "without a platform plugin: the host's window is as it was");
    } else {
        runDialog(dialog, &settings, host, VK_ESCAPE, MPA_DIALOG_REJECTED, "Escape");
        runDialog(dialog, &settings, host, VK_RETURN, MPA_DIALOG_ACCEPTED, "Return");
    }

    DestroyWindow(host);
    FreeLibrary(module);
    LocalFree(argv);
    std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
    return failures == 0 ? 0 : 1;
}
