// screensetup.exe: the panel on Windows.
//   --language zh|en   the language the panel shows at start (nothing is sent)
//   --fonts FOLDER     where the text message's fonts are (default: the working folder when it
//                      holds font files, else the set installed beside the program)
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <filesystem>
#include <string>

#include "winapp/panel_dialog.h"

namespace {

std::filesystem::path ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

screensetup::PanelStart ReadCommandLine() {
    screensetup::PanelStart start;
    start.programFolder = ProgramFolder();
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i + 1 < count; i += 2) {
        const std::wstring option = arguments[i];
        const std::wstring value = arguments[i + 1];
        if (option == L"--language") {
            start.language =
                value == L"zh" ? screensetup::kLanguageChinese : screensetup::kLanguageEnglish;
        } else if (option == L"--fonts") {
            start.fonts = std::filesystem::path(value);
        }
    }
    LocalFree(arguments);
    return start;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    screensetup::PanelDialog panel(ReadCommandLine());
    return panel.Run();
}
