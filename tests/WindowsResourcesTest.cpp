// The resources that the program carries on Windows: the icon group the
// system shows for it, the version the file's properties show, and the
// application manifest. This program links the same resource object, so
// Windows starts it under the same manifest as the program, and what the
// manifest does to a process shows here (what it says is read from the
// program itself by tests/program/WindowsExecutable.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>

#include <string>

namespace {

TEST(WindowsResources, MainIconIsAnIconGroup)
{
    EXPECT_NE(::FindResourceW(nullptr, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr);
}

TEST(WindowsResources, VersionIsTheProjects)
{
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(self, &ignored);
    ASSERT_GT(size, 0u);
    std::string info(size, '\0');
    ASSERT_TRUE(::GetFileVersionInfoW(self, 0, size, info.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(
        ::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", &value, &length));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"" CFGVIEW_VERSION_W);
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductName", &value, &length));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"cfgview");
}

TEST(WindowsResources, ManifestKeepsTheSystemsAnsiCodePage)
{
    wchar_t system[16] = {};
    DWORD size = sizeof system;
    ASSERT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", L"ACP",
                  RRF_RT_REG_SZ, nullptr, system, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(std::to_wstring(::GetACP()), std::wstring(system));
}

// Wine, like Windows, loads the side-by-side comctl32 6 in place of the
// system folder's when the manifest asks for it. (Its version resource says
// 5 under Wine, so the path is what tells.)
TEST(WindowsResources, ManifestBringsCommonControls6)
{
    HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(controls, path, MAX_PATH), 0u);
    std::wstring lower(path);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    EXPECT_NE(lower.find(L"\\winsxs\\"), lower.npos) << lower;
    EXPECT_NE(lower.find(L"common-controls_6595b64144ccf1df_6."), lower.npos) << lower;
}

} // namespace
