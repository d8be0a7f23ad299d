// The resources that the program carries on Windows: the icon group the
// system shows for it, and the version the file's properties show.
#include <gtest/gtest.h>

#include <windows.h>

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

} // namespace
