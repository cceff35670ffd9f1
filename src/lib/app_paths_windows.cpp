/*
 * Asks Windows for the roaming application data folder, and tells whether a folder lies on a
 * network share, first from the text of its path and then from the type of its drive.
 */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <winnetwk.h>

#include <memory>
#include <vector>

#include "app_paths.hpp"
#include "identity.hpp"
#include "path_text.hpp"

namespace tessary::host {

std::optional<std::filesystem::path> app_data_directory() {
    // The known-folder interface follows folder redirection; %APPDATA% may not.
    PWSTR roaming = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &roaming);
    // The buffer has to be freed with CoTaskMemFree even when the call failed, so it gets its
    // owner before the result is looked at.
    const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(roaming, &::CoTaskMemFree);
    if (FAILED(result) || roaming == nullptr || *roaming == L'\0') return std::nullopt;
    return std::filesystem::path(roaming) / storage::path_from_text(kAppIdentifier);
}

std::optional<std::filesystem::path> network_location(const std::filesystem::path& folder) {
    const std::wstring& text = folder.native();
    // Either slash counts, so //server/share is taken for a UNC path too.
    const bool unc = text.size() > 2 && (text[0] == L'\\' || text[0] == L'/') && (text[1] == L'\\' || text[1] == L'/');
    // "\\?\C:\..." names a local drive in its long form.
    const bool long_local = text.rfind(LR"(\\?\)", 0) == 0 && text.rfind(LR"(\\?\UNC\)", 0) != 0;
    // \\?\UNC\server\share is a share in its long form and is returned as given.
    if (unc && !long_local) return folder;
    if (!folder.has_root_name()) return std::nullopt;

    // GetDriveTypeW wants the root with its trailing backslash: for Z:\work it is asked about Z:\.
    const std::wstring root = folder.root_name().native() + L"\\";
    if (::GetDriveTypeW(root.c_str()) != DRIVE_REMOTE) return std::nullopt;
    // A mapped drive: its share's name, which is what IT knows it by.
    std::vector<BYTE> buffer(4096);
    DWORD size = static_cast<DWORD>(buffer.size());
    std::wstring local = text;
    if (::WNetGetUniversalNameW(local.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size) == NO_ERROR) {
        const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
        if (info->lpUniversalName != nullptr && *info->lpUniversalName != L'\0') {
            return std::filesystem::path(info->lpUniversalName);
        }
    }
    // The drive is remote but its share's name could not be had, for instance because it did not
    // fit the buffer. The drive path is returned instead, so the caller still learns that the
    // folder is on the network.
    return folder;
}

}  // namespace tessary::host
